#include "OwnedQuery.h"

#include "GridUpdatePause.h"
#include "Library.h"
#include "TextGrid.h"
#include "server/RecordScan.h"

#include <QDate>

#include <algorithm>

namespace OwnedQuery {

namespace {

constexpr int OwnedFieldCount = 14; // fields 1..14 go to columns 0..13
constexpr int BreedField = 3;
constexpr int BirthDateField = 4;

// Reads exactly `count` ASCII digits starting at `pos`; -1 when any is not a
// digit or the text is too short.
int digitsAt(QStringView text, qsizetype pos, qsizetype count)
{
    if (pos < 0 || pos + count > text.size())
        return -1;
    int value = 0;
    for (qsizetype i = pos; i < pos + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

bool isDateSeparator(QChar c)
{
    return c == u'-' || c == u'/' || c == u'.';
}

// Reads one or two digits at `pos` and moves `pos` past them; -1 otherwise.
int shortNumberAt(QStringView text, qsizetype& pos)
{
    qsizetype end = pos;
    while (end < text.size() && end - pos < 3 && text[end] >= u'0' && text[end] <= u'9')
        ++end;
    const qsizetype length = end - pos;
    if (length < 1 || length > 2)
        return -1;
    const int value = digitsAt(text, pos, length);
    pos = end;
    return value;
}

// The date in the text when it is one of: yyyymmdd, yyyy-mm-dd (also with "/"
// or "."), dd-mm-yyyy, dd/mm/yyyy, dd.mm.yyyy (day and month may have one
// digit). Day before month, as the association writes dates. Only dates that
// exist count.
QDate recogniseDate(QStringView text)
{
    const qsizetype size = text.size();
    if (size < 8 || size > 10)
        return {};
    if (size == 8 && digitsAt(text, 0, 8) >= 0) {
        const int y = digitsAt(text, 0, 4), m = digitsAt(text, 4, 2), d = digitsAt(text, 6, 2);
        return QDate::isValid(y, m, d) ? QDate(y, m, d) : QDate();
    }

    if (isDateSeparator(text[4]) && digitsAt(text, 0, 4) >= 0) { // year first
        const int y = digitsAt(text, 0, 4);
        const QChar separator = text[4];
        qsizetype pos = 5;
        const int m = shortNumberAt(text, pos);
        if (m < 0 || pos >= size || text[pos] != separator)
            return {};
        ++pos;
        const int d = shortNumberAt(text, pos);
        if (d < 0 || pos != size)
            return {};
        return QDate::isValid(y, m, d) ? QDate(y, m, d) : QDate();
    }

    // day first: d[d] sep m[m] sep yyyy
    qsizetype pos = 0;
    const int d = shortNumberAt(text, pos);
    if (d < 0 || pos >= size || !isDateSeparator(text[pos]))
        return {};
    const QChar separator = text[pos++];
    const int m = shortNumberAt(text, pos);
    if (m < 0 || pos >= size || text[pos] != separator)
        return {};
    ++pos;
    if (size - pos != 4)
        return {};
    const int y = digitsAt(text, pos, 4);
    if (y < 0)
        return {};
    return QDate::isValid(y, m, d) ? QDate(y, m, d) : QDate();
}

// A birth date is shown for every owned animal, ten thousand of them for a
// large herd: its digits are written directly, several times faster than
// QDate::toString with a format, which reads the format anew every time.
void appendPadded(QString& out, int value, int width)
{
    QChar digits[4];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
    out.append(digits, width);
}

std::optional<QString> field(const RecordScan::Fields& fields, int index)
{
    if (index < fields.size())
        return fields[index].toString();
    return std::nullopt;
}

} // namespace

qsizetype ApplyAnswer(QStringView answer, TextGrid& owned, OwnedAnswerSink& sink)
{
    // Not a 16-bit number: a member with more than 32,767 animals gets every
    // one of them.
    qsizetype count = 0;
    QString updateNote;
    // The grid stays quiet while rows pour in, and repaints before anything
    // that shows the user something (a warning box waits for them).
    GridUpdatePause bulk(owned, GridUpdatePause::Later);

    const auto onRecord = [&](QStringView record) {
        // "ERRUTE" is answered by the scan itself (onRejectedLogin below).
        if (RecordScan::HasTag(record, QLatin1String("UTE"))) {
            const RecordScan::Fields fields = RecordScan::SplitFields(record);
            bulk.resume();
            sink.memberAccepted(field(fields, 1));
        }
        if (RecordScan::HasTag(record, QLatin1String("DTX"))) {
            const RecordScan::Fields fields = RecordScan::SplitFields(record);
            const QString date = Library::FormatDateIso(field(fields, 1).value_or(QString()));
            updateNote = QStringLiteral("(aggiornamento al:") + date + u')';
            bulk.resume();
            sink.dataDate(QStringLiteral("Dati aggiornati al:") + date);
        }
        if (RecordScan::HasTag(record, QLatin1String("SOG"))) {
            bulk.suspend();
            ++count;
            // The new row is row n (the count) when the caller has emptied the
            // grid; taking the appended row keeps each animal's fields in its
            // own row even if it has not.
            owned.appendRow(QStringLiteral("1"));
            const int row = owned.rowCount() - 1;
            const RecordScan::Fields fields = RecordScan::SplitFields(record);
            const int last = std::min<int>(OwnedFieldCount, static_cast<int>(fields.size()) - 1);
            for (int j = 1; j <= last; ++j) {
                QString value = fields[j].toString();
                if (j == BreedField)
                    value = BreedCode(value);
                else if (j == BirthDateField)
                    value = FormatBirthDate(value);
                owned.setText(row, j - 1, value);
            }
        }
    };

    RecordScan::Scan(answer, onRecord, [&] {
        bulk.resume();
        sink.rejectedLogin();
    });

    owned.setText(0, 0, QStringLiteral("Matricola") + u'\r' + updateNote);
    bulk.resume();
    return count;
}

QString FormatBirthDate(const QString& text)
{
    const QDate date = recogniseDate(QStringView(text).trimmed());
    if (!date.isValid())
        return text;
    QString out;
    out.reserve(10);
    appendPadded(out, date.day(), 2);
    out += u'-';
    appendPadded(out, date.month(), 2);
    out += u'-';
    appendPadded(out, date.year(), 4);
    return out;
}

QString BreedCode(const QString& field)
{
    if (field == QLatin1String("PR"))
        return QStringLiteral("03");
    if (field == QLatin1String("PN"))
        return QStringLiteral("18");
    if (field == QLatin1String("CA"))
        return QStringLiteral("61");
    return field;
}

Reply Run(const ServerQuery::Credentials& credentials, const ServerQuery::Channel& channel,
          TextGrid& owned, OwnedAnswerSink& sink)
{
    owned.setRowCount(1);
    const PostReply reply =
        ServerQuery::Send(channel, ServerQuery::OwnedScript,
                          QString::fromLatin1(ServerQuery::OwnedQueryCode), credentials);
    return {reply.outcome, ApplyAnswer(reply.text, owned, sink)};
}

} // namespace OwnedQuery
