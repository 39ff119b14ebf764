#include "AncestorTree.h"

#include "GridUpdatePause.h"
#include "Library.h"
#include "PedigreeLayout.h"
#include "TextGrid.h"

#include <array>

namespace AncestorTree {

void BuildAncestorTree(TextGrid& fg)
{
    using namespace PedigreeLayout;
    GridUpdatePause pause(fg);

    fg.setColumnCount(PedigreeColumnCount);
    fg.setRowCount(1);

    const QString root = QStringLiteral("1");
    fg.appendRow(root);
    const int rootRow = fg.rowCount() - 1;
    fg.setText(rootRow, ColPosition, root);
    fg.setOutlineLevel(rootRow, 0);
    fg.setNode(rootRow, true);

    // Every insertion pushes the rows below it down by one, so the row of each
    // position placed so far is kept up to date instead of searching column 0
    // for the parent 511 times. Positions are added in increasing order, so
    // only 1..child-1 exist when child is inserted.
    std::array<int, LastPosition + 1> rowOf{};
    rowOf[1] = rootRow;
    for (int parent = 1; parent <= LastPosition / 2; ++parent) {
        for (const int child : {2 * parent, 2 * parent + 1}) {
            fg.setCurrentRow(rowOf[parent]);
            const QString text = QString::number(child);
            const int row = fg.addChildNode(text, text);
            if (row < 0)
                continue;
            for (int earlier = 1; earlier < child; ++earlier) {
                if (rowOf[earlier] >= row)
                    ++rowOf[earlier];
            }
            rowOf[child] = row;
        }
    }

    // The subject's row keeps "1" in both columns; the subject query gives it
    // its own label once it knows the sex.
    for (int row = rootRow + 1; row < fg.rowCount(); ++row) {
        const QString positionText = fg.text(row, ColRelation);
        fg.setText(row, ColPosition, positionText);
        const int position = positionText.toInt();
        const QString generation = Library::GenerationOf(static_cast<qint16>(position));
        fg.setText(row, ColRelation,
                   (position % 2 == 0 ? QLatin1Char('M') : QLatin1Char('P')) + generation);
        if (generation.toInt() > 1)
            fg.setCollapsed(row, true);
    }
    fg.setSetting(GridSetting::AnimateOutline, false);
}

} // namespace AncestorTree
