#pragma once

#include "PedigreeEntry.h"

#include <QString>
#include <QStringList>

#include <vector>

// A pedigree record as the server sends it, read as the subject query reads
// it, so a position text means in a test what it means in the grid.
inline PedigreeEntry Entry(const QString& positionText, const QString& country,
                           const QString& number, const QString& name, const QString& sex)
{
    return PedigreeEntry::FromRecord(QStringList{QStringLiteral("PAR"), positionText, country,
                                                 number, name, QString(), QString(), QString(),
                                                 QString(), sex}
                                         .join(QLatin1Char(';')));
}

// A pedigree written as "position identifier" pairs: "1 X, 2 D, 3 S, 5 P".
// The identifier "-" gives an entry with a name but no identifier. Every
// entry has the country code IT, a name made from the identifier and the sex
// code its position implies ("2" for a mother), unless a third word gives
// it: "1 C 2" is a cow.
inline std::vector<PedigreeEntry> Pedigree(const QString& text)
{
    std::vector<PedigreeEntry> entries;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString positionText = parts.value(0);
        const QString id = parts.value(1);
        const QString sex = parts.size() > 2                ? parts[2]
                            : positionText.toInt() % 2 == 0 ? QStringLiteral("2")
                                                            : QStringLiteral("1");
        entries.push_back(
            Entry(positionText, QStringLiteral("IT"), id == QLatin1String("-") ? QString() : id,
                  QStringLiteral("NOME ") + (id == QLatin1String("-") ? positionText : id), sex));
    }
    return entries;
}
