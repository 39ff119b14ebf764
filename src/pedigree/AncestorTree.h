#pragma once

#include <array>
#include <bitset>

class TextGrid;

namespace AncestorTree {

// Highest pedigree position the grid holds: the subject and nine generations.
inline constexpr int LastPosition = 1023;

using Positions = std::bitset<LastPosition + 1>;

// The positions 1 to 1023 in the order of the grid's rows: each position's
// sub-tree right below it, the mother (2k) before the father (2k+1).
const std::array<short, LastPosition>& TreeOrder();

// Throws away every data row of the pedigree grid and builds the empty tree
// of positions 1 to 1023: the subject as the root row, the mother (2k) and
// the father (2k+1) as children of position k. Column 0 holds the relation
// label (row 1 holds "1"), column 1 the position; generations 2 and deeper
// start folded.
void BuildAncestorTree(TextGrid& fg);

// The same tree with only the positions that are set: every row exactly as
// BuildAncestorTree makes it, the rows of the other positions left out, and
// the current row where taking them out of the whole tree would leave it.
void BuildAncestorRows(TextGrid& fg, const Positions& keep);

} // namespace AncestorTree
