#pragma once

#include <QDir>
#include <QFile>
#include <QString>

// A folder in which no file can be created: a folder inside parent without
// write permission, or, for a user whom permissions do not stop (root), a
// system folder that refuses new files to everyone.
inline QString UnwritableFolder(const QString& parent)
{
    const QString folder = QDir(parent).filePath(QStringLiteral("sola-lettura"));
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    QFile probe(QDir(folder).filePath(QStringLiteral("prova")));
    if (!probe.open(QIODevice::WriteOnly))
        return folder;
    probe.remove();
    return QStringLiteral("/sys/kernel");
}
