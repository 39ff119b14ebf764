/*
 * Turns one pedigree record into a PedigreeEntry. RecordScan splits the fields, and any field the
 * record lacks becomes empty. The position field is read by LeadingNumber and classed as valid,
 * outside the tree, or without a number. The birth date is kept as received and also formatted for
 * display by Library::FormatDateYmd.
 */
#include "PedigreeEntry.h"

#include "AncestorTree.h"
#include "Library.h"
#include "server/RecordScan.h"

namespace {

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

// Reads an optional sign, integer digits, and a fraction after '.', skipping blanks after the
// sign, after the point and after every digit. So " 1 2.5" reads 12.5. Reading stops at the first
// other character, and digits tells whether any digit was seen.
double PedigreeEntry::LeadingNumber(QStringView text, bool* digits)
{
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < size && IsBlank(data[i]))
            ++i;
    };
    skipBlanks();
    double sign = 1;
    if (i < size && (data[i] == u'-' || data[i] == u'+')) {
        if (data[i] == u'-')
            sign = -1;
        ++i;
        skipBlanks();
    }
    bool any = false;
    double value = 0;
    for (; i < size && IsDigit(data[i]); skipBlanks()) {
        value = value * 10 + (data[i] - u'0');
        any = true;
        ++i;
    }
    if (i < size && data[i] == u'.') {
        ++i;
        skipBlanks();
        double scale = 0.1;
        for (; i < size && IsDigit(data[i]); skipBlanks()) {
            value += (data[i] - u'0') * scale;
            scale /= 10;
            any = true;
            ++i;
        }
    }
    if (digits)
        *digits = any;
    return sign * value;
}

PedigreeEntry PedigreeEntry::FromRecord(QStringView record)
{
    const RecordScan::Fields fields = RecordScan::SplitFields(record);
    PedigreeEntry entry;
    entry.fieldCount = int(fields.size());
    const auto field = [&](Field f) {
        // fieldCount records how many fields the record really had.
        return f < fields.size() ? fields[f].toString() : QString();
    };
    entry.positionText = field(PositionField);
    bool digits = false;
    const double value = LeadingNumber(entry.positionText, &digits);
    if (!digits) {
        entry.positionStatus = PositionStatus::NoNumber;
    } else if (value >= 1 && value <= AncestorTree::LastPosition && value == int(value)) {
        entry.positionStatus = PositionStatus::Valid;
        entry.position = int(value);
    } else {
        entry.positionStatus = PositionStatus::OutsideTree;
    }
    entry.country = field(CountryField);
    entry.number = field(NumberField);
    entry.name = field(NameField);
    entry.birthDate = field(BirthField);
    entry.birthShown = Library::FormatDateYmd(entry.birthDate);
    entry.breed = field(BreedField);
    entry.book = field(BookField);
    entry.ircm = field(IrcmField);
    entry.sex = field(SexField);
    return entry;
}
