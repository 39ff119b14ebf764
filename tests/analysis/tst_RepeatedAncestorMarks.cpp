#include "PedigreeAnalysis.h"
#include "PedigreeLayout.h"
#include "RepeatPalette.h"
#include "RepeatedAncestorMarks.h"
#include "SubjectAnswer.h"
#include "SubjectQuery.h"
#include "TextGrid.h"

#include <QColor>
#include <QMap>
#include <QTest>

using namespace PedigreeLayout;

namespace {

// "position number [country]" items: records of an answer, names from the
// numbers, the country code IT unless given ("-" for none, "blanks" for two
// blanks, "tab" for a tab).
QString Answer(const QString& items)
{
    QString answer;
    for (const QString& item : items.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.trimmed().split(QLatin1Char(' '));
        const QString given = parts.value(2, QStringLiteral("IT"));
        const QString country = given == QLatin1String("-")        ? QString()
                                : given == QLatin1String("blanks") ? QStringLiteral("  ")
                                : given == QLatin1String("tab")    ? QStringLiteral("\t")
                                                                   : given;
        answer += QStringLiteral("PAR;%1;%2;%3;NOME %3;20000101;03;LG;100;%4<br>")
                      .arg(parts[0], country, parts[1],
                           parts[0].toInt() % 2 ? QStringLiteral("1") : QStringLiteral("2"));
    }
    return answer + QStringLiteral("EOF<br>");
}

// The pedigree grid as the subject query leaves it, and the analysis of the
// same answer.
struct Shown
{
    TextGrid fg;
    TextGrid fg2;
    PedigreeAnalysis analysis;

    explicit Shown(const QString& items)
    {
        SetUpPedigreeGrids(fg, fg2);
        const SubjectAnswer answer = SubjectAnswer::Parse(Answer(items));
        SubjectQuery::Show(answer, {QStringLiteral("IT"), QStringLiteral("X")}, fg, fg2);
        analysis = PedigreeAnalysis::Analyse(answer.entries, RepeatPalette::Size);
    }

    int rowOf(int position) const
    {
        for (int row = 1; row < fg.rowCount(); ++row)
            if (fg.text(row, ColPosition) == QString::number(position))
                return row;
        return -1;
    }
    QStringList texts() const
    {
        QStringList all;
        for (int row = 0; row < fg.rowCount(); ++row)
            for (int column = 0; column < fg.columnCount(); ++column)
                all << fg.text(row, column);
        return all;
    }
    // "position:number" of every underlined row, in grid order.
    QString underlined() const
    {
        QStringList rows;
        for (int row = 1; row < fg.rowCount(); ++row) {
            if (fg.rowLook(row).underline)
                rows << fg.text(row, ColPosition) + QLatin1Char(':') + fg.text(row, ColNumber);
        }
        return rows.join(QLatin1Char(' '));
    }
};

// Half-sib parents through P, whose parents Q and R come twice with him;
// Z twice on the dam's side only; K twice on the sire's side, never with a
// country code the grid would show.
const char Repeats[] = "1 X, 2 D, 3 S, 4 A, 5 P, 6 C, 7 P, 8 M, 9 Z, 10 Q, 11 R, 12 K -, "
                       "13 L, 14 Q, 15 R, 17 Z, 26 K -";

} // namespace

class tst_RepeatedAncestorMarks final : public QObject
{
    Q_OBJECT

private slots:
    // Every row of an animal that comes more than once, and no other, gets
    // that animal's background and its note on all its cells; the texts stay.
    void repeatedRowsGetColourAndNote()
    {
        Shown shown{QString::fromLatin1(Repeats)};
        const QStringList before = shown.texts();
        RepeatedAncestorMarks marks;
        marks.apply(shown.analysis, shown.fg);
        QCOMPARE(shown.texts(), before);

        const QMap<QString, QString> notes{
            {QStringLiteral("P"), QStringLiteral("Compare 2 volte: generazioni 2, 2")},
            {QStringLiteral("Q"), QStringLiteral("Compare 2 volte: generazioni 3, 3")},
            {QStringLiteral("R"), QStringLiteral("Compare 2 volte: generazioni 3, 3")},
            {QStringLiteral("Z"), QStringLiteral("Compare 2 volte: generazioni 3, 4")}};
        QMap<QString, QColor> colourOf;
        for (int row = 1; row < shown.fg.rowCount(); ++row) {
            const QString animal = shown.fg.text(row, ColNumber);
            const QColor colour = shown.fg.rowLook(row).back;
            QCOMPARE(shown.fg.rowNote(row), notes.value(animal));
            QCOMPARE(colour.isValid(), notes.contains(animal));
            if (colour.isValid()) {
                QVERIFY2(!colourOf.contains(animal) || colourOf[animal] == colour,
                         qPrintable(animal));
                colourOf[animal] = colour;
            }
        }
        // One colour per animal, from the palette, each its own.
        QCOMPARE(colourOf.size(), 4);
        QCOMPARE(
            QSet<QRgb>({colourOf[QStringLiteral("P")].rgb(), colourOf[QStringLiteral("Q")].rgb(),
                        colourOf[QStringLiteral("R")].rgb(), colourOf[QStringLiteral("Z")].rgb()})
                .size(),
            4);
        const RepeatPalette::Rgb first = RepeatPalette::At(0);
        QCOMPARE(colourOf[QStringLiteral("P")], QColor(first.red, first.green, first.blue));
    }

    // While the current row is on a repeated animal all its rows are
    // underlined, until the current cell leaves it.
    void currentRowUnderlinesItsAnimal()
    {
        Shown shown{QString::fromLatin1(Repeats)};
        RepeatedAncestorMarks marks;
        marks.apply(shown.analysis, shown.fg);
        QCOMPARE(shown.underlined(), QString());

        const auto moveTo = [&](int position) {
            shown.fg.setCurrentRow(shown.rowOf(position));
            marks.followCurrentRow(shown.fg);
        };
        moveTo(7);
        QCOMPARE(shown.underlined(), QStringLiteral("5:P 7:P"));
        moveTo(5);
        QCOMPARE(shown.underlined(), QStringLiteral("5:P 7:P"));
        moveTo(14);
        QCOMPARE(shown.underlined(), QStringLiteral("10:Q 14:Q"));
        moveTo(3); // not repeated
        QCOMPARE(shown.underlined(), QString());
        QCOMPARE(marks.markedAncestor(), -1);
        moveTo(17);
        QCOMPARE(shown.underlined(), QStringLiteral("17:Z 9:Z")); // in tree order

        // A grid filled again forgets the marks; its rows are not touched.
        marks.clear();
        const Shown again{QString::fromLatin1(Repeats)};
        QCOMPARE(again.underlined(), QString());
    }

    // The first occurrence that has a row: an entry without a country code
    // has none. Choosing it unfolds the rows above it and makes it current
    // on the identifier.
    void firstRowOfAnAncestor_data()
    {
        QTest::addColumn<QString>("pedigree");
        QTest::addColumn<QString>("animal");
        QTest::addColumn<int>("position"); // 0: no row

        QTest::newRow("common ancestor") << QString::fromLatin1(Repeats) << "P" << 5;
        QTest::newRow("one side") << QString::fromLatin1(Repeats) << "Z" << 9;
        QTest::newRow("never with a country code") << QString::fromLatin1(Repeats) << "K" << 0;
        // The lower position's entry has blanks for a country code (no row),
        // the other a tab (a row), which trims to the same animal.
        QTest::newRow("first without a country code")
            << "1 X, 2 D, 3 S, 6 C, 12 K blanks, 13 L, 26 K tab"
            << "K" << 26;
    }

    void firstRowOfAnAncestor()
    {
        QFETCH(QString, pedigree);
        QFETCH(QString, animal);
        QFETCH(int, position);

        Shown shown{pedigree};
        RepeatedAncestorMarks marks;
        marks.apply(shown.analysis, shown.fg);
        int ancestor = -1;
        for (std::size_t a = 0; a < shown.analysis.ancestors.size(); ++a)
            if (shown.analysis.ancestors[a].identifier == animal)
                ancestor = int(a);
        QVERIFY(ancestor >= 0);
        const int row = position ? shown.rowOf(position) : -1;
        QCOMPARE(marks.firstRowOf(ancestor, shown.fg), row);

        shown.fg.setCurrentRow(1);
        QCOMPARE(marks.selectFirstRowOf(ancestor, shown.fg), row);
        QCOMPARE(shown.fg.currentRow(), position ? row : 1);
        if (position) {
            QCOMPARE(shown.fg.currentColumn(), int(ColNumber));
            QVERIFY(shown.fg.isRowShown(row));
        }
    }

    // Without repeats nothing changes; indices outside the analysis lead
    // nowhere.
    void nothingToMark()
    {
        Shown shown{QStringLiteral("1 X, 2 D, 3 S, 4 A, 5 B")};
        const QStringList before = shown.texts();
        RepeatedAncestorMarks marks;
        marks.apply(shown.analysis, shown.fg);
        QCOMPARE(shown.texts(), before);
        for (int row = 1; row < shown.fg.rowCount(); ++row) {
            QVERIFY(!shown.fg.rowLook(row).back.isValid());
            QVERIFY(shown.fg.rowNote(row).isEmpty());
        }
        QCOMPARE(marks.firstRowOf(0, shown.fg), -1);
        QCOMPARE(marks.selectFirstRowOf(-1, shown.fg), -1);
        shown.fg.setCurrentRow(2);
        marks.followCurrentRow(shown.fg);
        QCOMPARE(shown.underlined(), QString());
    }
};

QTEST_APPLESS_MAIN(tst_RepeatedAncestorMarks)
#include "tst_RepeatedAncestorMarks.moc"
