/*
 * Maps each pedigree position to the index of the analysis's ancestor that fills it. It then
 * answers the grid's requests for row backgrounds and notes by reading each row's position text,
 * without storing any row numbers. apply fills the per-ancestor marks and the position table, then
 * registers this object as the grid's row-look source. followCurrentRow, firstRowOf and
 * selectFirstRowOf rebuild a position-to-row table from the grid's texts each time they need rows.
 * m_marked records which ancestor's rows carry the underline, and the object detaches from a grid
 * only while that grid still uses it.
 */
#include "RepeatedAncestorMarks.h"

#include "AnalysisText.h"
#include "PedigreeLayout.h"
#include "RepeatPalette.h"
#include "TextGrid.h"
#include "TextGridModel.h"

#include <QColor>

using namespace PedigreeLayout;

namespace {

constexpr int Last = PedigreeAnalysis::LastPosition;

// The position a row of the pedigree grid holds, or 0.
int PositionOf(const TextGridStore& store, int row)
{
    bool number = false;
    const int position = QStringView(store.text(row, ColPosition)).toInt(&number);
    // Text that is not a number, or is outside 1..1023, gives 0, which every caller reads as "no
    // position", so indexing into the 1024-entry tables stays in range.
    return number && position >= 1 && position <= Last ? position : 0;
}

} // namespace

RepeatedAncestorMarks::~RepeatedAncestorMarks()
{
    // Detach only when the grid still uses this object; a source set on it later must stay. m_grid
    // is a QPointer, so it is null if the grid went first.
    if (m_grid && m_grid->gridModel()->rowLooks() == this)
        m_grid->setRowLooks(nullptr);
}

void RepeatedAncestorMarks::clear()
{
    m_ancestors.clear();
    m_ancestorAt.fill(-1);
    m_notes.clear();
    // The old indices no longer exist, so no ancestor stays underlined.
    m_marked = -1;
}

void RepeatedAncestorMarks::apply(const PedigreeAnalysis& analysis, TextGrid& fg)
{
    clear();
    m_ancestors.resize(analysis.ancestors.size());
    m_notes.resize(analysis.ancestors.size());
    for (std::size_t a = 0; a < analysis.ancestors.size(); ++a) {
        const RepeatedAncestor& ancestor = analysis.ancestors[a];
        Marked& marked = m_ancestors[a];
        marked.positions = ancestor.positions;
        marked.generations = ancestor.generations;
        // Both conditions are needed: a common ancestor at a single position has colourIndex -1
        // and gets no colour and no note.
        marked.repeated = ancestor.positions.size() > 1 && ancestor.colourIndex >= 0;
        // At wraps the index, so with 6 colours index 7 gives colour 1, and -1 gives 5; the colour
        // is unused when repeated is false.
        const RepeatPalette::Rgb rgb = RepeatPalette::At(ancestor.colourIndex);
        marked.colour = qRgb(rgb.red, rgb.green, rgb.blue);
        for (int position : ancestor.positions)
            m_ancestorAt[std::size_t(position)] = short(a);
    }
    // Setting the source refreshes the views, once the grid resumes when it
    // is suspended.
    if (m_grid && m_grid != &fg && m_grid->gridModel()->rowLooks() == this)
        m_grid->setRowLooks(nullptr);
    // Detaching from the previous grid first keeps two grids from both calling back into this
    // object.
    m_grid = &fg;
    fg.setRowLooks(this);
}

int RepeatedAncestorMarks::ancestorAtRow(const TextGridStore& store, int row) const
{
    const int position = PositionOf(store, row);
    return position ? m_ancestorAt[std::size_t(position)] : -1;
}

GridRowLook RepeatedAncestorMarks::rowLook(const TextGridStore& store, int row) const
{
    const int a = ancestorAtRow(store, row);
    if (a < 0 || !m_ancestors[std::size_t(a)].repeated)
        return {};
    // The second field is true for the ancestor under the current row, which underlines it.
    return {QColor(m_ancestors[std::size_t(a)].colour), a == m_marked};
}

QString RepeatedAncestorMarks::rowNote(const TextGridStore& store, int row) const
{
    const int a = ancestorAtRow(store, row);
    if (a < 0 || !m_ancestors[std::size_t(a)].repeated)
        return {};
    // m_notes is mutable, so this const call can cache the text; each note is built once, when
    // first asked for.
    QString& note = m_notes[std::size_t(a)];
    if (note.isEmpty())
        note = AnalysisText::Occurrences(m_ancestors[std::size_t(a)].generations);
    return note;
}

std::array<short, PedigreeAnalysis::LastPosition + 1>
RepeatedAncestorMarks::rowsByPosition(const TextGrid& fg) const
{
    std::array<short, Last + 1> rowAt;
    rowAt.fill(-1);
    const TextGridStore& store = fg.gridModel()->store();
    // The topmost row wins when two rows show the same position.
    for (int row = fg.fixedRows(); row < fg.rowCount(); ++row) {
        const int position = PositionOf(store, row);
        if (position && rowAt[std::size_t(position)] < 0)
            rowAt[std::size_t(position)] = short(row);
    }
    return rowAt;
}

void RepeatedAncestorMarks::refreshRowsOf(int ancestor, TextGrid& fg) const
{
    if (ancestor < 0)
        return;
    // The table is rebuilt on each call, which costs one pass over the rows; this happens only
    // when the marked ancestor changes.
    const auto rowAt = rowsByPosition(fg);
    for (int position : m_ancestors[std::size_t(ancestor)].positions) {
        if (rowAt[std::size_t(position)] >= 0)
            fg.rowLookChanged(rowAt[std::size_t(position)]);
    }
}

void RepeatedAncestorMarks::followCurrentRow(TextGrid& fg)
{
    int ancestor = ancestorAtRow(fg.gridModel()->store(), fg.currentRow());
    if (ancestor >= 0 && !m_ancestors[std::size_t(ancestor)].repeated)
        ancestor = -1;
    // Moving between cells of the same animal's rows repaints nothing.
    if (ancestor == m_marked)
        return;
    const int before = m_marked;
    m_marked = ancestor;
    // Both the old and the new set of rows are repainted so the underline moves; refreshRowsOf
    // ignores -1.
    refreshRowsOf(before, fg);
    refreshRowsOf(ancestor, fg);
}

int RepeatedAncestorMarks::firstRowOf(int ancestor, const TextGrid& fg) const
{
    if (ancestor < 0 || ancestor >= int(m_ancestors.size()))
        return -1;
    const auto rowAt = rowsByPosition(fg);
    // Positions are ascending, so the first one with a row is the lowest shown; positions without
    // a row are skipped.
    for (int position : m_ancestors[std::size_t(ancestor)].positions) {
        if (rowAt[std::size_t(position)] >= 0)
            return rowAt[std::size_t(position)];
    }
    return -1;
}

int RepeatedAncestorMarks::selectFirstRowOf(int ancestor, TextGrid& fg)
{
    const int row = firstRowOf(ancestor, fg);
    if (row < 0)
        return -1;
    // Every row up the parent chain is unfolded so the target is visible before it becomes
    // current.
    for (int above = fg.parentRow(row); above >= 0; above = fg.parentRow(above))
        fg.setCollapsed(above, false);
    fg.setCurrentRow(row);
    fg.setCurrentColumn(ColNumber);
    return row;
}
