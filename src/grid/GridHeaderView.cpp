/*
 * Draws a horizontal header whose titles are broken into lines by GridText::FitLines before the
 * style paints them, then adds one-pixel lines on each section's right and bottom edges.
 * sectionOption builds the style option for both painting and shownText, so the tooltip test
 * measures what is painted. A title that fitting cut gets the whole title as its tooltip.
 */
#include "GridHeaderView.h"

#include "GridText.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyleOptionHeaderV2>
#include <QToolTip>

GridHeaderView::GridHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setSectionsMovable(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignCenter);
    // Column widths come from the design in twips; the style's minimum (as
    // wide as the font's widest glyph) would widen the narrow spacer columns.
    setMinimumSectionSize(1);
}

void GridHeaderView::setLineColor(const QColor& color)
{
    if (color == m_lineColor)
        return;
    // An invalid colour turns the lines off, since paintSection draws them only for a valid one.
    m_lineColor = color;
    viewport()->update();
}

void GridHeaderView::setRowHeight(int pixels)
{
    // Negative heights become 0, which sizeHint treats as no fixed height; updateGeometry makes
    // the view lay the header out again.
    pixels = std::max(pixels, 0);
    if (pixels == m_rowHeight)
        return;
    m_rowHeight = pixels;
    updateGeometry();
    viewport()->update();
}

QSize GridHeaderView::sizeHint() const
{
    // A row of given height needs no measuring of its titles (which Qt does
    // in bold, loading the bold face of the grid's font just for that).
    if (m_rowHeight > 0)
        return QSize(length(), m_rowHeight);
    return QHeaderView::sizeHint();
}

// In viewport coordinates, at the section's scrolled position.
QRect GridHeaderView::sectionRect(int logicalIndex) const
{
    return QRect(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex),
                 viewport()->height());
}

void GridHeaderView::sectionOption(QStyleOptionHeaderV2* option, const QRect& rect,
                                   int logicalIndex, bool* cut) const
{
    initStyleOption(option);
    initStyleOptionForIndex(option, logicalIndex);
    option->rect = rect;
    // A section's own FontRole changes the metrics used for fitting; paintSection sets the same
    // font on the painter, so the drawing matches the fit.
    const QVariant font = model()->headerData(logicalIndex, orientation(), Qt::FontRole);
    if (font.canConvert<QFont>())
        option->fontMetrics = QFontMetrics(font.value<QFont>());
    // The style would elide the whole title as one line; it gets the lines
    // already fitted instead.
    const QRect room = style()->subElementRect(QStyle::SE_HeaderLabel, option, this);
    option->text = GridText::FitLines(option->text, option->fontMetrics, room.size(), cut);
    option->textElideMode = Qt::ElideNone;
}

QString GridHeaderView::shownText(int logicalIndex, bool* cut) const
{
    if (cut)
        *cut = false;
    // An index out of range, such as the -1 logicalIndexAt gives past the last section, yields
    // empty text with cut false.
    if (!model() || logicalIndex < 0 || logicalIndex >= count())
        return {};
    QStyleOptionHeaderV2 option;
    sectionOption(&option, sectionRect(logicalIndex), logicalIndex, cut);
    return option.text;
}

void GridHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeaderV2 option;
    sectionOption(&option, rect, logicalIndex, nullptr);
    painter->save();
    const QVariant font = model()->headerData(logicalIndex, orientation(), Qt::FontRole);
    if (font.canConvert<QFont>())
        painter->setFont(font.value<QFont>());
    // Patterned backgrounds start at each section's corner; save and restore keep this and the
    // font from reaching the next section.
    painter->setBrushOrigin(rect.topLeft());
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    if (m_lineColor.isValid()) {
        painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), m_lineColor);
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), m_lineColor);
    }
    painter->restore();
}

bool GridHeaderView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !model())
        return QHeaderView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const int logical = logicalIndexAt(help->pos());
    bool cut = false;
    shownText(logical, &cut);
    // An uncut title leaves the model's own tooltip, if any, to the base class; otherwise any open
    // tooltip is hidden and the event is consumed.
    if (!cut) {
        if (model()->headerData(logical, orientation(), Qt::ToolTipRole).isValid())
            return QHeaderView::viewportEvent(event);
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // The tooltip closes once the mouse leaves the section's rectangle.
    const QString title = model()->headerData(logical, orientation()).toString();
    QToolTip::showText(help->globalPos(), GridText::ToolTip(title), viewport(),
                       sectionRect(logical));
    return true;
}
