#pragma once

#include <QString>

class QFontMetrics;
class QSize;

// How a grid fits a text into the room of a cell or a title, and how it
// shows the whole text when it did not fit.
namespace GridText {

// Breaks text into lines at its line breaks and, where a line is wider than
// room, at its blanks; keeps as many lines as room's height holds (at least
// one) and ends a line that is still too wide, or the last line kept when
// more follow, with "…". Returns the lines joined by "\n"; cut tells whether
// any part of the text went.
QString FitLines(const QString& text, const QFontMetrics& metrics, const QSize& room,
                 bool* cut = nullptr);

// A tooltip that shows text as it stands: texts come from the server and
// must never be read as markup.
QString ToolTip(const QString& text);

} // namespace GridText
