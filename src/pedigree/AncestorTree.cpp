#include "AncestorTree.h"

#include "GridUpdatePause.h"
#include "Library.h"
#include "PedigreeLayout.h"
#include "TextGrid.h"

#include <algorithm>
#include <array>

namespace AncestorTree {

namespace {

// The last position that has parents in the tree: filling the tree visits
// it last, so its row is the grid's current row afterwards.
constexpr int LastParent = LastPosition / 2;

struct TreeRows
{
    std::array<short, LastPosition> order{};
    std::array<int, LastPosition + 1> rowOf{}; // the row of each position in the whole tree
    std::array<QString, LastPosition + 1> label;
    std::array<QString, LastPosition + 1> number;
};

const TreeRows& Rows()
{
    static const TreeRows rows = [] {
        TreeRows t;
        // Depth first, the mother's sub-tree before the father's.
        std::array<short, LastPosition> stack{};
        int depth = 0;
        int next = 0;
        stack[depth++] = 1;
        while (depth > 0) {
            const int position = stack[--depth];
            t.order[next] = short(position);
            t.rowOf[position] = ++next; // row 0 is the title row
            if (2 * position + 1 <= LastPosition) {
                stack[depth++] = short(2 * position + 1);
                stack[depth++] = short(2 * position);
            }
        }
        for (int position = 1; position <= LastPosition; ++position) {
            t.number[position] = QString::number(position);
            const QString generation = Library::GenerationOf(static_cast<qint16>(position));
            t.label[position] =
                position == 1
                    ? t.number[position]
                    : (position % 2 == 0 ? QLatin1Char('M') : QLatin1Char('P')) + generation;
        }
        return t;
    }();
    return rows;
}

int GenerationNumber(int position)
{
    int generation = 0;
    while (position > 1) {
        position /= 2;
        ++generation;
    }
    return generation;
}

} // namespace

void BuildAncestorRows(TextGrid& fg, std::vector<int>& positions)
{
    using namespace PedigreeLayout;
    GridUpdatePause pause(fg);
    const TreeRows& tree = Rows();

    positions.erase(std::remove_if(positions.begin(), positions.end(),
                                   [](int p) { return p < 1 || p > LastPosition; }),
                    positions.end());
    std::sort(positions.begin(), positions.end(),
              [&tree](int a, int b) { return tree.rowOf[a] < tree.rowOf[b]; });
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());

    fg.setColumnCount(PedigreeColumnCount);
    fg.setRowCount(1);

    // Rows are appended in the tree's own order, so each one lands at the end
    // of its parent's sub-tree, as a child node added to the parent would.
    // The subject's row keeps "1" in both columns; the subject query gives it
    // its own label once it knows the sex.
    for (const int position : positions) {
        fg.appendRow(tree.label[position]);
        const int row = fg.rowCount() - 1;
        const int generation = GenerationNumber(position);
        fg.setText(row, ColPosition, tree.number[position]);
        fg.setOutlineLevel(row, generation);
        fg.setNode(row, true);
        if (position != 1)
            fg.setNodeKey(row, tree.number[position]);
        // The grandparents and deeper start folded: the subject, the parents
        // and the grandparents are in view.
        if (generation > 1)
            fg.setCollapsed(row, true);
    }
    fg.setCurrentRow(std::min(tree.rowOf[LastParent], fg.rowCount() - 1));
    fg.setSetting(GridSetting::AnimateOutline, false);
}

void BuildAncestorTree(TextGrid& fg)
{
    std::vector<int> all(Rows().order.begin(), Rows().order.end());
    BuildAncestorRows(fg, all);
}

} // namespace AncestorTree
