#include "PasswordMaskStyle.h"

#include <QApplication>
#include <QStyleFactory>

// A proxy takes ownership of its base: it gets its own instance of the
// application's style.
PasswordMaskStyle::PasswordMaskStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
}

int PasswordMaskStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                 QStyleHintReturn* returnData) const
{
    if (hint == SH_LineEdit_PasswordCharacter)
        return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
