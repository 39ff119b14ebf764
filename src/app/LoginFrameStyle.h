#pragma once

#include <QProxyStyle>

// The application's style for the login frame and its controls, with two
// differences the design asks for or the memory budget does:
//   - a password box masks each character with "*";
//   - the frame is drawn as a plain rounded outline. The style would draw
//     it from an image file, and reading that file loads every image
//     format plugin to find out what kind of file it is.
class LoginFrameStyle final : public QProxyStyle
{
    Q_OBJECT
public:
    LoginFrameStyle();

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};
