#pragma once

#include <QString>
#include <QStringList>

// A subject answer written as "position identifier" pairs: "1 C 2, 2 D, 3 S".
// Every animal has the country code IT, its identifier padded with leading
// zeros to the twelve characters of a number ("C" -> "00000000000C") and a
// name made from the identifier ("NOME C"). The sex code is the third word,
// else the one the position implies ("2" for an even position, a mother;
// "1" otherwise). The answer ends with its "EOF" record.
inline QString CannedNumber(const QString& identifier)
{
    return identifier.rightJustified(12, QLatin1Char('0'));
}

inline QString CannedPedigreeAnswer(const QString& pedigree)
{
    QString answer;
    for (const QString& item : pedigree.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString position = parts.value(0);
        const QString id = parts.value(1);
        const QString sex = parts.size() > 2            ? parts[2]
                            : position.toInt() % 2 == 0 ? QStringLiteral("2")
                                                        : QStringLiteral("1");
        answer += QStringLiteral("PAR;%1;IT;%2;NOME %3;20100101;03;LG;100;%4<br>")
                      .arg(position, CannedNumber(id), id, sex);
    }
    return answer + QStringLiteral("EOF<br>");
}
