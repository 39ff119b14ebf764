/*
 * Keeps the candidate bulls as a vector of trimmed country and identifier pairs. add() trims both
 * texts and then rejects, in order, a blank identifier, a bull already listed and a full list.
 * indexOf() trims its own arguments too, so surrounding spaces never decide whether a bull
 * matches.
 */
#include "CandidateList.h"

#include "VirtualMating.h"

CandidateList::AddOutcome CandidateList::add(const QString& country, const QString& identifier)
{
    const QString trimmedIdentifier = identifier.trimmed();
    if (trimmedIdentifier.isEmpty())
        return AddOutcome::NoIdentifier;
    const QString trimmedCountry = country.trimmed();
    // The duplicate check runs before the size check, so adding a listed bull to a full list
    // reports AlreadyListed, not ListFull.
    if (indexOf(trimmedCountry, trimmedIdentifier) >= 0)
        return AddOutcome::AlreadyListed;
    if (size() >= VirtualMating::MaxCandidates)
        return AddOutcome::ListFull;
    m_bulls.push_back({trimmedCountry, trimmedIdentifier});
    return AddOutcome::Added;
}

bool CandidateList::removeAt(int index)
{
    if (index < 0 || index >= size())
        return false;
    m_bulls.erase(m_bulls.begin() + index);
    return true;
}

int CandidateList::indexOf(const QString& country, const QString& identifier) const
{
    const QString trimmedCountry = country.trimmed();
    const QString trimmedIdentifier = identifier.trimmed();
    for (std::size_t i = 0; i < m_bulls.size(); ++i) {
        if (m_bulls[i].country == trimmedCountry && m_bulls[i].identifier == trimmedIdentifier)
            return int(i);
    }
    return -1;
}
