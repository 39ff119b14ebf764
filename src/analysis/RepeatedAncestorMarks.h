#pragma once

#include "PedigreeAnalysis.h"

#include <vector>

class TextGrid;

// The listed ancestors of an analysis on the rows of the pedigree grid (fg)
// as the subject query filled it. Every animal at more than one position
// gets one background (RepeatPalette) on each of its rows, and a note, its
// cells' tooltip and description: "Compare 3 volte: generazioni 4, 5, 5".
// While the grid's current row is one of such an animal's rows, all its
// rows are underlined. Marks are the rows' own look: one write a row. Texts, rows and folds are
// never touched, except that choosing an ancestor unfolds the rows above it.
//
// Rows are found by the position in column 1. A position the analysis uses
// may have no row: the grid leaves out an entry without a country code.
class RepeatedAncestorMarks
{
public:
    // Marks the grid's rows for the analysis. Forgets an earlier analysis
    // first; the grid must have been filled anew since (its marks went with
    // its rows).
    void apply(const PedigreeAnalysis& analysis, TextGrid& fg);
    // Forgets the rows, for a grid that is being filled again.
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
    int firstRowOf(int ancestor) const;
    // Makes that row fg's current one, on the identifier's column, with the
    // rows above it unfolded. Returns the row, or -1 (nothing changes).
    int selectFirstRowOf(int ancestor, TextGrid& fg);

private:
    struct Place
    {
        int row;
        int position;
    };
    // Whether the row still holds the position it was marked for.
    static bool Holds(const TextGrid& fg, const Place& place);
    void setUnderline(int ancestor, bool underline, TextGrid& fg) const;

    std::vector<std::vector<Place>> m_places; // by ancestor, ascending position
    std::vector<bool> m_repeated;             // by ancestor: more than one position
    std::vector<int> m_ancestorAtRow;         // by grid row, -1 for none
    int m_marked = -1;
};
