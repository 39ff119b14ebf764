// Speed of the grid control against plain Qt peers measured in the same run:
//   - the pedigree's 1023-row outline built and pruned to 15 rows, against a
//     QStandardItemModel tree with the same texts (goal: no slower); the
//     grid finds each parent either by the literal linear search of column 0
//     or by a table of rows by position kept up to date;
//   - the same, with each shown in its view (TextGridView, QTreeView);
//   - a 10,000 x 14 grid saved as .xls against the same cells written as CSV
//     through QFile (goal: within 2x).

#include "TextGrid.h"
#include "TextGridModel.h"
#include "TextGridView.h"
#include "WidgetBenchmarkMain.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

QString generationOf(int position)
{
    for (int n = 10; n >= 1; --n) {
        if (std::pow(2.0, n) <= position)
            return QString::number(n);
    }
    return QString();
}

// The ancestor skeleton: root, 511 parents with two children each,
// relabelling, folding generation 2 and deeper. The parent's row is found
// either by a linear search of column 0 (the literal algorithm) or from a
// table of rows by position kept up to date as rows move down (what the
// pedigree layer did before it appended the rows in tree order).
enum class ParentLookup
{
    LinearSearch,
    PositionTable,
    LinearSearchOnStore
};

void buildSkeleton(TextGrid& g, ParentLookup lookup)
{
    g.setUpdatesSuspended(true);
    g.setColumnCount(9);
    g.setRowCount(1);
    g.appendRow(QStringLiteral("1"));
    g.setText(1, 1, QStringLiteral("1"));
    g.setOutlineLevel(1, 0);
    g.setNode(1, true);
    std::vector<int> rowOf(1024, 0);
    rowOf[1] = 1;
    for (int p = 1; p <= 511; ++p) {
        if (lookup == ParentLookup::LinearSearch) {
            const QString key = QString::number(p);
            for (int r = 1; r < g.rowCount(); ++r) {
                if (g.text(r, 0) == key) {
                    g.setCurrentRow(r);
                    break;
                }
            }
        } else if (lookup == ParentLookup::LinearSearchOnStore) {
            // The same search reading the store by reference: what is left
            // once text()'s copy of each QString (two atomic reference count
            // changes a read) is taken away.
            const QString key = QString::number(p);
            const TextGridModel* store = g.gridModel();
            for (int r = 1; r < g.rowCount(); ++r) {
                if (store->text(r, 0) == key) {
                    g.setCurrentRow(r);
                    break;
                }
            }
        }
        for (int child : {2 * p, 2 * p + 1}) {
            if (lookup == ParentLookup::PositionTable)
                g.setCurrentRow(rowOf[p]);
            const QString text = QString::number(child);
            const int row = g.addChildNode(text, text);
            if (lookup == ParentLookup::PositionTable) {
                for (int earlier = 1; earlier < child; ++earlier) {
                    if (rowOf[earlier] >= row)
                        ++rowOf[earlier];
                }
                rowOf[child] = row;
            }
        }
    }
    for (int r = 2; r < g.rowCount(); ++r) {
        const QString position = g.text(r, 0);
        g.setText(r, 1, position);
        const QString generation = generationOf(position.toInt());
        g.setText(r, 0,
                  (position.toInt() % 2 == 0 ? QStringLiteral("M") : QStringLiteral("P")) +
                      generation);
        if (generation.toInt() > 1)
            g.setCollapsed(r, true);
    }
    g.setUpdatesSuspended(false);
}

// The subject query's pruning: positions 1 to 15 have an animal, every
// other row goes.
void pruneSkeleton(TextGrid& g)
{
    g.setUpdatesSuspended(true);
    for (int r = 1; r < g.rowCount(); ++r) {
        if (g.text(r, 1).toInt() <= 15)
            g.setText(r, 2, QStringLiteral("IT"));
    }
    for (int r = g.rowCount() - 1; r >= 1; --r) {
        if (g.text(r, 2).trimmed().isEmpty())
            g.removeRow(r);
    }
    g.setUpdatesSuspended(false);
}

// The peer: the same tree, texts and pruning in a QStandardItemModel, where
// every parent item is at hand and pruning cuts whole sub-trees.
void buildPeer(QStandardItemModel& m)
{
    m.clear();
    m.setColumnCount(9);
    std::vector<QStandardItem*> items(1024, nullptr);
    items[1] = new QStandardItem(QStringLiteral("1"));
    m.appendRow({items[1], new QStandardItem(QStringLiteral("1"))});
    for (int p = 1; p <= 511; ++p) {
        for (int n : {2 * p, 2 * p + 1}) {
            items[n] = new QStandardItem(QString::number(n));
            items[p]->appendRow({items[n], new QStandardItem()});
        }
    }
    for (int n = 2; n < 1024; ++n) {
        QStandardItem* label = items[n];
        const QString position = label->text();
        label->parent()->child(label->row(), 1)->setText(position);
        label->setText((n % 2 == 0 ? QStringLiteral("M") : QStringLiteral("P")) +
                       generationOf(position.toInt()));
    }
}

void prunePeer(QStandardItemModel& m)
{
    QStandardItem* root = m.item(0);
    std::vector<QStandardItem*> level{root};
    for (int depth = 0; depth < 3; ++depth) {
        std::vector<QStandardItem*> next;
        for (QStandardItem* item : level) {
            for (int i = 0; i < item->rowCount(); ++i)
                next.push_back(item->child(i));
        }
        level = next;
    }
    for (QStandardItem* item : level)
        item->removeRows(0, item->rowCount());
}

void BM_PedigreeOutline_TextGrid(benchmark::State& state)
{
    const auto lookup = static_cast<ParentLookup>(state.range(0));
    TextGrid g;
    for (auto _ : state) {
        buildSkeleton(g, lookup);
        pruneSkeleton(g);
        benchmark::DoNotOptimize(g.rowCount());
    }
    if (g.rowCount() != 16)
        state.SkipWithError("pruning left the wrong rows");
    static const char* const labels[] = {"linear parent search", "position table",
                                         "linear search on the store"};
    state.SetLabel(labels[int(lookup)]);
}
BENCHMARK(BM_PedigreeOutline_TextGrid)
    ->Arg(int(ParentLookup::LinearSearch))
    ->Arg(int(ParentLookup::PositionTable))
    ->Arg(int(ParentLookup::LinearSearchOnStore))
    ->Unit(benchmark::kMillisecond);

void BM_PedigreeOutline_QStandardItemModel(benchmark::State& state)
{
    QStandardItemModel m;
    for (auto _ : state) {
        buildPeer(m);
        prunePeer(m);
        benchmark::DoNotOptimize(m.rowCount());
    }
}
BENCHMARK(BM_PedigreeOutline_QStandardItemModel)->Unit(benchmark::kMillisecond);

void BM_PedigreeOutlineShown_TextGridView(benchmark::State& state)
{
    TextGrid g;
    TextGridView view(&g);
    view.resize(800, 400);
    view.show();
    for (auto _ : state) {
        buildSkeleton(g, ParentLookup::PositionTable);
        QCoreApplication::processEvents();
        pruneSkeleton(g);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PedigreeOutlineShown_TextGridView)->Unit(benchmark::kMillisecond);

void BM_PedigreeOutlineShown_QTreeView(benchmark::State& state)
{
    QStandardItemModel m;
    QTreeView view;
    view.setModel(&m);
    view.setUniformRowHeights(true);
    view.resize(800, 400);
    view.show();
    for (auto _ : state) {
        view.setUpdatesEnabled(false);
        buildPeer(m);
        // The same folds: subject, parents and grandparents open.
        QStandardItem* root = m.item(0);
        view.expand(root->index());
        for (int i = 0; i < root->rowCount(); ++i)
            view.expand(root->child(i)->index());
        view.setUpdatesEnabled(true);
        QCoreApplication::processEvents();
        view.setUpdatesEnabled(false);
        prunePeer(m);
        view.setUpdatesEnabled(true);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PedigreeOutlineShown_QTreeView)->Unit(benchmark::kMillisecond);

// An owned-subjects list of 10,000 animals: identifiers, codes, dates,
// numbers and a title row with a line break.
TextGrid& ownedGrid()
{
    static TextGrid g;
    if (g.rowCount() > 1)
        return g;
    g.setColumnCount(14);
    g.setRowCount(10001);
    const QStringList titles = {"Matricola\r(aggiornamento al:31-05-2016)",
                                "Sesso",
                                "Razza",
                                "Nasc.",
                                "IRCM",
                                "Muscolosità",
                                "Mammella",
                                "Mole",
                                "Giud.",
                                "Forma",
                                "a",
                                "b",
                                "c",
                                "d"};
    for (int c = 0; c < 14; ++c)
        g.setText(0, c, titles[c]);
    for (int r = 1; r < g.rowCount(); ++r) {
        g.setText(r, 0, QStringLiteral("IT%1").arg(r, 12, 10, QLatin1Char('0')));
        g.setText(r, 1, r % 2 ? QStringLiteral("F") : QStringLiteral("M"));
        g.setText(r, 2, r % 3 ? QStringLiteral("18") : QStringLiteral("03"));
        g.setText(r, 3, QDate(2000, 1, 1).addDays(r).toString(QStringLiteral("dd-MM-yyyy")));
        for (int c = 4; c < 14; ++c)
            g.setText(r, c, QString::number((r * c) % 130));
    }
    return g;
}

QByteArray csvField(const QString& text)
{
    if (text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) {
        QString quoted = text;
        quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
        return '"' + quoted.toUtf8() + '"';
    }
    return text.toUtf8();
}

void BM_SaveOwned_Xls(benchmark::State& state)
{
    const TextGrid& g = ownedGrid();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("owned.xls"));
    for (auto _ : state) {
        if (!g.saveToFile(path, 6, 1))
            state.SkipWithError("save failed");
    }
    state.counters["bytes"] = QFile(path).size();
}
BENCHMARK(BM_SaveOwned_Xls)->Unit(benchmark::kMillisecond);

void BM_SaveOwned_CsvQFile(benchmark::State& state)
{
    const TextGrid& g = ownedGrid();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("owned.csv"));
    for (auto _ : state) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            state.SkipWithError("open failed");
            break;
        }
        for (int r = 0; r < g.rowCount(); ++r) {
            QByteArray line;
            for (int c = 0; c < g.columnCount(); ++c) {
                if (c > 0)
                    line += ';';
                line += csvField(g.text(r, c));
            }
            line += "\r\n";
            f.write(line);
        }
        f.close();
    }
    state.counters["bytes"] = QFile(path).size();
}
BENCHMARK(BM_SaveOwned_CsvQFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
