/*
 * A QLabel that paints its text cut with an ellipsis when the text is wider than the room inside
 * the contents rectangle and margins. In that case only, it shows the whole text as its tooltip.
 * Both painting and the tooltip decide through isElided, which measures the text's width against
 * textRoom.
 */
#include "ElidingLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

QRect ElidingLabel::textRoom() const
{
    const int m = margin();
    return contentsRect().adjusted(m, m, -m, -m);
}

bool ElidingLabel::isElided() const
{
    return fontMetrics().horizontalAdvance(text()) > textRoom().width();
}

void ElidingLabel::paintEvent(QPaintEvent* event)
{
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect room = textRoom();
    // The style draws the cut text, with the label's alignment mirrored for right-to-left layouts,
    // as QLabel would draw the whole text.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shown, foregroundRole());
}

bool ElidingLabel::event(QEvent* event)
{
    // A tooltip set explicitly on the label takes over, and all other events go to QLabel
    // unchanged.
    if (event->type() != QEvent::ToolTip || !toolTip().isEmpty())
        return QLabel::event(event);
    if (!isElided()) {
        QToolTip::hideText();
        // When the text fits, there is no tooltip: any tooltip already shown is hidden and the
        // event is ignored.
        event->ignore();
        return true;
    }
    // The text may come from the server: shown as it stands, never as markup.
    const auto* help = static_cast<QHelpEvent*>(event);
    QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(text(), Qt::WhiteSpaceNoWrap),
                       this, rect());
    return true;
}
