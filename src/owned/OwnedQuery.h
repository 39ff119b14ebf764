#pragma once

#include "server/PostReply.h"
#include "server/ServerQuery.h"

#include <QString>
#include <QStringView>

#include <optional>

class TextGrid;

// What the owned-subjects answer asks of the window, in the order the records
// arrive. The window implements it; tests and fuzzing use a recording sink.
class OwnedAnswerSink
{
public:
    virtual ~OwnedAnswerSink() = default;
    // An "ERRUTE" record: the rejected-login warning.
    virtual void rejectedLogin() = 0;
    // A "UTE" record: the member is accepted. text is field 1, absent when
    // the record has no field 1 (the member label then keeps its caption,
    // but the window still grows and hides the login frame).
    virtual void memberAccepted(const std::optional<QString>& text) = 0;
    // A "DTX" record: caption is "Dati aggiornati al:" + the date.
    virtual void dataDate(const QString& caption) = 0;
};

// The login and owned-subjects query.
namespace OwnedQuery {

struct Reply
{
    PostReply::Outcome outcome = PostReply::Outcome::Answered;
    qsizetype animals = 0; // "SOG" records, each one row of the owned grid
};

// The whole query as "[Conferma]" runs it: empties the owned grid to its
// header row, sends the credentials to the login script on the channel and
// applies the answer (ApplyAnswer).
Reply Run(const ServerQuery::Credentials& credentials, const ServerQuery::Channel& channel,
          TextGrid& owned, OwnedAnswerSink& sink);

// Scans the answer: "SOG" records append rows to the owned grid (which the
// caller has emptied to its header row), the other records go to the sink;
// at the end the header cell (0, 0) gets "Matricola", CR and the update
// note. Returns the number of "SOG" records.
qsizetype ApplyAnswer(QStringView answer, TextGrid& owned, OwnedAnswerSink& sink);

// Birth date of an owned subject as dd-mm-yyyy; empty stays empty, a text
// that is not a date is returned as received.
QString FormatBirthDate(const QString& text);

// "PR" -> "03", "PN" -> "18", "CA" -> "61", anything else unchanged.
QString BreedCode(const QString& field);

} // namespace OwnedQuery
