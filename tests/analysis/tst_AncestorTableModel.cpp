/*
 * Loads AncestorTableModel with the ancestors PedigreeAnalysis finds in fixture pedigrees, and
 * checks its headers, cell texts, tooltips and tab-separated copy text. It also checks that
 * sorting on any column breaks ties by the analysis order, that the sort carries over to the next
 * set of ancestors, and that received names and rows that do not exist are handled.
 */
#include "AncestorTableModel.h"
#include "PedigreeAnalysis.h"
#include "PedigreeFixture.h"

#include <QTest>

namespace {

// P sires both parents and is a son of full sibs Q and R (children of U and
// V): F = 5/32, all of it through P. Z sires the dam's dam and her dam's dam:
// a repeat on the dam's side only.
const char InbredCommonAncestor[] = "1 X, 2 D, 3 S, 4 A, 5 P, 6 C, 7 P, 8 M, 9 Z, 10 Q, 11 R, "
                                    "14 Q, 15 R, 17 Z, 20 U, 21 V, 22 U, 23 V, 28 U, 29 V, "
                                    "30 U, 31 V";

// Analyses the written pedigree, puts its ancestors in the model and returns the same model.
AncestorTableModel& Filled(AncestorTableModel& model, const QString& pedigree)
{
    model.setAncestors(PedigreeAnalysis::Analyse(Pedigree(pedigree)).ancestors);
    return model;
}

// The fixture identifiers are single letters, so the displayed order of the rows reads as a short
// list such as "P,Z,Q".
QString Numbers(const AncestorTableModel& model)
{
    QStringList numbers;
    for (int row = 0; row < model.rowCount(); ++row)
        numbers << model.text(row, AncestorTableModel::NumberColumn);
    return numbers.join(QLatin1Char(','));
}

} // namespace

class tst_AncestorTableModel final : public QObject
{
    Q_OBJECT

private slots:
    // Every column of the listed ancestors, largest contribution first, then
    // by first position; "F dell'antenato" only for common ancestors.
    void rowsInTheAnalysisOrder()
    {
        AncestorTableModel model;
        Filled(model, QString::fromLatin1(InbredCommonAncestor));
        // Nine columns, named in the titles below.
        QCOMPARE(model.columnCount(), 9);
        QStringList titles;
        for (int column = 0; column < model.columnCount(); ++column)
            titles << model.headerData(column, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"Sigla", "Matricola", "Nome", "Volte", "Generazioni", "Lato",
                                      "Contributo a F", "Quota di sangue", "F dell'antenato"}));
        // Every row index, for copying the whole table.
        std::vector<int> all(std::size_t(model.rowCount()));
        for (int row = 0; row < model.rowCount(); ++row)
            all[std::size_t(row)] = row;
        // Worked values: P at positions 5 and 7 (generation 2) brings 25 % blood twice, 50 %. Z at
        // 9 (generation 3) and 17 (generation 4) brings 12.5 % + 6.25 % = 18.75 %. P contributes
        // 5/32 = 15,63 % of F. P's own F is 25 % because its parents Q and R are full sibs. Z is
        // repeated on the dam's side only, so its last cell is empty. The rows after P tie at 0
        // and follow their first positions: 9, 10, 11, 20, 21.
        QCOMPARE(
            model.rowsText(all),
            QStringLiteral("IT\tP\tNOME P\t2\t2, 2\tentrambi i lati\t15,63 %\t50,00 %\t25,00 %\n"
                           "IT\tZ\tNOME Z\t2\t3, 4\tlato materno\t0,00 %\t18,75 %\t\n"
                           "IT\tQ\tNOME Q\t2\t3, 3\tentrambi i lati\t0,00 %\t25,00 %\t0,00 %\n"
                           "IT\tR\tNOME R\t2\t3, 3\tentrambi i lati\t0,00 %\t25,00 %\t0,00 %\n"
                           "IT\tU\tNOME U\t4\t4, 4, 4, 4\tentrambi i lati\t0,00 %\t25,00 %\t"
                           "0,00 %\n"
                           "IT\tV\tNOME V\t4\t4, 4, 4, 4\tentrambi i lati\t0,00 %\t25,00 %\t"
                           "0,00 %\n"));
        // The copied rows follow the order given, so row 5 (V) comes out first.
        QCOMPARE(model.rowsText({5, 0}).section(QLatin1Char('\t'), 1, 1), QStringLiteral("V"));
        QCOMPARE(model.index(0, AncestorTableModel::NameColumn).data().toString(),
                 QStringLiteral("NOME P"));
        // The generations cell's tooltip is the Occurrences caption for that ancestor.
        QCOMPARE(
            model.index(4, AncestorTableModel::GenerationsColumn).data(Qt::ToolTipRole).toString(),
            QStringLiteral("Compare 4 volte: generazioni 4, 4, 4, 4"));
    }

    // Any column sorts either way; rows that tie keep the analysis order,
    // whatever was sorted before.
    void sortsByEveryColumn_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("order");

        using M = AncestorTableModel;
        // Tied rows keep the analysis order: the four at 0 % stay Z,Q,R and then U,V, whichever
        // way the column is sorted.
        QTest::newRow("contribution, largest first")
            << int(M::ContributionColumn) << true << "P,Z,Q,R,U,V";
        QTest::newRow("contribution, smallest first")
            << int(M::ContributionColumn) << false << "Z,Q,R,U,V,P";
        QTest::newRow("name") << int(M::NameColumn) << false << "P,Q,R,U,V,Z";
        QTest::newRow("name, backwards") << int(M::NameColumn) << true << "Z,V,U,R,Q,P";
        // U and V appear four times each, and the four ancestors that appear twice follow in
        // analysis order.
        QTest::newRow("occurrences, most first")
            << int(M::OccurrencesColumn) << true << "U,V,P,Z,Q,R";
        // Generations compare as lists: Q and R with "3, 3" come before Z with "3, 4", although Z
        // leads in the analysis order.
        QTest::newRow("generations") << int(M::GenerationsColumn) << false << "P,Q,R,Z,U,V";
        QTest::newRow("side") << int(M::SideColumn) << false << "P,Q,R,U,V,Z";
        QTest::newRow("blood share, largest first")
            << int(M::BloodShareColumn) << true << "P,Q,R,U,V,Z";
        // Z's empty own F sorts below the zeros, and P's 25 % comes last.
        QTest::newRow("own F, one side only first")
            << int(M::OwnInbreedingColumn) << false << "Z,Q,R,U,V,P";
    }

    void sortsByEveryColumn()
    {
        QFETCH(int, column);
        QFETCH(bool, descending);
        QFETCH(QString, order);

        AncestorTableModel model;
        Filled(model, QString::fromLatin1(InbredCommonAncestor));
        // A different sort done first: the expected orders prove that ties fall back to the
        // analysis order and not to this one.
        model.sort(AncestorTableModel::NameColumn, Qt::DescendingOrder); // an earlier sort
        model.sort(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        QCOMPARE(Numbers(model), order);
        // Each row still leads to its own ancestor.
        const PedigreeAnalysis analysis =
            PedigreeAnalysis::Analyse(Pedigree(QString::fromLatin1(InbredCommonAncestor)));
        // ancestorAt maps a displayed row to its index in the analysis's ancestor list, so the
        // identifiers must match after sorting.
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(analysis.ancestors[std::size_t(model.ancestorAt(row))].identifier,
                     model.text(row, AncestorTableModel::NumberColumn));
        // The next analysis comes sorted the same way.
        Filled(model, QString::fromLatin1(InbredCommonAncestor));
        // The model keeps its sort column and direction when it is loaded again.
        QCOMPARE(Numbers(model), order);
    }

    // Received texts stay on one line and in their column, markup as text.
    void receivedTextsStayInTheirCells()
    {
        // P appears twice, so it is the model's only ancestor row.
        std::vector<PedigreeEntry> entries = Pedigree(QStringLiteral("1 X, 2 D, 3 S, 5 P, 7 P"));
        for (PedigreeEntry& entry : entries) {
            if (entry.number == QLatin1String("P"))
                entry.name = QStringLiteral("<b>TORO</b>\tII\nBIS");
        }
        AncestorTableModel model;
        model.setAncestors(PedigreeAnalysis::Analyse(entries).ancestors);
        // The tab and the newline become spaces, and the markup stays as plain text.
        QCOMPARE(model.text(0, AncestorTableModel::NameColumn),
                 QStringLiteral("<b>TORO</b> II BIS"));
        // Eight tabs for the nine columns and one closing newline, so the name cannot split the
        // copied row.
        QCOMPARE(model.rowsText({0}).count(QLatin1Char('\t')), 8);
        QCOMPARE(model.rowsText({0}).count(QLatin1Char('\n')), 1);
        // Rows that do not exist, past the end or negative, add nothing to the copy.
        QCOMPARE(model.rowsText({7, -1}), QString());
        // Row 1 does not exist, so it maps to -1 and to no ancestor.
        QCOMPARE(model.ancestorAt(1), -1);
        QCOMPARE(model.ancestor(1), nullptr);

        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }
};

// Runs the tests without an application object.
QTEST_APPLESS_MAIN(tst_AncestorTableModel)
#include "tst_AncestorTableModel.moc"
