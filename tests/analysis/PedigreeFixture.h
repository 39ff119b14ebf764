#pragma once

#include "AncestorEntry.h"

#include <QString>
#include <QStringList>

#include <vector>

// A pedigree written as "position identifier" pairs: "1 X, 2 D, 3 S, 5 P".
// The identifier "-" gives an entry with a name but no identifier. Every
// entry has the country code IT, a name made from the identifier and the sex
// code its position implies ("2" for a mother), unless a third word gives
// it: "1 C 2" is a cow.
inline std::vector<AncestorEntry> Pedigree(const QString& text)
{
    std::vector<AncestorEntry> entries;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        AncestorEntry entry;
        entry.positionText = parts.value(0);
        bool number = false;
        entry.position = entry.positionText.toInt(&number);
        if (!number)
            entry.position = 0;
        const QString id = parts.value(1);
        entry.country = QStringLiteral("IT");
        entry.identifier = id == QLatin1String("-") ? QString() : id;
        entry.name = QStringLiteral("NOME ") + (id == QLatin1String("-") ? entry.positionText : id);
        entry.sexCode = parts.size() > 2          ? parts[2]
                        : entry.position % 2 == 0 ? QStringLiteral("2")
                                                  : QStringLiteral("1");
        entries.push_back(entry);
    }
    return entries;
}
