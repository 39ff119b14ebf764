#include "RecordScan.h"

#include <cstring>

namespace RecordScan {

namespace {

// Position of the next "<br>" at or after from, or -1. The search runs
// memchr over the UTF-16 bytes for the byte of '<' and then checks the whole
// character and the three after it: the scan stays as fast as a plain memory
// search, since in a real answer almost every '<' starts a separator. A hit
// on a byte that belongs to another character (one whose other byte is 0x3C)
// fails the character test and the search goes on.
qsizetype FindSeparator(QStringView text, qsizetype from)
{
    const qsizetype size = text.size();
    const char16_t* data = text.utf16();
    const char* bytes = reinterpret_cast<const char*>(data);
    const char* end = bytes + size * 2;
    const char* at = bytes + from * 2;
    while (at < end) {
        at = static_cast<const char*>(std::memchr(at, '<', size_t(end - at)));
        if (!at)
            return -1;
        const qsizetype i = (at - bytes) / 2;
        if (data[i] == u'<' && i + 4 <= size && data[i + 1] == u'b' && data[i + 2] == u'r' &&
            data[i + 3] == u'>')
            return i;
        ++at;
    }
    return -1;
}

bool StartsWith(QStringView record, const char16_t* tag, qsizetype length)
{
    if (record.size() < length)
        return false;
    const char16_t* data = record.utf16();
    for (qsizetype i = 0; i < length; ++i) {
        if (data[i] != tag[i])
            return false;
    }
    return true;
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
        if (onRejectedLogin && StartsWith(record, u"ERRUTE", 6))
            onRejectedLogin();
        if (onRecord)
            onRecord(record);
        ++count;
        if (StartsWith(record, u"EOF", 3))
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
            fields.append(QStringView(data + begin, i - begin));
            begin = i + 1;
        }
    }
    fields.append(QStringView(data + begin, size - begin));
    return fields;
}

bool HasTag(QStringView record, QLatin1String tag)
{
    // Called for every record by every tag test of a handler: a plain
    // comparison of the first characters, without Qt's general machinery.
    const qsizetype length = tag.size();
    if (record.size() < length)
        return false;
    const char16_t* data = record.utf16();
    const char* latin = tag.data();
    for (qsizetype i = 0; i < length; ++i) {
        if (data[i] != char16_t(static_cast<unsigned char>(latin[i])))
            return false;
    }
    return true;
}

} // namespace RecordScan
