#include "OwnedListFilter.h"

#include "OwnedListText.h"
#include "TextGrid.h"
#include "TextGridSortFilter.h"
#include "TextGridView.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

OwnedListFilter::OwnedListFilter(TextGrid& owned, QLineEdit& filterBox, QLabel& caption)
    : QObject(&filterBox), m_rows(new TextGridSortFilter(owned.gridModel(), this)),
      m_caption(caption)
{
    // The clear button's icon comes from the icon theme, which start-up
    // need not read: it is asked for once the box is first shown.
    filterBox.installEventFilter(this);
    connect(&filterBox, &QLineEdit::textChanged, m_rows, &TextGridSortFilter::setFilterText);
    connect(m_rows, &TextGridSortFilter::shownRowsChanged, this, &OwnedListFilter::showCount);
    showCount();
}

void OwnedListFilter::showIn(TextGridView& view)
{
    view.setRowProxy(m_rows);
    // The grid's own order until the member picks a column.
    view.header()->setSortIndicator(-1, Qt::AscendingOrder);
    view.setSortingEnabled(true);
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

bool OwnedListFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        if (auto* box = qobject_cast<QLineEdit*>(watched)) {
            box->removeEventFilter(this);
            box->setClearButtonEnabled(true);
        }
    }
    return false;
}

void OwnedListFilter::showCount()
{
    m_caption.setText(OwnedListText::ShownCaption(shownCount(), totalCount()));
}
