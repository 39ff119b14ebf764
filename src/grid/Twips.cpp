#include "Twips.h"

#include <QWidget>

namespace Twips {

namespace {

int Convert(int twips, int dpi)
{
    return qRound(twips * qreal(dpi) / 1440.0);
}

} // namespace

int ToPixelsX(int twips, const QWidget& widget)
{
    return Convert(twips, widget.logicalDpiX());
}

int ToPixelsY(int twips, const QWidget& widget)
{
    return Convert(twips, widget.logicalDpiY());
}

QRect ToPixels(int left, int top, int width, int height, const QWidget& widget)
{
    // Convert the edges, not the sizes, so neighbouring controls that touch
    // in twips still touch in pixels.
    const int x1 = ToPixelsX(left, widget);
    const int y1 = ToPixelsY(top, widget);
    return QRect(x1, y1, ToPixelsX(left + width, widget) - x1,
                 ToPixelsY(top + height, widget) - y1);
}

} // namespace Twips
