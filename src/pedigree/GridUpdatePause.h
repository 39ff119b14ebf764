#pragma once

#include "TextGrid.h"

// Holds a grid's change notifications back for one scope, so that a bulk
// change reaches the views as a single refresh. Nests: the grid is only
// resumed by the pause that suspended it.
class GridUpdatePause final
{
public:
    explicit GridUpdatePause(TextGrid& grid) : m_grid(grid), m_wasSuspended(grid.updatesSuspended())
    {
        if (!m_wasSuspended)
            m_grid.setUpdatesSuspended(true);
    }
    ~GridUpdatePause()
    {
        if (!m_wasSuspended)
            m_grid.setUpdatesSuspended(false);
    }
    GridUpdatePause(const GridUpdatePause&) = delete;
    GridUpdatePause& operator=(const GridUpdatePause&) = delete;

private:
    TextGrid& m_grid;
    bool m_wasSuspended;
};
