/*
 * Writes a byte array through QSaveFile, which replaces the target only once every byte is
 * written; every failure returns false, with its reason passed back through the optional error.
 */
#include "AtomicFile.h"

#include <QSaveFile>

namespace AtomicFile {

bool Write(const QString& fileName, const QByteArray& bytes, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (fileName.isEmpty())
        return fail(QStringLiteral("nessun nome di file"));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // The reason is read before cancelWriting, which discards the partial file.
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace AtomicFile
