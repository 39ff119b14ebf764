#pragma once

#include <QString>

#include <vector>

// The candidate bulls of one virtual mating: each bull once, at most
// VirtualMating::MaxCandidates, in the order they were added.
class CandidateList
{
public:
    struct Bull
    {
        QString country;
        QString identifier;
    };

    enum class AddOutcome
    {
        Added,
        AlreadyListed, // the same country code and identifier, trimmed
        ListFull,
        NoIdentifier, // the identifier is empty or blank
    };

    // Adds the bull with its texts trimmed.
    AddOutcome add(const QString& country, const QString& identifier);
    // False when index is out of range.
    bool removeAt(int index);
    void clear() { m_bulls.clear(); }

    int indexOf(const QString& country, const QString& identifier) const;
    int size() const { return int(m_bulls.size()); }
    bool isEmpty() const { return m_bulls.empty(); }
    const std::vector<Bull>& bulls() const { return m_bulls; }

private:
    std::vector<Bull> m_bulls;
};
