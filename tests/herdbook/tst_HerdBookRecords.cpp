// The two texts the server reads and writes without a general parser: the
// access code in the request envelope, and the fields of the answer.

#include "RecordBuilder.h"
#include "SoapEnvelope.h"

#include <QtTest>

#include <string>

using namespace herdbook;

// Table-driven checks of two text routines that work without a general XML parser.
// SoapEnvelope::carriesAccessCode must accept a body only when the first element named exactly
// AccessID holds the code as its whole text. RecordBuilder::field must turn any value into a
// single record field. Each _data slot fills a row table, and its paired slot fetches one row and
// compares a single call with the expected value. writesRecords builds a record text and checks
// that the response envelope carries it unchanged.
class HerdBookRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void findsTheAccessCode_data();
    void findsTheAccessCode();
    void makesFieldsSafe_data();
    void makesFieldsSafe();
    void writesRecords();
};

void HerdBookRecordsTest::findsTheAccessCode_data()
{
    QTest::addColumn<std::string>("body");
    QTest::addColumn<bool>("accepted");

    const auto row = [](const char* name, const std::string& body, bool accepted) {
        QTest::newRow(name) << body << accepted;
    };
    row("as the client sends it", "<a><AccessID xmlns=\"\">QMxvRt$72</AccessID></a>", true);
    row("no attributes", "<AccessID>QMxvRt$72</AccessID>", true);
    row("line break in the start tag", "<AccessID\r\n xmlns=\"\">QMxvRt$72</AccessID>", true);
    row("blank before the end of the end tag", "<AccessID>QMxvRt$72</AccessID >", true);
    row("'>' inside a quoted attribute", "<AccessID note='a>b'>QMxvRt$72</AccessID>", true);
    // A longer name that begins with AccessID is not the element; the search must go on to the
    // real one after it.
    row("longer name first, then the element",
        "<AccessIDX>nope</AccessIDX><AccessID>QMxvRt$72</AccessID>", true);
    // Only the first AccessID element counts: a right code in a later element does not save a
    // wrong first one.
    row("first element holds another code",
        "<AccessID>wrong</AccessID><AccessID>QMxvRt$72</AccessID>", false);
    row("code followed by more text", "<AccessID>QMxvRt$72x</AccessID>", false);
    row("child element inside", "<AccessID><b>QMxvRt$72</b></AccessID>", false);
    row("end tag of another element", "<AccessID>QMxvRt$72</AccessIDs>", false);
    // An empty-element tag closes at once with no text, so the code that follows lies outside any
    // AccessID element.
    row("empty-element tag", "<AccessID/>QMxvRt$72</AccessID>", false);
    // Cut-off and unclosed inputs must be refused rather than read past their end.
    row("start tag cut off", "<AccessID xmlns=\"", false);
    row("name cut off", "<AccessID", false);
    row("no end tag", "<AccessID>QMxvRt$72", false);
    row("quote never closed", "<AccessID a=\">QMxvRt$72</AccessID>", false);
}

void HerdBookRecordsTest::findsTheAccessCode()
{
    QFETCH(std::string, body);
    QFETCH(bool, accepted);
    QCOMPARE(SoapEnvelope::carriesAccessCode(body), accepted);
}

void HerdBookRecordsTest::makesFieldsSafe_data()
{
    QTest::addColumn<std::string>("value");
    QTest::addColumn<std::string>("field");

    const auto row = [](const char* name, const std::string& value, const std::string& field) {
        QTest::newRow(name) << value << field;
    };
    row("plain text", "Valfiorita Stella", "Valfiorita Stella");
    // The rows show each rewrite: ';' becomes ',', '<' and '>' become '(' and ')', '&' becomes
    // 'e', each control byte and NUL becomes a blank, and each byte outside a valid UTF-8 sequence
    // becomes '?'.
    row("field separator", "a;b", "a,b");
    row("record separator", "a<br>b", "a(br)b");
    row("end tag", "a</x>b", "a(/x)b");
    row("character reference", "a&amp;b", "aeamp,b");
    row("CDATA end", "a]]>b", "a]])b");
    row("control characters", "a\tb\r\nc\x7f", "a b  c ");
    row("NUL", std::string("a\0b", 3), "a b");
    row("accented letters", "Città Müller", "Città Müller");
    row("four-byte character", "\xF0\x9F\x90\x84", "\xF0\x9F\x90\x84");
    row("stray continuation byte", "a\x80z", "a?z");
    row("Latin-1 byte", "caff\xe8", "caff?");
    // An overlong form is refused byte by byte: two bytes in, two '?' out.
    row("overlong slash", "\xC0\xAF", "??");
    row("surrogate", "\xED\xA0\x80", "???");
    row("sequence cut short at the end", "a\xE2\x82", "a??");
    row("beyond U+10FFFF", "\xF4\x90\x80\x80", "????");
    // This code point is well-formed UTF-8 yet is still replaced, one '?' for each of its three
    // bytes.
    row("U+FFFF", "\xEF\xBF\xBF", "???");
}

void HerdBookRecordsTest::makesFieldsSafe()
{
    QFETCH(std::string, value);
    QFETCH(std::string, field);
    QCOMPARE(RecordBuilder::field(value), field);
}

void HerdBookRecordsTest::writesRecords()
{
    RecordBuilder records;
    records.add("ERRUTE", {});
    // An empty field list gives the bare name, an empty string gives an empty field between two
    // ';', and "a;b" is made safe on the way in.
    records.add("PAR", {"1", "", "a;b"});
    records.addEnd();
    QCOMPARE(records.text(), std::string("ERRUTE<br>PAR;1;;a,b<br>EOF<br>"));

    const std::string response = SoapEnvelope::response(records.text());
    // close is the first "</" anywhere in the response, so the test expects no end tag before the
    // result's own; +7 skips "Result>".
    const auto open = response.find("Result>");
    const auto close = response.find("</");
    QVERIFY(open != std::string::npos);
    QCOMPARE(response.substr(open + 7, close - open - 7), records.text());
}

QTEST_GUILESS_MAIN(HerdBookRecordsTest)
#include "tst_HerdBookRecords.moc"
