#include "OwnedListFilter.h"

#include "OwnedListText.h"
#include "TextGrid.h"
#include "TextGridSortFilter.h"
#include "TextGridView.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

OwnedListFilter::OwnedListFilter(TextGrid& owned, TextGridView& view, QLineEdit& filterBox,
                                 QLabel& caption)
    : QObject(&view), m_rows(new TextGridSortFilter(owned.gridModel(), this)), m_caption(caption)
{
    view.setRowProxy(m_rows);
    // The grid's own order until the member picks a column.
    view.header()->setSortIndicator(-1, Qt::AscendingOrder);
    view.setSortingEnabled(true);

    filterBox.setClearButtonEnabled(true);
    connect(&filterBox, &QLineEdit::textChanged, m_rows, &TextGridSortFilter::setFilterText);
    connect(m_rows, &TextGridSortFilter::shownRowsChanged, this, &OwnedListFilter::showCount);
    showCount();
}

std::vector<int> OwnedListFilter::shownGridRows() const
{
    return m_rows->shownGridRows();
}

bool OwnedListFilter::isFiltered() const
{
    return m_rows->isFiltered();
}

int OwnedListFilter::shownCount() const
{
    return m_rows->shownRowCount();
}

int OwnedListFilter::totalCount() const
{
    return m_rows->dataRowCount();
}

void OwnedListFilter::showCount()
{
    m_caption.setText(OwnedListText::ShownCaption(shownCount(), totalCount()));
}
