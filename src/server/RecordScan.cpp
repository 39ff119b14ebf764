#include "RecordScan.h"

namespace RecordScan {

namespace {

// Position of the next "<br>" at or after from, or -1. Looks for '<' with
// Qt's vectorised character search and checks the three characters after it,
// which keeps the scan close to a plain memory search: in a real answer
// almost every '<' starts a separator.
qsizetype FindSeparator(QStringView text, qsizetype from)
{
    const qsizetype size = text.size();
    const char16_t* data = text.utf16();
    while (from + 4 <= size) {
        const qsizetype lt = text.indexOf(QLatin1Char('<'), from);
        if (lt < 0 || lt + 4 > size)
            return -1;
        if (data[lt + 1] == u'b' && data[lt + 2] == u'r' && data[lt + 3] == u'>')
            return lt;
        from = lt + 1;
    }
    return -1;
}

} // namespace

qsizetype Scan(QStringView result, const std::function<void(QStringView record)>& onRecord,
               const std::function<void()>& onRejectedLogin)
{
    qsizetype count = 0;
    qsizetype start = 0;
    // The whole answer is walked by position: nothing of the remaining text
    // is copied or capped, so a long answer loses no record.
    for (;;) {
        const qsizetype separator = FindSeparator(result, start);
        if (separator < 0)
            break;
        const QStringView record = result.mid(start, separator - start);
        if (HasTag(record, QLatin1String("ERRUTE")) && onRejectedLogin)
            onRejectedLogin();
        if (onRecord)
            onRecord(record);
        ++count;
        if (HasTag(record, QLatin1String("EOF")))
            break;
        start = separator + 4;
    }
    return count;
}

Fields SplitFields(QStringView record)
{
    Fields fields;
    const char16_t* data = record.utf16();
    const qsizetype size = record.size();
    qsizetype begin = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] == u';') {
            fields.append(record.mid(begin, i - begin));
            begin = i + 1;
        }
    }
    fields.append(record.mid(begin));
    return fields;
}

bool HasTag(QStringView record, QLatin1String tag)
{
    return record.startsWith(tag, Qt::CaseSensitive);
}

} // namespace RecordScan
