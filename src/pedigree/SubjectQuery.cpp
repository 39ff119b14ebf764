#include "SubjectQuery.h"

#include "GridUpdatePause.h"
#include "Library.h"
#include "PedigreeLayout.h"
#include "RecordScan.h"
#include "TextGrid.h"

#include <algorithm>
#include <unordered_map>

namespace SubjectQuery {

namespace {

using namespace PedigreeLayout;

struct KeyCell
{
    const char* key;
    int row;
    int column;
};

// Each record kind names cells only through its own keys: an "IGLO" record
// carrying a "LG10" key writes nothing.
constexpr KeyCell GeneticKeys[] = {
    {"IGLOIRCM", 3, 1},
    {"IGLOMUSCOL", 6, 1},
    {"IGLOMAMMEL", 7, 1},
};
constexpr KeyCell ProductiveKeys[] = {
    {"LINDFONT", 2, 4}, {"LINDINDSOG", 4, 4},  {"LINDKGGR", 6, 4},    {"LINDINDMAD", 7, 4},
    {"LINDKGPR", 9, 4}, {"LINDINDPAD", 10, 4}, {"LINDACCURA", 12, 4},
};
constexpr KeyCell ScoreKeys[] = {
    {"LNPUGIUCOM", 2, 7}, {"LNPUGIUCOE", 4, 7}, {"LNPUMOLE", 6, 7},
    {"LNPUMUSCOL", 7, 7}, {"LNPUFORMA", 8, 7},  {"LNPUMAMMEL", 9, 7},
};

template <std::size_t N>
void WriteIndex(const RecordScan::Fields& fields, const KeyCell (&keys)[N], TextGrid& fg2)
{
    if (fields.size() < 2)
        return;
    for (const KeyCell& cell : keys) {
        if (fields[1] == QLatin1String(cell.key)) {
            if (fields.size() > 2)
                fg2.setText(cell.row, cell.column, fields[2].toString());
            return;
        }
    }
}

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

// The row of every position, by the numeric value of column 1 as it stands
// before the answer is applied; the answer never writes column 1, so this
// stays valid for the whole scan.
std::unordered_map<double, int> RowsByPosition(const TextGrid& fg)
{
    std::unordered_map<double, int> rows;
    rows.reserve(std::size_t(fg.rowCount()));
    for (int row = 1; row < fg.rowCount(); ++row)
        rows.emplace(LeadingNumber(fg.text(row, ColPosition)), row); // keeps the first
    return rows;
}

} // namespace

double LeadingNumber(QStringView text)
{
    // Blanks count nowhere, as when a typed number is read.
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text) {
        if (!IsBlank(c))
            digits.append(c);
    }
    qsizetype i = 0;
    double sign = 1;
    if (i < digits.size() && (digits[i] == QLatin1Char('-') || digits[i] == QLatin1Char('+'))) {
        if (digits[i] == QLatin1Char('-'))
            sign = -1;
        ++i;
    }
    double value = 0;
    for (; i < digits.size() && digits[i].isDigit() && digits[i].unicode() < 128; ++i)
        value = value * 10 + (digits[i].unicode() - '0');
    if (i < digits.size() && digits[i] == QLatin1Char('.')) {
        double scale = 0.1;
        for (++i; i < digits.size() && digits[i].unicode() >= '0' && digits[i].unicode() <= '9';
             ++i) {
            value += (digits[i].unicode() - '0') * scale;
            scale /= 10;
        }
    }
    return sign * value;
}

void ClearIndexValues(TextGrid& fg2)
{
    for (const KeyCell& cell : GeneticKeys)
        fg2.setText(cell.row, cell.column, QString());
    for (const KeyCell& cell : ProductiveKeys)
        fg2.setText(cell.row, cell.column, QString());
    for (const KeyCell& cell : ScoreKeys)
        fg2.setText(cell.row, cell.column, QString());
}

QString CountCaption(int rowCount)
{
    return QStringLiteral("Soggetti in genealogia: ") + QString::number(std::max(0, rowCount - 2));
}

QString ApplyAnswer(QStringView answer, const QString& matri1, const QString& matri2, TextGrid& fg,
                    TextGrid& fg2, const std::function<void()>& onRejectedLogin)
{
    GridUpdatePause pauseFg(fg);
    GridUpdatePause pauseFg2(fg2);

    ClearIndexValues(fg2);

    const std::unordered_map<double, int> rowOf = RowsByPosition(fg);
    QString subjectName;

    const auto onRecord = [&](QStringView record) {
        if (RecordScan::HasTag(record, QLatin1String("PAR"))) {
            const RecordScan::Fields fields = RecordScan::SplitFields(record);
            if (fields.size() < 2)
                return;
            const auto found = rowOf.find(LeadingNumber(fields[1]));
            if (found == rowOf.end())
                return;
            const int row = found->second;
            for (int j = ColCountry; j <= ColIrcm; ++j) {
                if (j >= fields.size())
                    break;
                // The date is converted as it is written, so a second entry
                // for the same position never converts a shown date again.
                fg.setText(row, j,
                           j == ColBirth ? Library::FormatDateYmd(fields[j].toString())
                                         : fields[j].toString());
            }
            if (row == 1) {
                subjectName = fg.text(row, ColName);
                const bool female = fields.size() > 9 && fields[9] == QLatin1String("2");
                fg.setText(row, ColRelation,
                           female ? QStringLiteral("SOG-F") : QStringLiteral("SOG-M"));
            }
        } else if (RecordScan::HasTag(record, QLatin1String("LG10"))) {
            WriteIndex(RecordScan::SplitFields(record), ProductiveKeys, fg2);
        } else if (RecordScan::HasTag(record, QLatin1String("IGLO"))) {
            WriteIndex(RecordScan::SplitFields(record), GeneticKeys, fg2);
        } else if (RecordScan::HasTag(record, QLatin1String("LNPU"))) {
            WriteIndex(RecordScan::SplitFields(record), ScoreKeys, fg2);
        }
    };
    RecordScan::Scan(answer, onRecord, [&] {
        if (onRejectedLogin)
            onRejectedLogin();
    });

    // Only animals the server named with a country code stay; bottom-up so
    // each removal leaves the rows still to be looked at in place.
    for (int row = fg.rowCount() - 1; row >= 1; --row) {
        const QString country = fg.text(row, ColCountry);
        const bool blank = std::all_of(country.cbegin(), country.cend(),
                                       [](QChar c) { return c == QLatin1Char(' '); });
        if (blank)
            fg.removeRow(row);
    }

    LayoutPedigreeGrids(fg, fg2);
    const QString caption = CountCaption(fg.rowCount());

    const QString breed = fg.rowCount() > 1 ? fg.text(1, ColBreed) : QString();
    const bool fighting = breed == QLatin1String("18") || breed == QLatin1String("61");
    fg2.setText(UdderCaptionRow, UdderCaptionColumn,
                QString::fromUtf8(fighting ? FightingCaption : UdderCaption));
    fg2.setText(0, 0, matri1 + QLatin1Char(' ') + matri2);
    fg2.setText(0, 1, subjectName);
    return caption;
}

} // namespace SubjectQuery
