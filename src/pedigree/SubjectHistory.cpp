/*
 * visit appends subjects to a deque, drops the steps ahead of the current one and keeps m_current
 * on the newest step. back and forward only move m_current one place.
 */
#include "SubjectHistory.h"

namespace {

bool Same(const SubjectQuery::SubjectId& a, const SubjectQuery::SubjectId& b)
{
    // Exactly as the boxes held them: a query for "it" is another query.
    return a.country == b.country && a.number == b.number;
}

} // namespace

void SubjectHistory::visit(const SubjectQuery::SubjectId& subject)
{
    // A query for the current subject again leaves the history as it was.
    if (!m_steps.empty() && Same(m_steps[m_current], subject))
        return;
    if (!m_steps.empty())
        m_steps.erase(m_steps.begin() + std::ptrdiff_t(m_current) + 1, m_steps.end());
    m_steps.push_back(subject);
    // The 101st step pushes out the oldest, and m_current is set again from the new size.
    if (m_steps.size() > Limit)
        m_steps.pop_front();
    m_current = m_steps.size() - 1;
}

std::optional<SubjectQuery::SubjectId> SubjectHistory::back()
{
    if (!canGoBack())
        return std::nullopt;
    --m_current;
    return m_steps[m_current];
}

std::optional<SubjectQuery::SubjectId> SubjectHistory::forward()
{
    if (!canGoForward())
        return std::nullopt;
    ++m_current;
    return m_steps[m_current];
}

std::optional<SubjectQuery::SubjectId> SubjectHistory::current() const
{
    if (m_steps.empty())
        return std::nullopt;
    return m_steps[m_current];
}
