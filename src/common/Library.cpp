#include "Library.h"

#include <QLocale>

#include <algorithm>

namespace Library {

QString AppTitle()
{
    return QStringLiteral("Brenvale ");
}

QString SaveFailureText(const QString& fileName, const QString& reason)
{
    // Lines end in a carriage return, as in the confirmation of a save.
    QString text = QStringLiteral("Il file non \u00e8 stato salvato:") + u'\r' + fileName;
    if (!reason.isEmpty())
        text += u'\r' + QStringLiteral("Motivo: ") + reason;
    return text;
}

// Both date routines cut by position only and never fail: a piece that
// starts past the end is empty, one that runs past it is clipped, and the
// day is always the last two characters of the whole text.
namespace {

// Day, "-", month from monthAt, "-", year, each piece cut by position only
// (a short text gives short or empty pieces). One allocation: a pedigree
// converts a thousand dates, a ranking of bulls thirty thousand.
QString DayMonthYear(QStringView date, qsizetype monthAt)
{
    if (date.isEmpty())
        return QString();
    const QStringView day = date.right(2);
    const QStringView month = date.mid(monthAt, 2);
    const QStringView year = date.left(4);
    QString shown(day.size() + month.size() + year.size() + 2, Qt::Uninitialized);
    QChar* out = shown.data();
    const auto put = [&out](QStringView piece) {
        out = std::copy(piece.begin(), piece.end(), out);
    };
    put(day);
    *out++ = QLatin1Char('-');
    put(month);
    *out++ = QLatin1Char('-');
    put(year);
    return shown;
}

} // namespace

QString FormatDateYmd(const QString& date)
{
    return DayMonthYear(date, 4);
}

QString FormatDateIso(const QString& date)
{
    return DayMonthYear(date, 5);
}

QString GenerationOf(qint16 position)
{
    for (int n = 10; n >= 1; --n) {
        if ((1 << n) <= position)
            return QString::number(n);
    }
    return QString();
}

QChar LocaleDecimalSeparator()
{
    const QString text = QLocale().toString(1.1);
    return text.size() >= 2 ? text.at(1) : QLatin1Char('.');
}

namespace {

void RemoveSelection(TextFieldState& field)
{
    if (field.selectionLength <= 0)
        return;
    const int start = qBound(0, field.selectionStart, int(field.text.size()));
    field.text.remove(start, field.selectionLength);
    field.caret = start;
    field.selectionStart = start;
    field.selectionLength = 0;
}

QString SelectedText(const TextFieldState& field)
{
    if (field.selectionLength <= 0)
        return QString();
    return field.text.mid(field.selectionStart, field.selectionLength);
}

// The typed character replaces the selection, or goes in at the caret, as a
// text box would do it; a full field takes nothing more.
void ReplaceSelection(TextFieldState& field, QChar ch)
{
    const int kept = int(field.text.size()) - qMax(0, field.selectionLength);
    if (kept + 1 > field.maxLength)
        return;
    RemoveSelection(field);
    const int at = qBound(0, field.caret, int(field.text.size()));
    field.text.insert(at, ch);
    field.caret = at + 1;
}

} // namespace

void FilterKeyPress(TextFieldState& field, char16_t key, bool numeric, bool minusAllowed,
                    const QString& allowed, QChar decimalSeparator)
{
    field.caret = qBound(0, field.caret, int(field.text.size()));

    if (key == 8) {
        RemoveSelection(field);
        const int p = field.caret;
        if (p == 0)
            return;
        field.text.remove(p - 1, 1);
        field.caret = p - 1;
        return;
    }

    QChar ch(key);
    if (!numeric) {
        if (allowed.contains(ch))
            ReplaceSelection(field, ch);
        return;
    }

    QString accepted = QStringLiteral("0123456789") + decimalSeparator;
    if (minusAllowed)
        accepted += QLatin1Char('-');
    if (ch == QLatin1Char('.') || ch == QLatin1Char(','))
        ch = decimalSeparator;
    if (!accepted.contains(ch))
        return;
    const QString selected = SelectedText(field);
    if (ch == decimalSeparator && field.text.contains(decimalSeparator) &&
        !selected.contains(decimalSeparator))
        return;
    if (ch == QLatin1Char('-')) {
        if (field.caret != 0)
            return;
        if (field.text.contains(QLatin1Char('-')) && !selected.contains(QLatin1Char('-')))
            return;
    }
    // At most one character after the separator, wherever the caret is.
    const qsizetype separatorAt = field.text.indexOf(decimalSeparator);
    if (separatorAt >= 0 && field.text.size() - (separatorAt + 1) > 1)
        return;

    ReplaceSelection(field, ch);
    field.caret = int(field.text.size());
}

} // namespace Library
