#pragma once

#include "SubjectQuery.h"

#include <cstddef>
#include <deque>
#include <optional>

// The subjects shown on the search tab, in the order they were asked for,
// and where the member stands among them, as a browser keeps its pages: a
// step back and a step forward, and a new subject after a step back drops
// the steps ahead. Held in memory only, at most Limit steps (the oldest go).
//
// A query for the subject that is the current step is no new step (it is
// the same page again), so the window records every query it runs without
// asking why it runs: going back makes the earlier step current and runs
// its query, which then finds itself current.
class SubjectHistory final
{
public:
    static constexpr std::size_t Limit = 100;

    // A query was run for this subject: it becomes the current step.
    void visit(const SubjectQuery::SubjectId& subject);

    bool canGoBack() const { return m_current > 0; }
    bool canGoForward() const { return m_current + 1 < m_steps.size(); }

    // Moves one step and returns the subject to show there; nothing when
    // there is no step that way.
    std::optional<SubjectQuery::SubjectId> back();
    std::optional<SubjectQuery::SubjectId> forward();

    std::size_t size() const { return m_steps.size(); }
    // The subject shown now; nothing before the first query.
    std::optional<SubjectQuery::SubjectId> current() const;

private:
    std::deque<SubjectQuery::SubjectId> m_steps;
    std::size_t m_current = 0; // index of the current step when there is one
};
