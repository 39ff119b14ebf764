/*
 * Builds a PedigreeSheet from two grids. The pedigree grid gives one Animal per row whose position
 * is a number of at least 1, sorted by position so that at() can binary-search. The index panel
 * grid gives the subject's identifier and name from its first row, and three blocks of label and
 * value lines from the rows below. Sex, birth, breed and book come from the animal at position 1.
 * With an answer, the analysis runs and each animal it lists takes its colour.
 */
#include "PedigreeSheet.h"

#include "PedigreeLayout.h"
#include "SubjectAnswer.h"
#include "SubjectQuery.h"
#include "TextGrid.h"

#include <algorithm>

namespace {

using namespace PedigreeLayout;

// The label and value columns of the index panel's three blocks.
constexpr int BlockLabelColumns[] = {0, 3, 6};

} // namespace

QString PedigreeSheet::Animal::identifier() const
{
    // Both parts are trimmed before joining, so country "IT" with an empty number gives "IT"
    // alone, with no trailing blank.
    const QString c = country.trimmed();
    const QString n = number.trimmed();
    if (c.isEmpty() || n.isEmpty())
        return c + n;
    return c + QLatin1Char(' ') + n;
}

QString PedigreeSheet::Animal::birthYear() const
{
    // dd-mm-yyyy as the grid shows it; whatever else stands there is not a
    // year.
    const QString year = birth.right(4);
    // "12-03-2019" gives "2019"; a text shorter than four characters fails the size test.
    const bool digits = year.size() == 4 && std::all_of(year.begin(), year.end(), [](QChar c) {
                            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                        });
    return digits ? year : QString();
}

const PedigreeSheet::Animal* PedigreeSheet::at(int position) const
{
    // This relies on animals being sorted by position, which FromGrids ensures; with duplicate
    // positions the first one is found.
    const auto found =
        std::lower_bound(animals.begin(), animals.end(), position,
                         [](const Animal& animal, int wanted) { return animal.position < wanted; });
    return found != animals.end() && found->position == position ? &*found : nullptr;
}

PedigreeSheet PedigreeSheet::FromGrids(const TextGrid& fg, const TextGrid& fg2,
                                       const SubjectAnswer* answer, const QDate& printedOn)
{
    PedigreeSheet sheet;
    sheet.printedOn = printedOn;
    sheet.subjectIdentifier = fg2.text(0, 0).trimmed();
    sheet.subjectName = fg2.text(0, 1);
    sheet.ancestorCount = SubjectQuery::CountCaption(fg.rowCount());

    // The rows before fixedRows() are headers.
    for (int row = fg.fixedRows(); row < fg.rowCount(); ++row) {
        bool number = false;
        const int position = fg.text(row, ColPosition).toInt(&number);
        if (!number || position < 1)
            continue;
        Animal animal;
        animal.position = position;
        animal.relation = fg.text(row, ColRelation);
        animal.country = fg.text(row, ColCountry);
        animal.number = fg.text(row, ColNumber);
        animal.name = fg.text(row, ColName);
        animal.birth = fg.text(row, ColBirth);
        animal.breed = fg.text(row, ColBreed);
        animal.book = fg.text(row, ColBook);
        sheet.animals.push_back(std::move(animal));
    }
    // A stable sort keeps grid order among equal positions, so at() returns the first of them in
    // grid order.
    std::stable_sort(sheet.animals.begin(), sheet.animals.end(),
                     [](const Animal& a, const Animal& b) { return a.position < b.position; });

    // Any other relation on the subject's row leaves sex empty.
    if (const Animal* subject = sheet.at(1)) {
        if (subject->relation == QLatin1String("SOG-F"))
            sheet.sex = QStringLiteral("femmina");
        else if (subject->relation == QLatin1String("SOG-M"))
            sheet.sex = QStringLiteral("maschio");
        sheet.birth = subject->birth;
        sheet.breed = subject->breed;
        sheet.book = subject->book;
    }

    for (std::size_t block = 0; block < sheet.indexBlocks.size(); ++block) {
        const int column = BlockLabelColumns[block];
        // Row 0 holds the subject's identifier and name, so blocks start at row 1; a bold label
        // cell marks a block title.
        for (int row = 1; row < fg2.rowCount(); ++row) {
            const QString label = fg2.text(row, column);
            if (label.trimmed().isEmpty())
                continue;
            sheet.indexBlocks[block].push_back(
                {label, fg2.text(row, column + 1), fg2.cellBold(row, column)});
        }
    }

    if (answer) {
        sheet.analysis = PedigreeAnalysis::Analyse(answer->entries);
        for (Animal& animal : sheet.animals) {
            // A negative index means the analysis does not list the position, and the animal keeps
            // -1.
            const int at = sheet.analysis->ancestorAt(animal.position);
            if (at >= 0)
                animal.colourIndex = sheet.analysis->ancestors[std::size_t(at)].colourIndex;
        }
    }
    return sheet;
}
