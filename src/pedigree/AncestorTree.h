#pragma once

#include <vector>

class TextGrid;

namespace AncestorTree {

// Highest pedigree position the grid holds: the subject and nine generations.
inline constexpr int LastPosition = 1023;

// Throws away every data row of the pedigree grid and builds the empty tree
// of positions 1 to 1023: the subject as the root row, the mother (2k) and
// the father (2k+1) as children of position k. Column 0 holds the relation
// label (row 1 holds "1"), column 1 the position; generations 2 and deeper
// start folded.
void BuildAncestorTree(TextGrid& fg);

// The same tree with only the given positions: every row exactly as
// BuildAncestorTree makes it, the rows of the other positions left out, and
// the current row where taking them out of the whole tree would leave it.
// The positions (each from 1 to 1023) are sorted into the order of their
// rows, and a position given twice counts once.
void BuildAncestorRows(TextGrid& fg, std::vector<int>& positions);

} // namespace AncestorTree
