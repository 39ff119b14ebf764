#pragma once

#include <QColor>
#include <QString>

class TextGridStore;

// What a whole data row shows beyond its cells' own look.
struct GridRowLook
{
    QColor back;            // beneath the cells' own backgrounds; invalid for none
    bool underline = false; // every cell's text

    bool operator==(const GridRowLook& other) const
    {
        return back == other.back && underline == other.underline;
    }
};

// A source of row looks that a grid asks for as its views need them: marking
// a thousand rows costs nothing until they show, and nothing is written into
// the rows. The source finds its rows by what they hold (the store), so the
// same source serves the grid again after its rows were rebuilt.
class GridRowLooks
{
public:
    virtual ~GridRowLooks() = default;
    virtual GridRowLook rowLook(const TextGridStore& store, int row) const = 0;
    // Every cell's tooltip and description beyond its text, plain text;
    // empty for none. Asked only when a tooltip or a description is.
    virtual QString rowNote(const TextGridStore& store, int row) const = 0;
};
