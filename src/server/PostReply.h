#pragma once

#include <QString>

// How one post of a query to the server ended, and its text. Every outcome
// carries the text that PostSoapRequest returns: the server's result when it
// answered, otherwise "Error: N - description", which holds no record. The
// window shows only what the text yields; callers that run queries on their
// own (one bull after another) tell the outcomes apart.
struct PostReply
{
    enum class Outcome
    {
        Answered,         // the server answered; text is its result
        InvalidUrl,       // the URL could not be sent at all
        Unreachable,      // connection refused, host or network not found
        TimedOut,         // the server sent nothing for longer than the idle limit
        NetworkError,     // any other failure on the way (connection lost, protocol)
        UnreadableAnswer, // an answer came but its result element could not be cut out
    };

    Outcome outcome = Outcome::Answered;
    QString text;

    bool answered() const { return outcome == Outcome::Answered; }
};
