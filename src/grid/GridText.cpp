/*
 * Fits text into a rectangle: splits it at newlines, wraps each paragraph greedily at blanks,
 * keeps as many lines as the height holds and elides any line still too wide. ToolTip turns plain
 * text into rich text for Qt's tooltip.
 */
#include "GridText.h"

#include <QFontMetrics>
#include <QSize>
#include <QStringList>
#include <QTextDocument>

namespace GridText {

namespace {

// Greedy breaking at blanks; a word wider than the room stays on a line of
// its own.
QStringList BreakAtBlanks(const QString& paragraph, const QFontMetrics& metrics, int width)
{
    // A paragraph that already fits, an empty one included, comes back unsplit.
    if (metrics.horizontalAdvance(paragraph) <= width)
        return {paragraph};
    QStringList lines;
    QString line;
    for (const QString& word : paragraph.split(QLatin1Char(' '))) {
        if (line.isEmpty()) {
            line = word;
            continue;
        }
        const QString longer = line + QLatin1Char(' ') + word;
        if (metrics.horizontalAdvance(longer) <= width) {
            line = longer;
        } else {
            lines << line;
            line = word;
        }
    }
    lines << line;
    return lines;
}

} // namespace

QString FitLines(const QString& text, const QFontMetrics& metrics, const QSize& room, bool* cut)
{
    bool lost = false;
    const int width = std::max(room.width(), 0);
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n')))
        lines << BreakAtBlanks(paragraph, metrics, width);

    // Lines the height holds, at least one: a 40-pixel room with 15-pixel lines holds 2.
    const int fit = std::max(1, room.height() / std::max(metrics.height(), 1));
    if (lines.size() > fit) {
        // The last line kept carries what follows, so that its "…" says so.
        QString last = lines.mid(fit - 1).join(QLatin1Char(' '));
        lines.erase(lines.begin() + (fit - 1), lines.end());
        lines << last + QChar(0x2026);
        lost = true;
    }
    for (QString& line : lines) {
        if (metrics.horizontalAdvance(line) <= width)
            continue;
        // A trailing ellipsis from truncation is removed before elidedText adds its own, so a line
        // never ends in two.
        line = metrics.elidedText(line.endsWith(QChar(0x2026)) ? line.chopped(1) : line,
                                  Qt::ElideRight, width);
        lost = true;
    }
    if (cut)
        *cut = lost;
    return lines.join(QLatin1Char('\n'));
}

QString ToolTip(const QString& text)
{
    // WhiteSpaceNoWrap keeps each line as given, with markup characters escaped.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap);
}

} // namespace GridText
