#include "RepeatedAncestorMarks.h"

#include "AnalysisText.h"
#include "GridUpdatePause.h"
#include "PedigreeLayout.h"
#include "RepeatPalette.h"
#include "TextGrid.h"

#include <QColor>

#include <algorithm>

using namespace PedigreeLayout;

void RepeatedAncestorMarks::clear()
{
    m_places.clear();
    m_repeated.clear();
    m_ancestorAtRow.clear();
    m_marked = -1;
}

bool RepeatedAncestorMarks::Holds(const TextGrid& fg, const Place& place)
{
    return place.row < fg.rowCount() && fg.text(place.row, ColPosition).toInt() == place.position;
}

void RepeatedAncestorMarks::apply(const PedigreeAnalysis& analysis, TextGrid& fg)
{
    clear();
    const std::size_t count = analysis.ancestors.size();
    m_places.resize(count);
    m_repeated.resize(count);
    for (std::size_t a = 0; a < count; ++a)
        m_repeated[a] = analysis.ancestors[a].positions.size() > 1;
    if (count == 0)
        return;

    const int rows = fg.rowCount();
    m_ancestorAtRow.assign(std::size_t(std::max(rows, 0)), -1);
    std::vector<QString> notes(count);
    GridUpdatePause pause(fg);
    for (int row = fg.fixedRows(); row < rows; ++row) {
        bool number = false;
        const int position = fg.text(row, ColPosition).toInt(&number);
        const int a = number ? analysis.ancestorAt(position) : -1;
        if (a < 0)
            continue;
        m_ancestorAtRow[std::size_t(row)] = a;
        m_places[std::size_t(a)].push_back({row, position});
        const RepeatedAncestor& ancestor = analysis.ancestors[std::size_t(a)];
        if (!m_repeated[std::size_t(a)] || ancestor.colourIndex < 0)
            continue;
        const RepeatPalette::Rgb rgb = RepeatPalette::At(ancestor.colourIndex);
        fg.setRowBackColor(row, QColor(rgb.red, rgb.green, rgb.blue));
        QString& note = notes[std::size_t(a)];
        if (note.isEmpty())
            note = AnalysisText::Occurrences(ancestor.generations);
        fg.setRowNote(row, note);
    }
    // Rows come in tree order, not in the order of positions.
    for (std::vector<Place>& places : m_places)
        std::sort(places.begin(), places.end(),
                  [](const Place& x, const Place& y) { return x.position < y.position; });
}

void RepeatedAncestorMarks::setUnderline(int ancestor, bool underline, TextGrid& fg) const
{
    if (ancestor < 0 || ancestor >= int(m_places.size()))
        return;
    for (const Place& place : m_places[std::size_t(ancestor)]) {
        if (Holds(fg, place))
            fg.setRowUnderline(place.row, underline);
    }
}

void RepeatedAncestorMarks::followCurrentRow(TextGrid& fg)
{
    const int row = fg.currentRow();
    int ancestor =
        row >= 0 && row < int(m_ancestorAtRow.size()) ? m_ancestorAtRow[std::size_t(row)] : -1;
    if (ancestor >= 0 && !m_repeated[std::size_t(ancestor)])
        ancestor = -1;
    if (ancestor == m_marked)
        return;
    setUnderline(m_marked, false, fg);
    setUnderline(ancestor, true, fg);
    m_marked = ancestor;
}

int RepeatedAncestorMarks::firstRowOf(int ancestor) const
{
    if (ancestor < 0 || ancestor >= int(m_places.size()) || m_places[std::size_t(ancestor)].empty())
        return -1;
    return m_places[std::size_t(ancestor)].front().row;
}

int RepeatedAncestorMarks::selectFirstRowOf(int ancestor, TextGrid& fg)
{
    const int row = firstRowOf(ancestor);
    if (row < 0 || !Holds(fg, m_places[std::size_t(ancestor)].front()))
        return -1;
    for (int above = fg.parentRow(row); above >= 0; above = fg.parentRow(above))
        fg.setCollapsed(above, false);
    fg.setCurrentRow(row);
    fg.setCurrentColumn(ColNumber);
    return row;
}
