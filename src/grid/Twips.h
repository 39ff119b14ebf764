#pragma once

#include <QRect>

class QWidget;

// Positions and sizes of the window's design, grid column widths and title
// row heights are in twips (1440 to the inch); they become pixels by the
// logical DPI of the screen the widget is on. The one place that converts.
namespace Twips {

int ToPixelsX(int twips, const QWidget& widget);
int ToPixelsY(int twips, const QWidget& widget);
QRect ToPixels(int left, int top, int width, int height, const QWidget& widget);

} // namespace Twips
