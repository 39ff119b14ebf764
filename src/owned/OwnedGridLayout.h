#pragma once

class TextGrid;

namespace OwnedGridLayout {

// The fourteen columns, widths, headers and display settings of the owned
// subjects grid. Leaves the rows and every cell outside row 0 alone.
void Apply(TextGrid& owned);

} // namespace OwnedGridLayout
