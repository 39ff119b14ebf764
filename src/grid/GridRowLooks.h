#pragma once

#include <QColor>
#include <QString>

class TextGridStore;

// What a whole data row shows beyond its cells' own look.
struct GridRowLook
{
    QColor back;            // beneath the cells' own backgrounds; invalid for none
    bool underline = false; // every cell's text
    QString note;           // every cell's tooltip and description, plain text

    bool operator==(const GridRowLook& other) const
    {
        return back == other.back && underline == other.underline && note == other.note;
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
};
