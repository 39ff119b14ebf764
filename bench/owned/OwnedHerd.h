#pragma once

#include <QDate>
#include <QString>

#include <string>

// The login answer of a member with 10,000 animals, for the benchmarks of
// the owned list: identifiers in no particular order, birth dates over eleven
// years, indices and scores with many equal values, as a large herd has.
constexpr int OwnedAnimals = 10000;
constexpr int OwnedColumns = 14;

// The identifier of the i-th animal of the answer (1 to OwnedAnimals).
inline QString OwnedHerdIdentifier(int i)
{
    return QStringLiteral("IT%1").arg((i * 7919) % 10007, 12, 10, QLatin1Char('0'));
}

inline std::string OwnedHerdAnswer()
{
    static const char* const breeds[] = {"PR", "PN", "CA", "03"};
    std::string text = "UTE;Allevamento Grande<br>DTX;2016-05-31<br>";
    text.reserve(OwnedAnimals * 80);
    for (int i = 1; i <= OwnedAnimals; ++i) {
        const QDate birth = QDate(2005, 1, 1).addDays((i * 37) % 4000);
        text += QStringLiteral("SOG;%1;%2;%3;%4;%5;%6;%7;%8;%9;")
                    .arg(OwnedHerdIdentifier(i))
                    .arg(i % 3 ? QLatin1Char('F') : QLatin1Char('M'))
                    .arg(QLatin1String(breeds[i % 4]))
                    .arg(birth.toString(Qt::ISODate))
                    .arg(90 + i % 30)
                    .arg(95 + i % 20)
                    .arg(100 + i % 15)
                    .arg(85 + i % 40)
                    .arg(i % 5)
                    .toStdString();
        text += QStringLiteral("%1;%2;%3;%4;%5<br>")
                    .arg(i % 4)
                    .arg(i % 6)
                    .arg(i % 7)
                    .arg(i % 8)
                    .arg(i % 9)
                    .toStdString();
    }
    text += "EOF<br>";
    return text;
}
