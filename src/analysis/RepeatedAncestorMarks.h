#pragma once

#include "GridRowLooks.h"
#include "PedigreeAnalysis.h"

#include <QPointer>
#include <QRgb>

#include <array>
#include <vector>

class TextGrid;

// The listed ancestors of an analysis on the rows of the pedigree grid (fg)
// as the subject query filled it. Every animal at more than one position
// shows one background (RepeatPalette) on each of its rows, and a note, its
// cells' tooltip and description: "Compare 3 volte: generazioni 4, 5, 5".
// While the grid's current row is one of such an animal's rows, all its rows
// are underlined. Texts, rows and folds are never touched, except that
// choosing an ancestor unfolds the rows above it.
//
// The marks are the grid's row looks, worked out for the rows the views
// show when they show them: marking costs the same for ten rows as for a
// thousand. A row is known by the position in its column 1. A position the
// analysis uses may have no row: the grid leaves out an entry without a
// country code.
class RepeatedAncestorMarks final : public GridRowLooks
{
public:
    RepeatedAncestorMarks() { m_ancestorAt.fill(-1); }
    ~RepeatedAncestorMarks() override;
    RepeatedAncestorMarks(const RepeatedAncestorMarks&) = delete;
    RepeatedAncestorMarks& operator=(const RepeatedAncestorMarks&) = delete;

    // Marks the grid's rows for the analysis, and becomes the grid's source
    // of row looks.
    void apply(const PedigreeAnalysis& analysis, TextGrid& fg);
    // Marks nothing, for a grid that is being filled again.
    void clear();

    // Underlines the rows of the repeated animal on fg's current row, and
    // takes the underline off those marked before. For every move of the
    // current cell.
    void followCurrentRow(TextGrid& fg);
    // Index into the analysis's ancestors of the animal whose rows are
    // underlined, or -1.
    int markedAncestor() const { return m_marked; }

    // The row of the lowest position of the analysis's ancestor that has a
    // row in fg, or -1.
    int firstRowOf(int ancestor, const TextGrid& fg) const;
    // Makes that row fg's current one, on the identifier's column, with the
    // rows above it unfolded. Returns the row, or -1 (nothing changes).
    int selectFirstRowOf(int ancestor, TextGrid& fg);

    GridRowLook rowLook(const TextGridStore& store, int row) const override;
    QString rowNote(const TextGridStore& store, int row) const override;

private:
    struct Marked
    {
        std::vector<int> positions;   // ascending
        std::vector<int> generations; // of each position
        QRgb colour = 0;
        bool repeated = false; // more than one position: coloured and noted
    };

    int ancestorAtRow(const TextGridStore& store, int row) const;
    // The grid's row of each position, -1 for none, read from the grid.
    std::array<short, PedigreeAnalysis::LastPosition + 1> rowsByPosition(const TextGrid& fg) const;
    void refreshRowsOf(int ancestor, TextGrid& fg) const;

    std::vector<Marked> m_ancestors;
    std::array<short, PedigreeAnalysis::LastPosition + 1> m_ancestorAt; // by position, -1 none
    mutable std::vector<QString> m_notes; // by ancestor, made when first asked for
    int m_marked = -1;
    QPointer<TextGrid> m_grid; // whose source of row looks this is
};
