// The subject query's answer, read and shown in the pedigree grid and the
// index panel through the same query function the window runs, without a
// screen or a server: the post hands over the input as the server's answer.
// The analysis of what is shown, and its marks on the grid, have a target of
// their own (fuzz_pedigree_analysis) that builds its pedigrees from the
// input's bytes: random answer texts seldom name one animal twice.
//
// The two grids live as long as the process: every query lays them out anew,
// so an input that leaves anything of an earlier one behind is a finding.
// The pedigree rows are checked against the tree built the slow way, as the
// skeleton's description builds it (each child added to its parent's node,
// the parent found by a search), once at start.

#include "AncestorTree.h"
#include "FuzzCheck.h"
#include "Library.h"
#include "PedigreeLayout.h"
#include "SubjectQuery.h"
#include "TextGrid.h"
#include "server/RecordScan.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using namespace PedigreeLayout;

struct TreeRow
{
    QString relation;
    QString key;
    int level = 0;
    bool node = false;
    bool collapsed = false;
};

// The reference tree: each position's row as the whole skeleton holds it,
// and the row the skeleton leaves current.
struct Reference
{
    std::array<TreeRow, AncestorTree::LastPosition + 1> rows;
    std::array<int, AncestorTree::LastPosition + 1> order{}; // skeleton index of each position
    std::array<QString, AncestorTree::LastPosition + 1> number;
    int currentRow = 0;
};

void PrepareGrid(TextGrid& fg)
{
    DesignPedigreeGrid(fg);
    ConfigurePedigreeGrid(fg);
}

// The skeleton as described: a root row, then for every parent the row
// whose column 0 holds its number is found and made current, and its two
// children are added to its node; then every row but the root relabelled.
void BuildSlowly(TextGrid& fg)
{
    fg.setColumnCount(PedigreeColumnCount);
    fg.setRowCount(1);
    fg.appendRow(QStringLiteral("1"));
    fg.setText(1, ColPosition, QStringLiteral("1"));
    fg.setOutlineLevel(1, 0);
    fg.setNode(1, true);
    for (int parent = 1; parent <= AncestorTree::LastPosition / 2; ++parent) {
        const QString text = QString::number(parent);
        for (int row = 1; row < fg.rowCount(); ++row) {
            if (fg.text(row, ColRelation) == text) {
                fg.setCurrentRow(row);
                break;
            }
        }
        for (const int child : {2 * parent, 2 * parent + 1})
            fg.addChildNode(QString::number(child), QString::number(child));
    }
    for (int row = 2; row < fg.rowCount(); ++row) {
        const QString position = fg.text(row, ColRelation);
        fg.setText(row, ColPosition, position);
        const QString generation = Library::GenerationOf(qint16(position.toInt()));
        fg.setText(row, ColRelation,
                   (position.toInt() % 2 == 0 ? QLatin1Char('M') : QLatin1Char('P')) + generation);
        if (generation.toInt() > 1)
            fg.setCollapsed(row, true);
    }
}

Reference TakeReference(const TextGrid& fg)
{
    Reference reference;
    for (int row = 1; row < fg.rowCount(); ++row) {
        const int position = fg.text(row, ColPosition).toInt();
        reference.rows[position] = {fg.text(row, ColRelation), fg.nodeKey(row),
                                    fg.outlineLevel(row), fg.isNode(row), fg.isCollapsed(row)};
        reference.order[position] = row;
        reference.number[position] = QString::number(position);
    }
    reference.currentRow = fg.currentRow();
    return reference;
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

struct State
{
    TextGrid fg;
    TextGrid fg2;
    Reference reference;
    QString answer; // what the post hands over
    ServerQuery::Channel channel;

    State()
    {
        TextGrid slow;
        PrepareGrid(slow);
        BuildSlowly(slow);
        TextGrid fast;
        PrepareGrid(fast);
        AncestorTree::BuildAncestorTree(fast);
        FUZZ_CHECK(SameGrid(slow, fast));
        reference = TakeReference(slow);

        SetUpPedigreeGrids(fg, fg2);
        channel.post = [this](const QString&, const QString&, const QString&) {
            return PostReply{PostReply::Outcome::Answered, answer};
        };
    }
};

// Never destroyed: the grids are Qt objects, and the process ends without
// tearing them down after Qt's own globals.
State& TheState()
{
    static State* const state = new State;
    return *state;
}

bool StartsWith(QStringView text, const char* tag)
{
    const QLatin1String latin(tag);
    return text.size() >= latin.size() && text.left(latin.size()) == latin;
}

bool AllBlank(QStringView text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}

// What each position's row must show after the answer: the pedigree entries
// replayed in order, a later entry overwriting the columns it carries.
// The columns are views into the answer, which outlives the checks; only the
// birth date is a text of its own.
struct ExpectedRow
{
    int position = 0;
    QStringView columns[PedigreeColumnCount];
    QString birth;
    bool female = false;
};

struct Expected
{
    std::array<short, AncestorTree::LastPosition + 1> slot; // into rows, -1: no entry
    std::vector<ExpectedRow> rows;
    int rejected = 0;

    Expected() { slot.fill(-1); }
    const ExpectedRow* find(int position) const
    {
        return slot[std::size_t(position)] < 0 ? nullptr : &rows[std::size_t(slot[position])];
    }
};

Expected Replay(QStringView answer)
{
    Expected expected;
    RecordScan::Scan(
        answer,
        [&](QStringView record) {
            if (StartsWith(record, "ERRUTE"))
                ++expected.rejected;
            if (!StartsWith(record, "PAR"))
                return;
            const RecordScan::Fields fields = RecordScan::SplitFields(record);
            if (fields.size() < 2)
                return;
            const double value = PedigreeEntry::LeadingNumber(fields[1]);
            if (!(value >= 1 && value <= AncestorTree::LastPosition) || value != int(value))
                return;
            short& slot = expected.slot[std::size_t(value)];
            if (slot < 0) {
                slot = short(expected.rows.size());
                expected.rows.emplace_back().position = int(value);
            }
            ExpectedRow& row = expected.rows[std::size_t(slot)];
            for (int j = ColCountry; j <= ColIrcm && j < fields.size(); ++j) {
                if (j == ColBirth)
                    row.birth = Library::FormatDateYmd(fields[j].toString());
                else
                    row.columns[j] = fields[j];
            }
            row.female = fields.size() > 9 && fields[9] == QLatin1String("2");
        },
        nullptr);
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TheState();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    State& state = TheState();
    state.answer =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const TextGrid& fg = state.fg;
    const TextGrid& fg2 = state.fg2;

    int warnings = 0;
    const QString caption =
        SubjectQuery::Run({QStringLiteral("IT"), QStringLiteral("000000000001")}, {}, state.channel,
                          state.fg, state.fg2, [&] { ++warnings; });

    FUZZ_CHECK(!fg.updatesSuspended() && !fg2.updatesSuspended());
    FUZZ_CHECK(fg.rowCount() >= 1 && fg.rowCount() <= AncestorTree::LastPosition + 1);
    FUZZ_CHECK(fg.columnCount() == PedigreeColumnCount);
    FUZZ_CHECK(fg2.rowCount() == PanelRowCount && fg2.columnCount() == PanelColumnCount);
    FUZZ_CHECK(caption == SubjectQuery::CountCaption(fg.rowCount()));

    const Expected expected = Replay(state.answer);
    FUZZ_CHECK(warnings == expected.rejected);
    const Reference& reference = state.reference;
    int lastIndex = 0;
    for (int row = 1; row < fg.rowCount(); ++row) {
        FUZZ_CHECK(!AllBlank(fg.text(row, ColCountry)));
        // Each row is the skeleton's row of its position, in the skeleton's
        // order: with the levels, that places it in the outline as the whole
        // skeleton with the other rows removed would.
        const int position = fg.text(row, ColPosition).toInt();
        FUZZ_CHECK(position >= 1 && position <= AncestorTree::LastPosition);
        FUZZ_CHECK(fg.text(row, ColPosition) == reference.number[position]);
        FUZZ_CHECK(reference.order[position] > lastIndex);
        lastIndex = reference.order[position];
        const TreeRow& tree = reference.rows[position];
        FUZZ_CHECK(fg.nodeKey(row) == tree.key);
        FUZZ_CHECK(fg.outlineLevel(row) == tree.level);
        FUZZ_CHECK(fg.isNode(row) == tree.node);
        FUZZ_CHECK(fg.isCollapsed(row) == tree.collapsed);
        // Only what the answer's entries for that position carried is shown.
        const ExpectedRow* shown = expected.find(position);
        FUZZ_CHECK(shown);
        for (int column = ColCountry; column <= ColIrcm; ++column) {
            FUZZ_CHECK(fg.text(row, column) ==
                       (column == ColBirth ? QStringView(shown->birth) : shown->columns[column]));
        }
        if (position == 1)
            FUZZ_CHECK(fg.text(row, ColRelation) == (shown->female ? u"SOG-F" : u"SOG-M"));
        else
            FUZZ_CHECK(fg.text(row, ColRelation) == tree.relation);
    }
    FUZZ_CHECK(fg.currentRow() == std::min(reference.currentRow, fg.rowCount() - 1));
    // Every position that got a country code is shown.
    int shownRows = 0;
    for (const ExpectedRow& row : expected.rows)
        shownRows += AllBlank(row.columns[ColCountry]) ? 0 : 1;
    FUZZ_CHECK(shownRows == fg.rowCount() - 1);

    FUZZ_CHECK(fg2.text(0, 0) == QLatin1String("IT 000000000001"));
    const ExpectedRow* subject = expected.find(1);
    FUZZ_CHECK(fg2.text(0, 1) == (subject ? subject->columns[ColName] : QStringView()));
    return 0;
}
