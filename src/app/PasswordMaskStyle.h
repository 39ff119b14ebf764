#pragma once

#include <QProxyStyle>

// The application's style, except that a password box masks each character
// with "*", as the login frame's design asks.
class PasswordMaskStyle final : public QProxyStyle
{
    Q_OBJECT
public:
    PasswordMaskStyle();

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
