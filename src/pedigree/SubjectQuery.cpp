#include "SubjectQuery.h"

#include "AncestorTree.h"
#include "GridUpdatePause.h"
#include "PedigreeLayout.h"
#include "TextGrid.h"

#include <algorithm>
#include <array>
#include <cstring>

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
void WriteIndex(const IndexRecord& record, const KeyCell (&keys)[N], TextGrid& fg2)
{
    for (const KeyCell& cell : keys) {
        if (record.key == QLatin1String(cell.key)) {
            if (record.hasValue)
                fg2.setText(cell.row, cell.column, record.value);
            return;
        }
    }
}

// What one position's row shows once every entry for it has been written:
// for each column the entry that wrote it last (none: the cell stays empty).
struct ShownRow
{
    int position = 0;
    std::array<const QString*, PedigreeColumnCount> cells{};
    bool female = false;
};

// The field of an entry that each column of fg shows; the birth date as
// converted when the entry was read, so a second entry for the same position
// never converts a shown date again.
constexpr QString PedigreeEntry::*ColumnField[PedigreeColumnCount] = {
    nullptr,
    nullptr,
    &PedigreeEntry::country,
    &PedigreeEntry::number,
    &PedigreeEntry::name,
    &PedigreeEntry::birthShown,
    &PedigreeEntry::breed,
    &PedigreeEntry::book,
    &PedigreeEntry::ircm,
};

bool IsBlank(const QString* text)
{
    return !text ||
           std::all_of(text->cbegin(), text->cend(), [](QChar c) { return c == QLatin1Char(' '); });
}

} // namespace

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

Reply ReplyOf(const PostReply& post)
{
    // The text is read whatever the outcome: an error text holds no record,
    // exactly as the window has always read it.
    return {post.outcome, SubjectAnswer::Parse(post.text)};
}

Reply Fetch(const SubjectId& subject, const ServerQuery::Credentials& credentials,
            const ServerQuery::Channel& channel)
{
    return ReplyOf(ServerQuery::Send(channel, ServerQuery::SubjectScript,
                                     subject.country + subject.number, credentials));
}

void FetchAsync(const SubjectId& subject, const ServerQuery::Credentials& credentials,
                const ServerQuery::AsyncChannel& channel, QObject* context, ServerQuery::Done done)
{
    ServerQuery::SendAsync(channel, ServerQuery::SubjectScript, subject.country + subject.number,
                           credentials, context, std::move(done));
}

QString Run(const SubjectId& subject, const ServerQuery::Credentials& credentials,
            const ServerQuery::Channel& channel, TextGrid& fg, TextGrid& fg2,
            const std::function<void()>& onRejectedLogin, SubjectAnswer* shown)
{
    GridUpdatePause pauseFg(fg);
    GridUpdatePause pauseFg2(fg2);
    fg2.setText(0, 0, QString());
    fg2.setText(0, 1, QString());
    Reply reply = Fetch(subject, credentials, channel);
    if (onRejectedLogin) {
        for (int i = 0; i < reply.answer.rejectedLogins; ++i)
            onRejectedLogin();
    }
    const QString caption = Show(reply.answer, subject, fg, fg2);
    if (shown)
        *shown = std::move(reply.answer);
    return caption;
}

QString Show(const SubjectAnswer& answer, const SubjectId& subject, TextGrid& fg, TextGrid& fg2)
{
    GridUpdatePause pauseFg(fg);
    GridUpdatePause pauseFg2(fg2);

    ClearIndexValues(fg2);
    for (const IndexRecord& record : answer.indexRecords) {
        switch (record.kind) {
        case IndexRecord::Kind::Productive:
            WriteIndex(record, ProductiveKeys, fg2);
            break;
        case IndexRecord::Kind::Genetic:
            WriteIndex(record, GeneticKeys, fg2);
            break;
        case IndexRecord::Kind::Score:
            WriteIndex(record, ScoreKeys, fg2);
            break;
        }
    }

    // Each position's row as the entries for it leave it, in answer order.
    // slotOf[position] indexes shown; every slot starts as -1 (all bits set).
    std::array<short, AncestorTree::LastPosition + 1> slotOf;
    std::memset(slotOf.data(), 0xff, sizeof slotOf);
    std::vector<ShownRow> shown;
    shown.reserve(std::min<std::size_t>(answer.entries.size(), AncestorTree::LastPosition));
    for (const PedigreeEntry& entry : answer.entries) {
        if (entry.positionStatus != PedigreeEntry::PositionStatus::Valid)
            continue;
        short& slot = slotOf[std::size_t(entry.position)];
        if (slot < 0) {
            slot = short(shown.size());
            shown.emplace_back().position = entry.position;
        }
        ShownRow& row = shown[std::size_t(slot)];
        for (int column = ColCountry; column <= ColIrcm; ++column) {
            if (entry.has(PedigreeEntry::Field(column)))
                row.cells[std::size_t(column)] = &(entry.*ColumnField[column]);
        }
        if (entry.position == 1)
            row.female = entry.isFemale();
    }

    // Only animals the server named with a country code get a row.
    std::vector<int> positions;
    positions.reserve(shown.size());
    for (const ShownRow& row : shown) {
        if (!IsBlank(row.cells[ColCountry]))
            positions.push_back(row.position);
    }
    AncestorTree::BuildAncestorRows(fg, positions);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const int row = int(i) + 1;
        const ShownRow& values = shown[std::size_t(slotOf[std::size_t(positions[i])])];
        for (int column = ColCountry; column <= ColIrcm; ++column) {
            if (const QString* text = values.cells[std::size_t(column)])
                fg.setText(row, column, *text);
        }
        if (values.position == 1)
            fg.setText(row, ColRelation,
                       values.female ? QStringLiteral("SOG-F") : QStringLiteral("SOG-M"));
    }

    // The subject's name counts even when its row went for want of a
    // country code.
    QString subjectName;
    if (slotOf[1] >= 0) {
        const QString* name = shown[std::size_t(slotOf[1])].cells[ColName];
        subjectName = name ? *name : QString();
    }

    LayoutPedigreeGrids(fg, fg2);
    const QString caption = CountCaption(fg.rowCount());

    const QString breed = fg.rowCount() > 1 ? fg.text(1, ColBreed) : QString();
    const bool fighting = breed == QLatin1String("18") || breed == QLatin1String("61");
    fg2.setText(UdderCaptionRow, UdderCaptionColumn,
                QString::fromUtf8(fighting ? FightingCaption : UdderCaption));
    fg2.setText(0, 0, subject.country + QLatin1Char(' ') + subject.number);
    fg2.setText(0, 1, subjectName);
    return caption;
}

} // namespace SubjectQuery
