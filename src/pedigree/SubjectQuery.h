#pragma once

#include "SubjectAnswer.h"
#include "server/PostReply.h"
#include "server/ServerQuery.h"

#include <QString>

#include <functional>

class TextGrid;

// The subject query: one animal's pedigree and indices from the server, and
// how the window shows them in the pedigree grid (fg) and index panel (fg2).
namespace SubjectQuery {

// The identifier as the two boxes hold it, not trimmed: the country code
// (txtMatri1) and the number (txtMatri2).
struct SubjectId
{
    QString country;
    QString number;
};

// What one query brought: how the post ended and the answer read from its
// text. A failed post's text is an error text without records, so its
// answer is empty; outcome tells that apart from a server that answered
// nothing.
struct Reply
{
    PostReply::Outcome outcome = PostReply::Outcome::Answered;
    SubjectAnswer answer;
};

// Asks the channel's server for the subject and reads the answer. Touches no
// grid and shows nothing: a rejected login is answer.rejectedLogins.
Reply Fetch(const SubjectId& subject, const ServerQuery::Credentials& credentials,
            const ServerQuery::Channel& channel);
// The same request without waiting: done gets how the post ended and its
// text, later, from the event loop (never when context is destroyed first).
// The caller reads the answer (ReplyOf) when it chooses: a ranking of bulls
// sends its next request first.
void FetchAsync(const SubjectId& subject, const ServerQuery::Credentials& credentials,
                const ServerQuery::AsyncChannel& channel, QObject* context, ServerQuery::Done done);
// What Fetch returns for a post's reply.
Reply ReplyOf(const PostReply& post);

// The whole query as the "!" button runs it: empties the identifier and name
// cells of fg2, fetches, calls onRejectedLogin once per "ERRUTE" record, and
// shows the answer in fg and fg2. Returns the caption of the ancestor count;
// shown, when given, receives the answer the grids now show.
QString Run(const SubjectId& subject, const ServerQuery::Credentials& credentials,
            const ServerQuery::Channel& channel, TextGrid& fg, TextGrid& fg2,
            const std::function<void()>& onRejectedLogin, SubjectAnswer* shown = nullptr);

// Shows an answer. fg gets the rows of the pedigree tree whose positions the
// answer names with a country code, in tree order, each exactly as the
// tree's skeleton holds it (AncestorTree) with the entry's fields written
// over it; several entries for one position write over each other, a short
// one only as far as its fields go. fg2's value cells are emptied and filled
// from the index and score records, so no value of an earlier subject stays
// beside this one. Both grids are then laid out again, and fg2 gets the
// breed caption (from the first row left), the identifier (country, a
// blank, number) and the subject's name. Returns the caption of the ancestor
// count. Each grid gets one refresh.
QString Show(const SubjectAnswer& answer, const SubjectId& subject, TextGrid& fg, TextGrid& fg2);

// Empties the value cells of the index panel (every cell a key can name).
void ClearIndexValues(TextGrid& fg2);

// "Soggetti in genealogia: N" for a pedigree grid of rowCount rows: N counts
// the ancestors (the title and the subject's rows aside), never below 0.
QString CountCaption(int rowCount);

} // namespace SubjectQuery
