#include "XlsWriter.h"

#include "GsfLibrary.h"
#include "TextGridStore.h"

#include <QDate>
#include <QHash>
#include <QtEndian>

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// Record identifiers of BIFF8.
enum : quint16
{
    kBof = 0x0809,
    kEof = 0x000A,
    kCodepage = 0x0042,
    kWindow1 = 0x003D,
    kFont = 0x0031,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kStyle = 0x0293,
    kBoundSheet = 0x0085,
    kSst = 0x00FC,
    kContinue = 0x003C,
    kExtSst = 0x00FF,
    kDimensions = 0x0200,
    kColInfo = 0x007D,
    kNumber = 0x0203,
    kRk = 0x027E,
    kMulRk = 0x00BD,
    kLabelSst = 0x00FD,
    kWindow2 = 0x023E,
};

constexpr int kMaxRecordData = 8224;
constexpr int kMaxSheetRows = 65536;
constexpr int kMaxSheetColumns = 256;
constexpr int kMaxCellText = 32767;
constexpr quint16 kDateFormat = 164; // first number free for a workbook's own formats

// Cell formats (XF indexes) after the 16 style formats and the default cell
// format 15; see writeFormats.
constexpr quint16 kXfPlain = 15;
constexpr quint16 kXfBold = 16;
constexpr quint16 kXfWrap = 17;
constexpr quint16 kXfDate = 19;

quint16 xfFor(bool bold, bool wrap, bool date)
{
    if (date)
        return kXfDate + (bold ? 1 : 0);
    return kXfPlain + (bold ? 1 : 0) + (wrap ? 2 : 0);
}

// Little-endian record writer over one growing buffer. A sheet is a hundred
// thousand small records, so the buffer grows in large steps and values are
// stored in place; finish() cuts it to what was written.
class BiffBuffer
{
public:
    explicit BiffBuffer(QByteArray& out, qsizetype expected = 4096) : m_out(out)
    {
        m_out.resize(std::max<qsizetype>(expected, 64));
    }

    void u8(quint8 v) { *grow(1) = char(v); }
    void u16(quint16 v) { qToLittleEndian(v, grow(2)); }
    void u32(quint32 v) { qToLittleEndian(v, grow(4)); }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        qToLittleEndian(bits, grow(8));
    }
    void latin1(const char* s)
    {
        const auto n = static_cast<qsizetype>(std::strlen(s));
        std::memcpy(grow(n), s, static_cast<size_t>(n));
    }
    // The characters of s, one byte each when compressed.
    void chars(QStringView s, bool compressed)
    {
        if (compressed) {
            char* p = grow(s.size());
            for (QChar c : s)
                *p++ = char(c.unicode());
        } else {
            char* p = grow(2 * s.size());
            for (QChar c : s) {
                qToLittleEndian(c.unicode(), p);
                p += 2;
            }
        }
    }

    // Starts a record; returns where its data begins, for end().
    int begin(quint16 id)
    {
        u16(id);
        u16(0);
        return size();
    }
    void end(int dataStart)
    {
        const auto length = static_cast<quint16>(m_size - dataStart);
        qToLittleEndian(length, m_out.data() + dataStart - 2);
    }
    int size() const { return static_cast<int>(m_size); }
    char* at(int offset) { return m_out.data() + offset; }
    void finish() { m_out.truncate(m_size); }

private:
    char* grow(qsizetype n)
    {
        if (m_size + n > m_out.size())
            m_out.resize(std::max(2 * m_out.size(), m_size + n));
        char* p = m_out.data() + m_size;
        m_size += n;
        return p;
    }

    QByteArray& m_out;
    qsizetype m_size = 0;
};

bool fitsLatin1(QStringView s)
{
    for (QChar c : s) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

// The shared string table: one SST record, CONTINUE records after it when it
// grows past a record's limit, and the EXTSST index that readers may use to
// find a string without walking the table.
class SharedStrings
{
public:
    quint32 indexOf(const QString& text)
    {
        ++m_references;
        // One look-up: a new entry starts at 0, so entries hold index + 1.
        quint32& slot = m_index[text];
        if (slot == 0) {
            m_strings.push_back(text);
            slot = static_cast<quint32>(m_strings.size());
        }
        return slot - 1;
    }
    void reserve(qsizetype expected)
    {
        m_index.reserve(expected);
        m_strings.reserve(static_cast<std::size_t>(expected));
    }

    void write(BiffBuffer& w) const
    {
        const int unique = static_cast<int>(m_strings.size());
        const int perBucket = std::max(8, (unique + 127) / 128);
        struct Bucket
        {
            quint32 streamPos;
            quint16 recordOffset;
        };
        std::vector<Bucket> buckets;

        int start = w.begin(kSst);
        w.u32(m_references);
        w.u32(static_cast<quint32>(unique));
        auto room = [&] { return kMaxRecordData - (w.size() - start); };
        auto nextRecord = [&] {
            w.end(start);
            start = w.begin(kContinue);
        };

        for (int i = 0; i < unique; ++i) {
            QStringView s = m_strings[i];
            const bool compressed = fitsLatin1(s); // one byte a character
            const int charSize = compressed ? 1 : 2;
            // The length and the option byte stay with the first character.
            if (room() < 3 + charSize)
                nextRecord();
            if (i % perBucket == 0)
                buckets.push_back(
                    {static_cast<quint32>(w.size()), static_cast<quint16>(w.size() - start + 4)});
            w.u16(static_cast<quint16>(s.size()));
            w.u8(compressed ? 0x00 : 0x01);
            while (!s.isEmpty()) {
                const int fit = std::min<qsizetype>(room() / charSize, s.size());
                w.chars(s.first(fit), compressed);
                s = s.sliced(fit);
                if (!s.isEmpty()) {
                    // A string that runs on into a CONTINUE record repeats
                    // its option byte there.
                    nextRecord();
                    w.u8(compressed ? 0x00 : 0x01);
                }
            }
        }
        w.end(start);

        start = w.begin(kExtSst);
        w.u16(static_cast<quint16>(perBucket));
        for (const Bucket& b : buckets) {
            w.u32(b.streamPos);
            w.u16(b.recordOffset);
            w.u16(0);
        }
        w.end(start);
    }

private:
    QHash<QString, quint32> m_index;
    std::vector<QString> m_strings;
    quint32 m_references = 0;
};

void writeBof(BiffBuffer& w, quint16 type)
{
    const int r = w.begin(kBof);
    w.u16(0x0600); // BIFF8
    w.u16(type);
    w.u16(0x0DBB); // build
    w.u16(0x07CC); // year
    w.u32(0);
    w.u32(0x00000006); // lowest version that may read the file
    w.end(r);
}

void writeEof(BiffBuffer& w)
{
    w.end(w.begin(kEof));
}

void writeFont(BiffBuffer& w, bool bold)
{
    const int r = w.begin(kFont);
    w.u16(200);                    // 10 points, in twentieths
    w.u16(bold ? 0x0001 : 0x0000); // older readers look for bold here, newer at the weight
    w.u16(0x7FFF);                 // automatic colour
    w.u16(bold ? 700 : 400);
    w.u16(0);
    w.u8(0);
    w.u8(0);
    w.u8(0);
    w.u8(0);
    w.u8(5);
    w.u8(0);
    w.latin1("Arial");
    w.end(r);
}

void writeXf(BiffBuffer& w, quint16 font, quint16 format, bool style, quint8 alignment, quint8 used)
{
    const int r = w.begin(kXf);
    w.u16(font);
    w.u16(format);
    w.u16(style ? 0xFFF5 : 0x0001); // style: parent none; cell: parent style 0, locked
    w.u8(alignment);
    w.u8(0);
    w.u8(0);
    w.u8(used);
    w.u32(0);
    w.u32(0);
    w.u16(0x20C0); // automatic pattern colours
    w.end(r);
}

// FONT records: four regular fonts (index 4 does not exist in BIFF), so the
// fifth record is font 5, the bold one.
void writeFormats(BiffBuffer& w)
{
    for (int i = 0; i < 4; ++i)
        writeFont(w, false);
    writeFont(w, true);
    constexpr quint16 kBoldFont = 5;

    int r = w.begin(kFormat);
    w.u16(kDateFormat);
    w.u16(10);
    w.u8(0);
    w.latin1("dd-mm-yyyy");
    w.end(r);

    constexpr quint8 kBottom = 0x20;
    constexpr quint8 kWrap = 0x08;
    constexpr quint8 kUsedFont = 0x08;
    constexpr quint8 kUsedNumber = 0x04;
    constexpr quint8 kUsedAlignment = 0x10;
    writeXf(w, 0, 0, true, kBottom, 0x00);
    for (int i = 1; i < 15; ++i)
        writeXf(w, i < 3 ? 1 : (i < 5 ? 2 : 0), 0, true, kBottom, 0xF4);
    writeXf(w, 0, 0, false, kBottom, 0x00);                                       // 15
    writeXf(w, kBoldFont, 0, false, kBottom, kUsedFont);                          // 16
    writeXf(w, 0, 0, false, kBottom | kWrap, kUsedAlignment);                     // 17
    writeXf(w, kBoldFont, 0, false, kBottom | kWrap, kUsedFont | kUsedAlignment); // 18
    writeXf(w, 0, kDateFormat, false, kBottom, kUsedNumber);                      // 19
    writeXf(w, kBoldFont, kDateFormat, false, kBottom, kUsedNumber | kUsedFont);  // 20

    r = w.begin(kStyle);
    w.u16(0x8000); // built-in style on XF 0
    w.u8(0);       // "Normal"
    w.u8(0xFF);
    w.end(r);
}

// Excel column widths are in 1/256 of the width of a digit of the default
// font (Arial 10: 7 pixels, plus 5 pixels of margin, at 96 dots per inch).
quint16 columnUnits(int twips)
{
    const double pixels = twips / 15.0;
    const double characters = std::max(0.0, (pixels - 5.0) / 7.0);
    return static_cast<quint16>(std::clamp(std::lround(characters * 256.0), 1L, 65535L));
}

// A number cell waiting to be written with its neighbours.
struct NumberCell
{
    int column;
    quint16 xf;
    double value;
};

// The compact form of a number: a whole number of 30 bits, tagged.
bool rkValue(double value, quint32* rk)
{
    constexpr double kLimit = 1 << 29;
    if (!(value >= -kLimit && value < kLimit) || value != std::trunc(value))
        return false;
    *rk = (static_cast<quint32>(static_cast<qint32>(value)) << 2) | 0x2;
    return true;
}

// Writes the waiting numbers of a row: a run of whole numbers in adjacent
// columns as one MULRK record, a single whole number as RK, any other
// number as NUMBER.
void writeNumbers(BiffBuffer& w, int row, std::vector<NumberCell>& cells)
{
    std::size_t i = 0;
    while (i < cells.size()) {
        quint32 rk = 0;
        std::size_t run = i;
        while (run < cells.size() && rkValue(cells[run].value, &rk) &&
               (run == i || cells[run].column == cells[run - 1].column + 1))
            ++run;
        if (run - i >= 2) {
            const int r = w.begin(kMulRk);
            w.u16(static_cast<quint16>(row));
            w.u16(static_cast<quint16>(cells[i].column));
            for (std::size_t k = i; k < run; ++k) {
                rkValue(cells[k].value, &rk);
                w.u16(cells[k].xf);
                w.u32(rk);
            }
            w.u16(static_cast<quint16>(cells[run - 1].column));
            w.end(r);
            i = run;
            continue;
        }
        const NumberCell& cell = cells[i];
        const bool compact = rkValue(cell.value, &rk);
        const int r = w.begin(compact ? kRk : kNumber);
        w.u16(static_cast<quint16>(row));
        w.u16(static_cast<quint16>(cell.column));
        w.u16(cell.xf);
        if (compact)
            w.u32(rk);
        else
            w.f64(cell.value);
        w.end(r);
        ++i;
    }
    cells.clear();
}

// Days since 1899-12-30. Spreadsheets count a 29 February 1900 that never
// was, so dates before March 1900 are one day closer to their epoch.
double dateSerial(const QDate& date)
{
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    qint64 days = date.toJulianDay() - epoch;
    if (date.year() == 1900 && date.month() < 3)
        --days;
    return static_cast<double>(days);
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// dd-mm-yyyy naming a real day that a spreadsheet can hold.
bool parseDate(const QString& text, double* value)
{
    if (text.size() != 10 || text[2] != QLatin1Char('-') || text[5] != QLatin1Char('-'))
        return false;
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9}) {
        if (!isDigit(text[i]))
            return false;
    }
    auto number = [&](int from, int length) {
        int n = 0;
        for (int i = from; i < from + length; ++i)
            n = n * 10 + text[i].digitValue();
        return n;
    };
    const int year = number(6, 4);
    const int month = number(3, 2);
    const int day = number(0, 2);
    if (year < 1900 || !QDate::isValid(year, month, day))
        return false;
    *value = dateSerial(QDate(year, month, day));
    return true;
}

// A plain decimal number whose value gives back the same text: an optional
// minus, no leading zero ("0" and "0.5" are fine), an optional fraction
// without trailing zeros, and at most 15 significant digits, so that the
// number cell shows exactly what the grid showed.
bool parseNumber(const QString& text, double* value)
{
    const qsizetype n = text.size();
    if (n == 0 || n > 64)
        return false;
    qsizetype i = 0;
    const bool negative = text[0] == QLatin1Char('-');
    if (negative)
        ++i;
    const qsizetype intStart = i;
    while (i < n && isDigit(text[i]))
        ++i;
    const qsizetype intDigits = i - intStart;
    if (intDigits == 0 || (intDigits > 1 && text[intStart] == QLatin1Char('0')))
        return false;
    qsizetype fracDigits = 0;
    if (i < n) {
        if (text[i] != QLatin1Char('.'))
            return false;
        ++i;
        const qsizetype fracStart = i;
        while (i < n && isDigit(text[i]))
            ++i;
        fracDigits = i - fracStart;
        if (i != n || fracDigits == 0 || text[n - 1] == QLatin1Char('0'))
            return false;
    }
    const bool zeroInteger = text[intStart] == QLatin1Char('0');
    if (zeroInteger && fracDigits == 0 && negative)
        return false; // "-0"
    qsizetype significant = zeroInteger ? 0 : intDigits;
    if (fracDigits > 0) {
        qsizetype f = intStart + intDigits + 1;
        if (zeroInteger) {
            while (f < n && text[f] == QLatin1Char('0'))
                ++f;
        }
        significant += n - f;
    }
    if (significant > 15)
        return false;

    char buffer[72];
    for (qsizetype k = 0; k < n; ++k)
        buffer[k] = char(text[k].unicode());
    double v = 0;
    const auto result = std::from_chars(buffer, buffer + n, v);
    if (result.ec != std::errc() || result.ptr != buffer + n)
        return false;
    *value = v;
    return true;
}

QString cellText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// Excel does not open a Workbook stream shorter than the compound file's
// small-stream cutoff; zeros after the last EOF record are ignored by readers.
constexpr int kMinimumStream = 4096;

bool wrapInCompoundFile(const QByteArray& stream, QByteArray* file, QString* error)
{
    const GsfLibrary* gsf = GsfLibrary::Get(error);
    if (!gsf)
        return false;
    GsfOutput* sink = gsf->outputMemoryNew();
    GsfOutfile* ole = sink ? gsf->outfileMsoleNew(sink) : nullptr;
    if (!ole) {
        if (sink)
            gsf->objectUnref(sink);
        if (error)
            *error = QStringLiteral("impossibile preparare il documento composto");
        return false;
    }
    bool ok = false;
    GsfOutput* workbook = gsf->outfileNewChild(ole, "Workbook", FALSE);
    if (workbook) {
        ok = gsf->outputWrite(workbook, static_cast<size_t>(stream.size()),
                              reinterpret_cast<const guint8*>(stream.constData()));
        ok = gsf->outputClose(workbook) && ok;
        gsf->objectUnref(workbook);
    }
    // Closing the document closes the memory sink under it as well. The
    // outfile and the memory sink are outputs by derivation; the library's
    // checked casts would call it directly, so plain casts stand for them.
    ok = gsf->outputClose(reinterpret_cast<GsfOutput*>(ole)) && ok;
    if (ok) {
        const guint8* bytes = gsf->outputMemoryGetBytes(reinterpret_cast<GsfOutputMemory*>(sink));
        const gsf_off_t size = gsf->outputSize(sink);
        ok = bytes != nullptr && size > 0;
        if (ok)
            *file = QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    }
    gsf->objectUnref(ole);
    gsf->objectUnref(sink);
    if (!ok && error)
        *error = QStringLiteral("impossibile scrivere il documento composto");
    return ok;
}

} // namespace

XlsWriter::CellKind XlsWriter::classify(const QString& text, double* value)
{
    double scratch = 0;
    double* v = value ? value : &scratch;
    if (text.isEmpty())
        return CellKind::Empty;
    if (parseDate(text, v))
        return CellKind::Date;
    if (parseNumber(text, v))
        return CellKind::Number;
    return CellKind::Text;
}

std::vector<int> XlsWriter::AllRows(const TextGridStore& cells, bool includeFixedRows)
{
    const int firstRow = includeFixedRows ? 0 : cells.fixedRows();
    std::vector<int> rows;
    rows.reserve(std::size_t(std::max(cells.rowCount() - firstRow, 0)));
    for (int r = firstRow; r < cells.rowCount(); ++r)
        rows.push_back(r);
    return rows;
}

bool XlsWriter::workbookStream(const TextGridStore& grid, bool boldByDefault, bool includeFixedRows,
                               QByteArray* stream, QString* error) const
{
    return workbookStream(grid, AllRows(grid, includeFixedRows), boldByDefault, stream, error);
}

bool XlsWriter::workbookStream(const TextGridStore& grid, const std::vector<int>& askedRows,
                               bool boldByDefault, QByteArray* stream, QString* error) const
{
    std::vector<int> gridRows;
    gridRows.reserve(askedRows.size());
    std::copy_if(askedRows.begin(), askedRows.end(), std::back_inserter(gridRows),
                 [&grid](int row) { return row >= 0 && row < grid.rowCount(); });
    const int rows = static_cast<int>(gridRows.size());
    const int columns = grid.columnCount();
    if (rows > kMaxSheetRows || columns > kMaxSheetColumns) {
        if (error)
            *error = QStringLiteral("l'elenco ha %1 righe e %2 colonne, un foglio ne contiene "
                                    "al massimo %3 e %4")
                         .arg(rows)
                         .arg(columns)
                         .arg(kMaxSheetRows)
                         .arg(kMaxSheetColumns);
        return false;
    }

    // The sheet first: its cells decide the shared string table that the
    // globals carry.
    SharedStrings strings;
    strings.reserve(rows + 64);
    QByteArray sheetBytes;
    BiffBuffer sheet(sheetBytes, qsizetype(rows) * columns * 14 + 1024);
    writeBof(sheet, 0x0010);
    int r = sheet.begin(kDimensions);
    sheet.u32(0);
    sheet.u32(static_cast<quint32>(rows));
    sheet.u16(0);
    sheet.u16(static_cast<quint16>(rows > 0 ? columns : 0));
    sheet.u16(0);
    sheet.end(r);
    for (int c = 0; c < columns; ++c) {
        const int twips = grid.columnWidth(c);
        if (twips < 0)
            continue;
        r = sheet.begin(kColInfo);
        sheet.u16(static_cast<quint16>(c));
        sheet.u16(static_cast<quint16>(c));
        sheet.u16(twips == 0 ? 0 : columnUnits(twips));
        sheet.u16(kXfPlain);
        sheet.u16(twips == 0 ? 0x0001 : 0x0000); // hidden
        sheet.u16(0);
        sheet.end(r);
    }
    // The store itself: a hundred thousand cells read without copying.
    std::vector<NumberCell> numbers;
    numbers.reserve(static_cast<std::size_t>(columns));
    for (int row = 0; row < rows; ++row) {
        const int gridRow = gridRows[std::size_t(row)];
        const bool titleRow = gridRow < grid.fixedRows();
        for (int c = 0; c < columns; ++c) {
            const TextGridCell* cell = grid.cell(gridRow, c);
            if (!cell)
                continue;
            const QString& text = cell->text;
            double value = 0;
            const CellKind kind = classify(text, &value);
            if (kind == CellKind::Empty)
                continue;
            const bool bold = titleRow || (cell->bold >= 0 ? cell->bold != 0 : boldByDefault);
            if (kind != CellKind::Text) {
                // Numbers wait, so that a run of them shares one record.
                if (!numbers.empty() && numbers.back().column != c - 1)
                    writeNumbers(sheet, row, numbers);
                numbers.push_back({c, xfFor(bold, false, kind == CellKind::Date), value});
                continue;
            }
            writeNumbers(sheet, row, numbers);
            if (text.size() > kMaxCellText) {
                if (error)
                    *error = QStringLiteral("la cella della riga %1, colonna %2 contiene "
                                            "pi\u00f9 di %3 caratteri")
                                 .arg(row + 1)
                                 .arg(c + 1)
                                 .arg(kMaxCellText);
                return false;
            }
            const bool wrap = text.contains(QLatin1Char('\r'));
            const quint32 sst = strings.indexOf(wrap ? cellText(text) : text);
            r = sheet.begin(kLabelSst);
            sheet.u16(static_cast<quint16>(row));
            sheet.u16(static_cast<quint16>(c));
            sheet.u16(xfFor(bold, wrap, false));
            sheet.u32(sst);
            sheet.end(r);
        }
        writeNumbers(sheet, row, numbers);
    }
    r = sheet.begin(kWindow2);
    sheet.u16(0x06B6); // grid lines, headers, zeros, outline symbols, selected
    sheet.u16(0);
    sheet.u16(0);
    sheet.u32(0x40); // default grid line colour
    sheet.u16(0);
    sheet.u16(0);
    sheet.u32(0);
    sheet.end(r);
    writeEof(sheet);

    sheet.finish();

    QByteArray out;
    BiffBuffer globals(out, 4096 + qsizetype(rows) * 32);
    writeBof(globals, 0x0005);
    r = globals.begin(kCodepage);
    globals.u16(1200); // UTF-16
    globals.end(r);
    r = globals.begin(kWindow1);
    globals.u16(0);
    globals.u16(0);
    globals.u16(0x3A5C);
    globals.u16(0x2000);
    globals.u16(0x0038);
    globals.u16(0);
    globals.u16(0);
    globals.u16(1);
    globals.u16(0x0258);
    globals.end(r);
    writeFormats(globals);
    r = globals.begin(kBoundSheet);
    const int sheetOffsetAt = globals.size();
    globals.u32(0); // the sheet's BOF, patched below
    globals.u8(0);  // visible
    globals.u8(0);  // worksheet
    globals.u8(7);
    globals.u8(0);
    globals.latin1("Foglio1");
    globals.end(r);
    strings.write(globals);
    writeEof(globals);
    globals.finish();

    qToLittleEndian(static_cast<quint32>(out.size()), out.data() + sheetOffsetAt);
    out.append(sheetBytes);
    if (out.size() < kMinimumStream)
        out.append(QByteArray(kMinimumStream - out.size(), '\0'));
    *stream = std::move(out);
    return true;
}

bool XlsWriter::build(const TextGridStore& cells, bool boldByDefault, bool includeFixedRows,
                      QByteArray* file, QString* error) const
{
    return build(cells, AllRows(cells, includeFixedRows), boldByDefault, file, error);
}

bool XlsWriter::build(const TextGridStore& cells, const std::vector<int>& rows, bool boldByDefault,
                      QByteArray* file, QString* error) const
{
    QByteArray stream;
    if (!workbookStream(cells, rows, boldByDefault, &stream, error))
        return false;
    return wrapInCompoundFile(stream, file, error);
}
