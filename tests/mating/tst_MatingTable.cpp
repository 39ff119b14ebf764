/*
 * Checks MatingTable, the model of a run's results. It covers its default ranking, column sorting
 * that keeps the selection on its bull, tab-separated copying, grid export with a leading cow
 * column, and the proposed export file name. Computed and Failed build MatingRun::Outcome values
 * by hand, and Fill adds seven of them after reset() sets the cow, each with its list index.
 * BullOrder reads the rows back by the number after the country in the bull column, so each test
 * compares orders as plain lists of bull numbers.
 */
#include "MatingTable.h"
#include "MatingText.h"
#include "TextGrid.h"

#include <QItemSelectionModel>
#include <QTest>

namespace {

using Reason = MatingRun::Reason;

// Builds a successful outcome: reason None and a result carrying name, F, completeness, warning
// flags and, when an ancestor is given, one top ancestor with its share.
MatingRun::Outcome Computed(const QString& number, const QString& name, double f, double ecg = 5.0,
                            const QString& ancestor = QString(), double share = 0,
                            unsigned warnings = 0)
{
    MatingRun::Outcome bull;
    bull.asked = {QStringLiteral("IT"), number};
    bull.reason = Reason::None;
    VirtualMating::MatingResult result;
    result.bullCountry = QStringLiteral("IT");
    result.bullIdentifier = number;
    result.bullName = name;
    result.calfInbreeding = f;
    result.calfEquivalentGenerations = ecg;
    if (!ancestor.isEmpty())
        result.topAncestors.push_back({QStringLiteral("IT"), ancestor, QString(), share});
    result.warnings = warnings;
    bull.result = result;
    return bull;
}

// Builds an outcome with only a reason and no result, as the table receives it for a bull that was
// not computed.
MatingRun::Outcome Failed(const QString& number, Reason reason)
{
    MatingRun::Outcome bull;
    bull.asked = {QStringLiteral("IT"), number};
    bull.reason = reason;
    return bull;
}

// The table as the list gave it: bulls "5" to "1" computed, two without a
// result between them.
void Fill(MatingTable& table)
{
    // reset() sets the cow shown by the export and clears earlier rows.
    table.reset(QStringLiteral("IT"), QStringLiteral("000000000099"));
    const MatingRun::Outcome bulls[] = {
        Computed("5", "ZETA", 0.25, 4.0, "A1", 0.125, VirtualMating::BullIsSireOfCow),
        Failed("8", Reason::NoPedigree),
        Computed("4", "ALFA", 0.0, 6.5),
        Computed("3", "BETA", 0.0, 3.25),
        Failed("7", Reason::Unreachable),
        Computed("2", "GAMMA", 0.0625, 5.5, "A2", 0.0625),
        Computed("1", "DELTA", 0.125, 7.0, "A3", 0.03125),
    };
    // The second argument is the bull's position in the list; failed rows keep this order at the
    // bottom.
    int index = 0;
    for (const MatingRun::Outcome& bull : bulls)
        table.addBull(bull, index++);
}

// Takes the text after the first space of the bull column, e.g. "IT 5" gives "5".
QStringList BullOrder(const MatingTable& table)
{
    QStringList order;
    for (int r = 0; r < table.rowCount(); ++r)
        order << table.text(r, MatingTable::BullColumn).section(QLatin1Char(' '), 1);
    return order;
}

} // namespace

// The results table: its ranking, its orders by column, and the texts it
// copies and exports.
class tst_MatingTable final : public QObject
{
    Q_OBJECT

private slots:
    void rowsAsRanked()
    {
        MatingTable table;
        Fill(table);
        // F ascending, equal F by identifier; rows without a result last, in
        // the list's order.
        QCOMPARE(BullOrder(table), (QStringList{"3", "4", "2", "1", "5", "8", "7"}));
        QCOMPARE(table.rowCount(), 7);
        QCOMPARE(table.columnCount(), int(MatingTable::ColumnCount));

        // Numbers come out with a decimal comma and two decimals; F and shares as percentages,
        // e.g. 0.25 gives "25,00 %", completeness 3.25 gives "3,25".
        const QStringList top = {"IT 3", "BETA", "0,00 %", "", "", "", "", "3,25", ""};
        // Bull 5 has ancestor A1 at share 0.125 and the BullIsSireOfCow warning, which the notes
        // column shows as text.
        const QStringList sire = {"IT 5",  "ZETA",    "25,00 %",
                                  "IT A1", "12,50 %", "",
                                  "",      "4,00",    "Il toro \u00e8 il padre della vacca"};
        for (int c = 0; c < MatingTable::ColumnCount; ++c) {
            QCOMPARE(table.text(0, c), top[c]);
            QCOMPARE(table.text(4, c), sire[c]);
        }
        QCOMPARE(table.text(5, MatingTable::BullColumn), QStringLiteral("IT 8"));
        // A failed row's notes column holds the reason text from MatingText, and its numeric
        // columns stay empty.
        QCOMPARE(table.text(5, MatingTable::NotesColumn), MatingText::Reason(Reason::NoPedigree));
        QCOMPARE(table.text(6, MatingTable::NotesColumn),
                 QStringLiteral("Non calcolato: server non raggiungibile"));
        QCOMPARE(table.text(5, MatingTable::InbreedingColumn), QString());
    }

    void sortsByAnyColumn_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("order");

        // In every order, rows without a result stay last in list order whatever the direction.
        // Ties keep the ranking, e.g. 3 before 4 at F 0 even when descending.
        QTest::newRow("F descending") << int(MatingTable::InbreedingColumn) << true
                                      << QStringList{"5", "1", "2", "3", "4", "8", "7"};
        QTest::newRow("name") << int(MatingTable::NameColumn) << false
                              << QStringList{"4", "3", "1", "2", "5", "8", "7"};
        QTest::newRow("identifier descending") << int(MatingTable::BullColumn) << true
                                               << QStringList{"5", "4", "3", "2", "1", "8", "7"};
        // Equal values (no ancestor) keep the ranking.
        QTest::newRow("first share descending") << int(MatingTable::FirstShareColumn) << true
                                                << QStringList{"5", "2", "1", "3", "4", "8", "7"};
        // Ascending completeness: 3 (3.25), 5 (4.0), 2 (5.5), 4 (6.5), 1 (7.0).
        QTest::newRow("completeness") << int(MatingTable::CompletenessColumn) << false
                                      << QStringList{"3", "5", "2", "4", "1", "8", "7"};
        // Descending on warnings puts 5, the only bull with a warning, first; the rest keep the
        // ranking.
        QTest::newRow("warnings") << int(MatingTable::NotesColumn) << true
                                  << QStringList{"5", "3", "4", "2", "1", "8", "7"};
    }

    void sortsByAnyColumn()
    {
        QFETCH(int, column);
        QFETCH(bool, descending);
        QFETCH(QStringList, order);

        MatingTable table;
        Fill(table);
        QItemSelectionModel selection(&table);
        // Where bull 1 (DELTA, row 3 in the ranking) must end up after the sort.
        const int delta = int(order.indexOf(QStringLiteral("1")));
        selection.setCurrentIndex(table.index(3, MatingTable::NameColumn),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCOMPARE(table.text(3, MatingTable::NameColumn), QStringLiteral("DELTA"));

        table.sort(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        QCOMPARE(BullOrder(table), order);
        // The selected row and the current cell follow their bull.
        QCOMPARE(selection.currentIndex().row(), delta);
        QCOMPARE(selection.currentIndex().column(), int(MatingTable::NameColumn));
        QCOMPARE(selection.selectedRows().size(), 1);
        QCOMPARE(selection.selectedRows().constFirst().row(), delta);

        // A row added later lands where the chosen order puts it.
        table.addBull(Computed("0", "OMEGA", 0.5, 9.0), 9);
        QCOMPARE(table.rowCount(), 8);
        QVERIFY(BullOrder(table).indexOf(QStringLiteral("0")) < 6);
    }

    // Received texts may carry tabs and line breaks: each row stays one line
    // of cells, the title line first, rows in the table's order.
    void copiesRowsAsTabSeparatedText()
    {
        MatingTable table;
        table.reset(QStringLiteral("IT"), QStringLiteral("9"));
        // A tab and a line break inside a cell would break the row's layout, so they come out as
        // spaces. Markup is kept as it stands.
        table.addBull(Computed("1", QStringLiteral("UNO\tDUE\nTRE"), 0.0), 0);
        table.addBull(Computed("2", QStringLiteral("<b>QUATTRO</b>"), 0.5), 1);
        table.addBull(Failed("3", Reason::TimedOut), 2);

        const QString all = table.tabSeparated();
        const QStringList lines = all.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 5); // title, three rows, the empty text after the last break
        for (int i = 0; i < 4; ++i)
            QCOMPARE(lines[i].count(QLatin1Char('\t')), MatingTable::ColumnCount - 1);
        QVERIFY(lines[0].startsWith(QStringLiteral("Toro\tNome\tF vitello\t")));
        QVERIFY(lines[1].startsWith(QStringLiteral("IT 1\tUNO DUE TRE\t0,00 %\t")));

        // Given rows 2, 1, 1, the output has a title and two rows: the repeated row counts once,
        // and rows come out in table order, so row 2's failure reason ends the text.
        const QString two = table.tabSeparated({2, 1, 1});
        QCOMPARE(two.count(QLatin1Char('\n')), 3);
        QVERIFY(two.contains(QStringLiteral("\nIT 2\t<b>QUATTRO</b>\t50,00 %\t")));
        QVERIFY(two.endsWith(MatingText::Reason(Reason::TimedOut) + QLatin1Char('\n')));
    }

    void exportLeadsEachRowWithTheCow()
    {
        MatingTable table;
        Fill(table);
        TextGrid grid;
        // The grid has a title row marked fixed, then one row per table row. Column 0 repeats the
        // cow's country and number, and the table's columns follow, shifted by one.
        table.fillGrid(grid);
        QCOMPARE(grid.rowCount(), 8);
        QCOMPARE(grid.columnCount(), MatingTable::ColumnCount + 1);
        QCOMPARE(grid.fixedRows(), 1);
        QCOMPARE(grid.text(0, 0), QStringLiteral("Vacca"));
        QCOMPARE(grid.text(0, 1), QStringLiteral("Toro"));
        QCOMPARE(grid.text(0, 3), QStringLiteral("F vitello"));
        for (int r = 1; r < 8; ++r) {
            QCOMPARE(grid.text(r, 0), QStringLiteral("IT 000000000099"));
            for (int c = 0; c < MatingTable::ColumnCount; ++c)
                QCOMPARE(grid.text(r, c + 1), table.text(r - 1, c));
        }
    }

    void exportName_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");

        QTest::newRow("identifier") << "IT"
                                    << "001234567890"
                                    << "Accopp_IT001234567890_al06-12-26.xls";
        // Blanks, slashes and commas are dropped from country and number before they are joined
        // into the name.
        QTest::newRow("blanks and separators dropped") << " I/"
                                                       << "12,5 "
                                                       << "Accopp_I125_al06-12-26.xls";
        // With no cow the identifier segment and its underscore are left out.
        QTest::newRow("no cow") << ""
                                << ""
                                << "Accopp_al06-12-26.xls";
    }

    void exportName()
    {
        QFETCH(QString, country);
        QFETCH(QString, number);
        QFETCH(QString, name);
        QCOMPARE(MatingText::ProposedExportName(country, number, QDate(2026, 12, 6)), name);
    }
};

QTEST_GUILESS_MAIN(tst_MatingTable)
#include "tst_MatingTable.moc"
