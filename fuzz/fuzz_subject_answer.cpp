// The subject query's answer applied to the pedigree grid and the index
// panel, as the window does it but without a screen.
//
// Every input starts from the same empty skeleton of positions 1 to 1023.
// Building it the way the window does costs more than applying most answers,
// so it is built once and copied for each input by appending its rows in
// order, which gives the same grid (checked once at start) in linear time.

#include "AncestorTree.h"
#include "FuzzCheck.h"
#include "Library.h"
#include "PedigreeLayout.h"
#include "RecordScan.h"
#include "SubjectQuery.h"
#include "TextGrid.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace {

using namespace PedigreeLayout;

struct SkeletonRow
{
    QString relation;
    QString position;
    QString key;
    int level = 0;
    bool node = false;
    bool collapsed = false;
    int parent = -1;
};

struct Skeleton
{
    std::vector<SkeletonRow> rows; // rows[0] is grid row 1
    int currentRow = 0;
    int currentColumn = 0;
};

void PrepareGrid(TextGrid& fg)
{
    DesignPedigreeGrid(fg);
    ConfigurePedigreeGrid(fg);
}

Skeleton TakeSkeleton(const TextGrid& fg)
{
    Skeleton skeleton;
    for (int row = 1; row < fg.rowCount(); ++row) {
        skeleton.rows.push_back({fg.text(row, ColRelation), fg.text(row, ColPosition),
                                 fg.nodeKey(row), fg.outlineLevel(row), fg.isNode(row),
                                 fg.isCollapsed(row), fg.parentRow(row)});
    }
    skeleton.currentRow = fg.currentRow();
    skeleton.currentColumn = fg.currentColumn();
    return skeleton;
}

// Rows in grid order: each child lands at the end of its parent's sub-tree,
// which is the end of the grid so far.
void CopySkeleton(const Skeleton& skeleton, TextGrid& fg)
{
    fg.setUpdatesSuspended(true);
    fg.setRowCount(1);
    for (std::size_t i = 0; i < skeleton.rows.size(); ++i) {
        const SkeletonRow& source = skeleton.rows[i];
        int row = -1;
        if (source.parent < 0) {
            fg.appendRow(source.relation);
            row = fg.rowCount() - 1;
            fg.setOutlineLevel(row, source.level);
            fg.setNode(row, source.node);
        } else {
            fg.setCurrentRow(source.parent);
            row = fg.addChildNode(source.relation, source.key);
        }
        FUZZ_CHECK(row == int(i) + 1);
        fg.setText(row, ColPosition, source.position);
        if (source.collapsed)
            fg.setCollapsed(row, true);
    }
    fg.setCurrentRow(skeleton.currentRow);
    fg.setCurrentColumn(skeleton.currentColumn);
    fg.setUpdatesSuspended(false);
}

bool SameGrid(const TextGrid& a, const TextGrid& b)
{
    if (a.rowCount() != b.rowCount() || a.columnCount() != b.columnCount() ||
        a.currentRow() != b.currentRow() || a.currentColumn() != b.currentColumn())
        return false;
    for (int row = 0; row < a.rowCount(); ++row) {
        if (a.nodeKey(row) != b.nodeKey(row) || a.outlineLevel(row) != b.outlineLevel(row) ||
            a.isNode(row) != b.isNode(row) || a.isCollapsed(row) != b.isCollapsed(row) ||
            a.parentRow(row) != b.parentRow(row))
            return false;
        for (int column = 0; column < a.columnCount(); ++column) {
            if (a.text(row, column) != b.text(row, column))
                return false;
        }
    }
    return true;
}

const Skeleton& TheSkeleton()
{
    static const Skeleton skeleton = [] {
        TextGrid built;
        PrepareGrid(built);
        AncestorTree::BuildAncestorTree(built);
        Skeleton taken = TakeSkeleton(built);
        TextGrid copied;
        PrepareGrid(copied);
        CopySkeleton(taken, copied);
        FUZZ_CHECK(SameGrid(built, copied));
        return taken;
    }();
    return skeleton;
}

bool StartsWith(QStringView text, const char* tag)
{
    const QLatin1String latin(tag);
    return text.size() >= latin.size() && text.left(latin.size()) == latin;
}

bool AllBlank(const QString& text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}

// What each position's row must show after the answer: the pedigree entries
// replayed in order, a later entry overwriting the columns it carries.
struct ExpectedRow
{
    QString columns[PedigreeColumnCount];
    QString relation;
};

std::map<int, ExpectedRow> Replay(QStringView answer)
{
    std::map<int, ExpectedRow> expected;
    RecordScan::Scan(
        answer,
        [&](QStringView record) {
            if (!StartsWith(record, "PAR"))
                return;
            const RecordScan::Fields fields = RecordScan::SplitFields(record);
            if (fields.size() < 2)
                return;
            const double value = SubjectQuery::LeadingNumber(fields[1]);
            if (!(value >= 1 && value <= AncestorTree::LastPosition) || value != int(value))
                return;
            ExpectedRow& row = expected[int(value)];
            for (int j = ColCountry; j <= ColIrcm && j < fields.size(); ++j) {
                row.columns[j] = j == ColBirth ? Library::FormatDateYmd(fields[j].toString())
                                               : fields[j].toString();
            }
            if (value == 1) {
                row.relation = fields.size() > 9 && fields[9] == QLatin1String("2")
                                   ? QStringLiteral("SOG-F")
                                   : QStringLiteral("SOG-M");
            }
        },
        nullptr);
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TheSkeleton();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString answer =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Skeleton& skeleton = TheSkeleton();

    TextGrid fg;
    PrepareGrid(fg);
    CopySkeleton(skeleton, fg);
    TextGrid fg2;
    DesignIndexPanel(fg2);
    LayoutPedigreeGrids(fg, fg2);

    int warnings = 0;
    const QString caption = SubjectQuery::ApplyAnswer(
        answer, QStringLiteral("IT"), QStringLiteral("000000000001"), fg, fg2, [&] { ++warnings; });

    FUZZ_CHECK(fg.rowCount() >= 1 && fg.rowCount() <= AncestorTree::LastPosition + 1);
    FUZZ_CHECK(fg.columnCount() == PedigreeColumnCount);
    FUZZ_CHECK(fg2.rowCount() == PanelRowCount && fg2.columnCount() == PanelColumnCount);
    FUZZ_CHECK(caption == SubjectQuery::CountCaption(fg.rowCount()));

    const std::map<int, ExpectedRow> expected = Replay(answer);
    int lastSkeletonIndex = -1;
    for (int row = 1; row < fg.rowCount(); ++row) {
        FUZZ_CHECK(!AllBlank(fg.text(row, ColCountry)));
        // Rows keep the skeleton's order and position texts.
        const QString position = fg.text(row, ColPosition);
        int index = lastSkeletonIndex + 1;
        while (index < int(skeleton.rows.size()) && skeleton.rows[index].position != position)
            ++index;
        FUZZ_CHECK(index < int(skeleton.rows.size()));
        lastSkeletonIndex = index;
        // Only what the answer's entries for that position carried is shown.
        const auto found = expected.find(position.toInt());
        FUZZ_CHECK(found != expected.end());
        for (int column = ColCountry; column <= ColIrcm; ++column)
            FUZZ_CHECK(fg.text(row, column) == found->second.columns[column]);
        FUZZ_CHECK(fg.text(row, ColRelation) == (position == QLatin1String("1")
                                                     ? found->second.relation
                                                     : skeleton.rows[index].relation));
    }
    // Every position that got a country code is shown.
    int shown = 0;
    for (const auto& [position, row] : expected)
        shown += AllBlank(row.columns[ColCountry]) ? 0 : 1;
    FUZZ_CHECK(shown == fg.rowCount() - 1);

    FUZZ_CHECK(fg2.text(0, 0) == QLatin1String("IT 000000000001"));
    FUZZ_CHECK(fg2.text(0, 1) == (expected.count(1) ? expected.at(1).columns[ColName] : QString()));
    return 0;
}
