// The login answer applied to the owned-subjects grid through the same query
// function the window runs, without a screen or a server: the post hands over
// the input as the server's answer, and a sink records what the window would
// be told; the list is then sorted by every column and filtered as a member
// would. The grid lives as long as the process; every query empties it.

#include "FuzzCheck.h"
#include "OwnedGridLayout.h"
#include "OwnedQuery.h"
#include "TextGrid.h"
#include "TextGridSortFilter.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class RecordingSink final : public OwnedAnswerSink
{
public:
    void rejectedLogin() override { ++rejected; }
    void memberAccepted(const std::optional<QString>& text) override
    {
        ++accepted;
        if (text)
            FUZZ_CHECK(!text->contains(u';'));
    }
    void dataDate(const QString& caption) override
    {
        ++dates;
        FUZZ_CHECK(caption.startsWith(QLatin1String("Dati aggiornati al:")));
    }

    int rejected = 0;
    int accepted = 0;
    int dates = 0;
};

struct State
{
    TextGrid owned;
    // The owned list as a member sorts and filters it.
    TextGridSortFilter shown{owned.gridModel()};
    int columns = 0;
    QString answer; // what the post hands over
    ServerQuery::Channel channel;

    State()
    {
        owned.setFixedRows(1);
        owned.setRowCount(1);
        OwnedGridLayout::Apply(owned);
        columns = owned.columnCount();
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TheState();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The answer as the transport hands it over: UTF-8 where valid, any
    // broken sequence as replacement characters.
    State& state = TheState();
    state.answer =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString& answer = state.answer;
    const TextGrid& owned = state.owned;
    const int columns = state.columns;

    RecordingSink sink;
    const qsizetype count = OwnedQuery::Run({}, state.channel, state.owned, sink).animals;

    // The records the answer holds, counted independently of the handler.
    qsizetype sog = 0;
    int ute = 0, dtx = 0, errute = 0;
    for (qsizetype start = 0;;) {
        const qsizetype end = answer.indexOf(QLatin1String("<br>"), start);
        if (end < 0)
            break;
        const QStringView record = QStringView(answer).mid(start, end - start);
        errute += StartsWith(record, "ERRUTE");
        ute += StartsWith(record, "UTE");
        dtx += StartsWith(record, "DTX");
        sog += StartsWith(record, "SOG");
        if (StartsWith(record, "EOF"))
            break;
        start = end + 4;
    }

    FUZZ_CHECK(!owned.updatesSuspended());
    FUZZ_CHECK(count == sog);
    FUZZ_CHECK(owned.rowCount() == 1 + count);
    FUZZ_CHECK(owned.columnCount() == columns);
    FUZZ_CHECK(sink.rejected == errute);
    FUZZ_CHECK(sink.accepted == ute);
    FUZZ_CHECK(sink.dates == dtx);
    FUZZ_CHECK(owned.text(0, 0).startsWith(QStringLiteral("Matricola\r")));
    // Every shown cell came from a field of the answer: no separator of the
    // answer is ever part of a cell.
    for (int row = 1; row < owned.rowCount(); ++row) {
        for (int column = 0; column < columns; ++column) {
            const QString cell = owned.text(row, column);
            FUZZ_CHECK(!cell.contains(u';'));
            FUZZ_CHECK(!cell.contains(QLatin1String("<br>")));
        }
    }

    // Sorted by any column either way, the list holds every animal once,
    // empty cells last; filtered by a text of the answer, it holds exactly
    // the animals with that text in a cell.
    TextGridSortFilter& shown = state.shown;
    shown.setFilterText(QString());
    for (int column = 0; column < columns; ++column) {
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            shown.sort(column, order);
            FUZZ_CHECK(shown.shownRowCount() == count);
            std::vector<int> rows = shown.shownGridRows();
            FUZZ_CHECK(!rows.empty() && rows.front() == 0);
            bool emptySeen = false;
            for (std::size_t i = 1; i < rows.size(); ++i) {
                const bool empty = owned.text(rows[i], column).trimmed().isEmpty();
                FUZZ_CHECK(!emptySeen || empty);
                emptySeen = emptySeen || empty;
            }
            std::sort(rows.begin(), rows.end());
            for (std::size_t i = 0; i < rows.size(); ++i)
                FUZZ_CHECK(rows[i] == int(i));
        }
    }
    shown.sort(-1);
    const QString filter = answer.right(3);
    shown.setFilterText(filter);
    int matching = 0;
    for (int row = 1; row < owned.rowCount(); ++row) {
        bool match = filter.isEmpty();
        for (int column = 0; column < columns && !match; ++column)
            match = owned.text(row, column).contains(filter, Qt::CaseInsensitive);
        matching += match;
    }
    FUZZ_CHECK(shown.shownRowCount() == matching);
    return 0;
}
