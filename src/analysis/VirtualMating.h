#pragma once

#include "PedigreeAnalysis.h"

#include <QString>

#include <vector>

// The calf a cow and a bull would have: its pedigree, its inbreeding and what
// the breeder should know about the pair.
namespace VirtualMating {

// Most bulls one ranking takes.
inline constexpr int MaxCandidates = 30;

// An animal as fetched: the identifier asked for and the pedigree entries of
// its answer, in the answer's order.
struct MatingAnimal
{
    QString country;
    QString identifier;
    std::vector<PedigreeEntry> pedigree;
};

// Where the cow's (dam) or bull's (sire) position p goes in the calf's
// pedigree: p + 2^g for the dam, p + 2^(g+1) for the sire, g the generation
// of p. 0 when p is outside 1..1023 or the calf's position would pass 1023
// (the ancestor is in the calf's tenth generation).
int CalfPositionOfDam(int position);
int CalfPositionOfSire(int position);

// The calf's pedigree: the cow at 2, the bull at 3, their ancestors moved one
// generation down; nothing at 1. Entries whose position is unusable or falls
// beyond 1023 are left out; the rest keep their order (the cow's first), so a
// duplicated position resolves as in the animal's own pedigree.
std::vector<PedigreeEntry> CalfPedigree(const std::vector<PedigreeEntry>& cow,
                                        const std::vector<PedigreeEntry>& bull);

enum Warning : unsigned
{
    SameAnimal = 1u << 0,          // the bull is the cow
    BullIsSireOfCow = 1u << 1,     // at the cow's position 3
    BullIsAncestorOfCow = 1u << 2, // elsewhere among her ancestors
    CowIsDamOfBull = 1u << 3,      // at the bull's position 2
    CowIsAncestorOfBull = 1u << 4, // elsewhere among his ancestors
    BullMarkedFemale = 1u << 5,    // the bull's own entry has sex code "2"
    CowNotMarkedFemale = 1u << 6,  // the cow's own entry has another sex code
};

struct AncestorShare
{
    QString country;
    QString identifier;
    QString name;
    double contribution = 0;
};

struct MatingResult
{
    // The bull's identity, trimmed (see Evaluate), and his own entry's name.
    QString bullCountry;
    QString bullIdentifier;
    QString bullName;
    double calfInbreeding = 0;
    // The calf's common ancestors with the largest contributions, at most
    // two, largest first.
    std::vector<AncestorShare> topAncestors;
    double calfEquivalentGenerations = 0;
    unsigned warnings = 0; // Warning bits
    // Nearest generation at which the bull is among the cow's ancestors,
    // and the reverse; 0 when not.
    int bullGenerationInCow = 0;
    int cowGenerationInBull = 0;
    PedigreeAnalysis calf; // the whole analysis of the calf's pedigree
};

// Everything about one pair. Identities are compared as in the pedigree
// analysis; an animal is identified by its own entry (position 1) when the
// answer has one with an identifier, else by the identifier asked for.
MatingResult Evaluate(const MatingAnimal& cow, const MatingAnimal& bull);

// Ranking order: calf's F ascending; equal F (to 1e-12) by the bull's
// country code and identifier; then as given (the sort is stable).
bool RanksBefore(const MatingResult& a, const MatingResult& b);
void Rank(std::vector<MatingResult>& results);

} // namespace VirtualMating
