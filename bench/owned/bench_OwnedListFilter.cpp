// The owned list of a member with 10,000 animals: sorting it by each column
// (as a click on the column's title does) and filtering it by a text of each
// column (as typing it into "Filtra" does), beside filling the grid with the
// same animals from the login answer, in the same run and with the same
// view on screen. Each figure includes the view's repaint.
#include "GridUpdatePause.h"
#include "Library.h"
#include "OwnedGridLayout.h"
#include "OwnedHerd.h"
#include "OwnedListFilter.h"
#include "OwnedQuery.h"
#include "TextGrid.h"
#include "TextGridView.h"
#include "WidgetBenchmarkMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class NoSink final : public OwnedAnswerSink
{
public:
    void rejectedLogin() override {}
    void memberAccepted(const std::optional<QString>&) override {}
    void dataDate(const QString&) override {}
};

// The owned tab's pieces as the window has them, shown.
struct OwnedTab
{
    QWidget page;
    TextGrid grid;
    TextGridView* view;
    QLineEdit* filter;
    QLabel* caption;
    OwnedListFilter* list;
    QString answer = QString::fromStdString(OwnedHerdAnswer());

    OwnedTab()
    {
        auto* layout = new QVBoxLayout(&page);
        filter = new QLineEdit(&page);
        caption = new QLabel(&page);
        view = new TextGridView(&grid, &page);
        layout->addWidget(filter);
        layout->addWidget(caption);
        layout->addWidget(view);
        Library::ApplyOwnedGridStyle(grid);
        OwnedGridLayout::Apply(grid);
        list = new OwnedListFilter(grid, *filter, *caption);
        list->showIn(*view);
        page.resize(1000, 600);
        page.show();
        fill();
    }

    void fill()
    {
        {
            GridUpdatePause pause(grid);
            grid.setRowCount(1);
            NoSink sink;
            OwnedQuery::ApplyAnswer(answer, grid, sink);
        }
        QCoreApplication::processEvents();
    }

    bool holdsTheHerd() const
    {
        return grid.rowCount() == OwnedAnimals + 1 && list->totalCount() == OwnedAnimals;
    }
};

OwnedTab& tab()
{
    static OwnedTab instance;
    return instance;
}

void BM_FillGrid(benchmark::State& state)
{
    OwnedTab& t = tab();
    t.filter->clear();
    for (auto _ : state)
        t.fill();
    if (!t.holdsTheHerd())
        state.SkipWithError("the grid does not hold the herd");
}

// A click on a column's title, each click the other way round; repaint:
// with the view's relayout and repaint, or the proxy's share alone.
void SortByColumn(benchmark::State& state, bool repaint)
{
    OwnedTab& t = tab();
    t.filter->clear();
    const int column = int(state.range(0));
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        t.view->sortByColumn(column, order);
        if (repaint)
            QCoreApplication::processEvents();
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    t.view->sortByColumn(-1, Qt::AscendingOrder);
    QCoreApplication::processEvents();
    if (t.list->shownCount() != OwnedAnimals)
        state.SkipWithError("rows went missing");
}

void BM_SortByColumn(benchmark::State& state)
{
    SortByColumn(state, true);
}

void BM_SortRowsOnly(benchmark::State& state)
{
    SortByColumn(state, false);
}

void BM_FilterByColumn(benchmark::State& state)
{
    OwnedTab& t = tab();
    const int column = int(state.range(0));
    // A text the member might look for: a cell of that column.
    const QString text = t.grid.text(OwnedAnimals / 2, column);
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        t.filter->clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        t.filter->setText(text);
        QCoreApplication::processEvents();
        shown = t.list->shownCount();
    }
    t.filter->clear();
    state.counters["shown"] = shown;
    if (shown < 1)
        state.SkipWithError("the filter found nothing");
}

BENCHMARK(BM_FillGrid)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SortByColumn)->DenseRange(0, OwnedColumns - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortRowsOnly)->Arg(0)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterByColumn)->DenseRange(0, OwnedColumns - 1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
