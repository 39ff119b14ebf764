#pragma once

#include <QApplication>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

// Tooltips as a member meets them: the pointer rests on a widget, and the
// tooltip's text is read as it appears on screen.
namespace ToolTipProbe {

// A hidden tooltip lingers a moment before it goes; the next look must not
// see it.
inline void Drop()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel"))
            delete widget;
    }
}

// The tooltip on screen as plain text (markup rendered, as the member reads
// it), or a null string when none is shown.
inline QString Shown()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible()) {
            QTextDocument shown;
            shown.setHtml(QToolTip::text());
            return shown.toPlainText();
        }
    }
    return QString();
}

// Asks the widget for its tooltip at pos, as the pointer resting there does,
// and returns what shows.
inline QString RestPointer(QWidget* widget, const QPoint& pos)
{
    Drop();
    QHelpEvent help(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &help);
    const QString shown = Shown();
    Drop();
    return shown;
}

} // namespace ToolTipProbe
