#pragma once

#include "TextGrid.h"

// Holds a grid's change notifications back for one scope, so that a bulk
// change reaches the views as a single refresh. Nests: the grid is only
// resumed by the pause that suspended it. A pause can end early (resume),
// for instance to let the grid repaint before a message box, and start
// again (suspend).
class GridUpdatePause final
{
public:
    enum Start
    {
        Now,
        Later
    };

    explicit GridUpdatePause(TextGrid& grid, Start start = Now) : m_grid(grid)
    {
        if (start == Now)
            suspend();
    }
    ~GridUpdatePause() { resume(); }
    GridUpdatePause(const GridUpdatePause&) = delete;
    GridUpdatePause& operator=(const GridUpdatePause&) = delete;

    void suspend()
    {
        if (!m_active && !m_grid.updatesSuspended()) {
            m_grid.setUpdatesSuspended(true);
            m_active = true;
        }
    }
    void resume()
    {
        if (m_active) {
            m_active = false;
            m_grid.setUpdatesSuspended(false);
        }
    }

private:
    TextGrid& m_grid;
    bool m_active = false;
};
