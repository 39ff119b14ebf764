#include "LoginFrameStyle.h"

#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

// A proxy takes ownership of its base: it gets its own instance of the
// application's style.
LoginFrameStyle::LoginFrameStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
}

int LoginFrameStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                               QStyleHintReturn* returnData) const
{
    if (hint == SH_LineEdit_PasswordCharacter)
        return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void LoginFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const
{
    if (element != PE_FrameGroupBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // As the style's own frame looks: a light outline with rounded corners
    // around a faintly darker inside, starting a little below the top when
    // the frame has no title.
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    const int top =
        box && box->title().isEmpty() && !box->isCheckable() ? 3 : option->fontMetrics.height() + 3;
    const QRectF frame = QRectF(option->rect.adjusted(0, top, 0, 0)).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor window = option->palette.color(QPalette::Window);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(window.darker(111));
    painter->setBrush(window.darker(101));
    painter->drawRoundedRect(frame, 2, 2);
    painter->restore();
}
