// The answer's way from bytes to fields: charset decoding, the cut of the
// result element, the record scan and the field split.
//
// Input: the Content-Type header value up to the first line feed, then the
// body. An input without a line feed is a body without a Content-Type.

#include "FuzzCheck.h"
#include "server/RecordScan.h"
#include "server/SoapTransport.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

const QString Separator = QStringLiteral("<br>");

bool StartsWith(QStringView text, QLatin1String tag)
{
    return text.size() >= tag.size() && text.left(tag.size()) == tag;
}

void CheckCut(const QString& text, const QString& result)
{
    if (result == text)
        return;
    if (result.startsWith(QLatin1String("Error: ")))
        return;
    // Otherwise the result is the text between the first "Result>" and the
    // first "</" of the answer.
    const qsizetype open = text.indexOf(QLatin1String("Result>"));
    const qsizetype close = text.indexOf(QLatin1String("</"));
    FUZZ_CHECK(open >= 0 && close >= open + 7);
    FUZZ_CHECK(result == QStringView(text).mid(open + 7, close - open - 7));
    FUZZ_CHECK(!result.contains(QLatin1String("</")));
}

void CheckScan(const QString& result)
{
    qsizetype expectedStart = 0;
    qsizetype records = 0;
    qsizetype rejected = 0;
    qsizetype rejectedSeen = 0;
    bool ended = false;
    const qsizetype count = RecordScan::Scan(
        result,
        [&](QStringView record) {
            FUZZ_CHECK(!ended);
            // Each record is a view into the result, right after the
            // previous separator, and is followed by a separator itself.
            FUZZ_CHECK(record.data() == result.constData() + expectedStart);
            const qsizetype end = expectedStart + record.size();
            FUZZ_CHECK(QStringView(result).mid(end, 4) == Separator);
            FUZZ_CHECK(!record.contains(Separator));
            expectedStart = end + 4;
            ++records;
            if (StartsWith(record, QLatin1String("ERRUTE")))
                ++rejected;
            FUZZ_CHECK(rejected == rejectedSeen);
            if (StartsWith(record, QLatin1String("EOF")))
                ended = true;

            // The fields put back together with ";" are the record again.
            const RecordScan::Fields fields = RecordScan::SplitFields(record);
            FUZZ_CHECK(fields.size() == record.count(u';') + 1);
            qsizetype at = 0;
            for (qsizetype i = 0; i < fields.size(); ++i) {
                FUZZ_CHECK(fields[i].utf16() == record.utf16() + at);
                FUZZ_CHECK(!fields[i].contains(u';'));
                at += fields[i].size() + 1;
            }
            FUZZ_CHECK(at == record.size() + 1);
            for (const char* tag : {"PAR", "LG10", "IGLO", "LNPU", "UTE", "DTX", "SOG", "EOF"}) {
                const QLatin1String latin(tag);
                FUZZ_CHECK(RecordScan::HasTag(record, latin) == StartsWith(record, latin));
            }
        },
        [&] { ++rejectedSeen; });
    FUZZ_CHECK(count == records);
    // Without "EOF" the scan stops only where no separator is left.
    if (!ended)
        FUZZ_CHECK(QStringView(result).mid(expectedStart).indexOf(Separator) < 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype lineEnd = input.indexOf('\n');
    const QByteArray contentType = lineEnd < 0 ? QByteArray() : input.left(lineEnd);
    const QByteArray body = lineEnd < 0 ? input : input.mid(lineEnd + 1);

    const QString text = SoapTransport::DecodeBody(body, contentType);
    // Nothing is lost or invented by the decoding of a body that is plain
    // ASCII, whatever the charset claims (UTF-16 aside).
    if (!contentType.toLower().contains("utf-16")) {
        bool ascii = true;
        for (const char c : body)
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (ascii)
            FUZZ_CHECK(text == QLatin1String(body));
    }

    const QString result = SoapTransport::CutResult(text);
    CheckCut(text, result);
    CheckScan(result);
    return 0;
}
