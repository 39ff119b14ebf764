#include "PedigreeAnalysis.h"

#include "KinshipGraph.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr int Last = PedigreeAnalysis::LastPosition;

// Views into the entries, which outlive one analysis: no copies of the texts.
struct IdentityKey
{
    QStringView country;
    QStringView identifier;
    bool operator==(const IdentityKey& other) const
    {
        return country == other.country && identifier == other.identifier;
    }
};

struct IdentityHash
{
    std::size_t operator()(const IdentityKey& key) const
    {
        return qHash(key.identifier, qHash(key.country));
    }
};

struct Animal
{
    int entry = -1;             // the entry of its lowest position
    std::vector<int> positions; // ascending
};

bool IsBlank(const QString& text)
{
    return QStringView(text).trimmed().isEmpty();
}

// An entry that names nothing stands for an unknown ancestor, as the
// pedigree grid drops it.
bool NamesAnAnimal(const AncestorEntry& entry)
{
    return !IsBlank(entry.country) || !IsBlank(entry.identifier) || !IsBlank(entry.name);
}

// 2 when the position lies on the dam's side, 3 on the sire's, 0 for the
// subject.
int SideOf(int position)
{
    const int generation = PedigreeAnalysis::GenerationOf(position);
    return generation >= 1 ? position >> (generation - 1) : 0;
}

// Contributions compared at a resolution far below anything shown, so
// equal contributions reached by different sums still tie.
long long RankKey(double contribution)
{
    return std::llround(contribution * 1e12);
}

PedigreeFault AnimalFault(PedigreeFault::Kind kind, const AncestorEntry& entry)
{
    PedigreeFault fault;
    fault.kind = kind;
    fault.country = entry.country;
    fault.identifier = entry.identifier;
    fault.name = entry.name;
    return fault;
}

} // namespace

int PedigreeAnalysis::GenerationOf(int position)
{
    if (position < 1 || position > Last)
        return -1;
    int generation = 0;
    while ((position >> (generation + 1)) != 0)
        ++generation;
    return generation;
}

int PedigreeAnalysis::ancestorAt(int position) const
{
    if (position < 1 || position > Last)
        return -1;
    return m_ancestorAt[std::size_t(position)];
}

double PedigreeAnalysis::contributionTotal() const
{
    double total = 0;
    for (const RepeatedAncestor& ancestor : ancestors)
        total += ancestor.contribution;
    return total;
}

PedigreeAnalysis PedigreeAnalysis::Analyse(const std::vector<AncestorEntry>& entries,
                                           int paletteSize)
{
    PedigreeAnalysis result;

    // The entry of each position: the last one, as in the grid.
    std::array<int, Last + 1> entryAt;
    entryAt.fill(-1);
    std::array<int, Last + 1> named{};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const AncestorEntry& entry = entries[i];
        if (entry.position < 1 || entry.position > Last) {
            PedigreeFault fault;
            fault.kind = PedigreeFault::Kind::UnusablePosition;
            fault.positionText =
                entry.positionText.isEmpty() ? QString::number(entry.position) : entry.positionText;
            result.faults.push_back(std::move(fault));
            continue;
        }
        ++named[std::size_t(entry.position)];
        entryAt[std::size_t(entry.position)] = int(i);
    }
    std::array<bool, Last + 1> known{};
    for (int p = 1; p <= Last; ++p) {
        if (named[std::size_t(p)] > 1) {
            PedigreeFault fault;
            fault.kind = PedigreeFault::Kind::DuplicatePosition;
            fault.positions = {p};
            fault.entries = named[std::size_t(p)];
            result.faults.push_back(std::move(fault));
        }
        const int entry = entryAt[std::size_t(p)];
        known[std::size_t(p)] = entry >= 0 && NamesAnAnimal(entries[std::size_t(entry)]);
        result.hasPedigree = result.hasPedigree || known[std::size_t(p)];
    }

    // Completeness.
    for (int g = 1; g <= Generations; ++g)
        result.generations[std::size_t(g)].possible = 1 << g;
    for (int p = 2; p <= Last; ++p) {
        if (!known[std::size_t(p)])
            continue;
        const int g = GenerationOf(p);
        ++result.generations[std::size_t(g)].known;
        result.equivalentGenerations += std::ldexp(1.0, -g);
        ++result.positionsFilled;
        result.deepestGeneration = std::max(result.deepestGeneration, g);
    }
    while (result.completeGenerations < Generations) {
        const GenerationCount& next =
            result.generations[std::size_t(result.completeGenerations + 1)];
        if (next.known != next.possible)
            break;
        ++result.completeGenerations;
    }

    // Identities.
    std::vector<Animal> animals;
    std::array<int, Last + 1> animalAt;
    animalAt.fill(-1);
    std::unordered_map<IdentityKey, int, IdentityHash> animalOf;
    animalOf.reserve(std::size_t(Last));
    int unidentified = 0;
    for (int p = 1; p <= Last; ++p) {
        if (!known[std::size_t(p)])
            continue;
        const AncestorEntry& entry = entries[std::size_t(entryAt[std::size_t(p)])];
        const IdentityKey key{QStringView(entry.country).trimmed(),
                              QStringView(entry.identifier).trimmed()};
        if (key.identifier.isEmpty()) {
            unidentified += p >= 2 ? 1 : 0;
            continue;
        }
        const auto [found, added] = animalOf.emplace(key, int(animals.size()));
        if (added)
            animals.push_back({entryAt[std::size_t(p)], {}});
        animals[std::size_t(found->second)].positions.push_back(p);
        animalAt[std::size_t(p)] = found->second;
    }
    result.distinctAnimals = unidentified;
    bool anyRepeat = false;
    for (const Animal& animal : animals) {
        if (animal.positions.back() >= 2)
            ++result.distinctAnimals;
        anyRepeat = anyRepeat || animal.positions.size() > 1;
        const bool asDam = std::any_of(animal.positions.begin(), animal.positions.end(),
                                       [](int p) { return p % 2 == 0; });
        const bool asSire = std::any_of(animal.positions.begin(), animal.positions.end(),
                                        [](int p) { return p % 2 == 1 && p > 1; });
        if (asDam && asSire) {
            PedigreeFault fault =
                AnimalFault(PedigreeFault::Kind::SexConflict, entries[std::size_t(animal.entry)]);
            fault.positions = animal.positions;
            result.faults.push_back(std::move(fault));
        }
    }
    // Without a repeated animal the pedigree is a tree: no two lines meet,
    // F is 0 and nothing is listed.
    if (!anyRepeat)
        return result;

    // The graph of distinct animals. A position without an identified
    // animal is an animal of its own, kept when something is known above it
    // (its parents may still be related to others).
    std::array<bool, Last + 1> informative{};
    for (int p = Last; p >= 1; --p) {
        informative[std::size_t(p)] =
            known[std::size_t(p)] || (2 * p <= Last && (informative[std::size_t(2 * p)] ||
                                                        informative[std::size_t(2 * p + 1)]));
    }
    const int animalCount = int(animals.size());
    std::array<int, Last + 1> nodeAt;
    nodeAt.fill(-1);
    int nodes = animalCount;
    for (int p = 1; p <= Last; ++p) {
        if (informative[std::size_t(p)])
            nodeAt[std::size_t(p)] =
                animalAt[std::size_t(p)] >= 0 ? animalAt[std::size_t(p)] : nodes++;
    }
    const auto nodeOf = [&nodeAt](int p) { return p <= Last ? nodeAt[std::size_t(p)] : -1; };
    const auto identifiedAt = [&animalAt](int p) {
        return p <= Last && animalAt[std::size_t(p)] >= 0;
    };

    KinshipGraph graph(nodes);
    for (int p = 1; p <= Last; ++p) {
        if (nodeAt[std::size_t(p)] >= animalCount)
            graph.setParents(nodeAt[std::size_t(p)], nodeOf(2 * p), nodeOf(2 * p + 1));
    }
    for (int a = 0; a < animalCount; ++a) {
        const Animal& animal = animals[std::size_t(a)];
        int parents[2] = {-1, -1}; // dam, sire
        for (int slot = 0; slot < 2; ++slot) {
            int chosenPosition = 0;
            for (int p : animal.positions) {
                const int parentPosition = 2 * p + slot;
                const int parent = nodeOf(parentPosition);
                if (parent < 0)
                    continue;
                if (parents[slot] < 0) {
                    parents[slot] = parent;
                    chosenPosition = p;
                } else if (parent != parents[slot] && identifiedAt(parentPosition) &&
                           identifiedAt(2 * chosenPosition + slot)) {
                    // An unidentified parent may be the same animal as an
                    // identified one: only two identities conflict.
                    PedigreeFault fault = AnimalFault(PedigreeFault::Kind::ConflictingParents,
                                                      entries[std::size_t(animal.entry)]);
                    fault.positions = {chosenPosition, p};
                    fault.damLink = slot == 0;
                    result.faults.push_back(std::move(fault));
                }
            }
        }
        graph.setParents(a, parents[0], parents[1]);
    }

    // Cycles are cut from the subject outwards, positions in order, so the
    // same answer always loses the same links.
    std::vector<int> starts;
    for (int p = 1; p <= Last; ++p) {
        if (nodeAt[std::size_t(p)] >= 0)
            starts.push_back(nodeAt[std::size_t(p)]);
    }
    std::unordered_set<int> looped;
    for (const KinshipGraph::Cut& cut : graph.breakLoops(starts)) {
        // Name the identified animal of the cycle that comes first in the
        // pedigree; every cycle has one, as unidentified positions only
        // link upwards.
        int named = -1;
        for (int node : cut.cycle) {
            if (node < animalCount &&
                (named < 0 || animals[std::size_t(node)].positions.front() <
                                  animals[std::size_t(named)].positions.front()))
                named = node;
        }
        if (named < 0 || !looped.insert(named).second)
            continue;
        PedigreeFault fault = AnimalFault(PedigreeFault::Kind::Loop,
                                          entries[std::size_t(animals[std::size_t(named)].entry)]);
        fault.positions = animals[std::size_t(named)].positions;
        result.faults.push_back(std::move(fault));
    }

    const KinshipGraph::Coancestry parents = graph.coancestry(nodeOf(2), nodeOf(3));
    result.inbreeding = parents.value;
    std::vector<const KinshipGraph::Contribution*> commonOf(std::size_t(nodes), nullptr);
    for (const KinshipGraph::Contribution& common : parents.common)
        commonOf[std::size_t(common.ancestor)] = &common;

    for (int a = 0; a < animalCount; ++a) {
        const Animal& animal = animals[std::size_t(a)];
        const KinshipGraph::Contribution* common = commonOf[std::size_t(a)];
        if (animal.positions.size() < 2 && !common)
            continue;
        const AncestorEntry& entry = entries[std::size_t(animal.entry)];
        RepeatedAncestor repeated;
        repeated.country = entry.country;
        repeated.identifier = entry.identifier;
        repeated.name = entry.name;
        repeated.positions = animal.positions;
        for (int p : animal.positions) {
            const int g = GenerationOf(p);
            repeated.generations.push_back(g);
            if (p >= 2)
                repeated.bloodShare += std::ldexp(1.0, -g);
            repeated.damSide = repeated.damSide || SideOf(p) == 2;
            repeated.sireSide = repeated.sireSide || SideOf(p) == 3;
        }
        if (common) {
            repeated.damSide = repeated.sireSide = true;
            repeated.contribution = common->share;
            repeated.ownInbreeding = graph.inbreedingOfCommon(a);
        }
        result.ancestors.push_back(std::move(repeated));
    }
    // An unidentified animal is one position and never a repeat, yet when the
    // subject comes back as its own parent, the other parent can be reached
    // from both sides. Listed so the shares still add up to F.
    for (int p = 1; p <= Last; ++p) {
        const int node = nodeAt[std::size_t(p)];
        if (node < animalCount || !commonOf[std::size_t(node)] ||
            commonOf[std::size_t(node)]->share <= 0)
            continue;
        RepeatedAncestor unidentified;
        if (entryAt[std::size_t(p)] >= 0) {
            const AncestorEntry& entry = entries[std::size_t(entryAt[std::size_t(p)])];
            unidentified.country = entry.country;
            unidentified.name = entry.name;
        }
        unidentified.positions = {p};
        unidentified.generations = {GenerationOf(p)};
        unidentified.bloodShare = p >= 2 ? std::ldexp(1.0, -GenerationOf(p)) : 0;
        unidentified.damSide = unidentified.sireSide = true;
        unidentified.contribution = commonOf[std::size_t(node)]->share;
        unidentified.ownInbreeding = graph.inbreedingOfCommon(node);
        result.ancestors.push_back(std::move(unidentified));
    }
    std::sort(result.ancestors.begin(), result.ancestors.end(),
              [](const RepeatedAncestor& x, const RepeatedAncestor& y) {
                  const long long kx = RankKey(x.contribution);
                  const long long ky = RankKey(y.contribution);
                  if (kx != ky)
                      return kx > ky;
                  return x.firstPosition() < y.firstPosition();
              });

    std::vector<int> coloured;
    for (std::size_t i = 0; i < result.ancestors.size(); ++i) {
        const RepeatedAncestor& ancestor = result.ancestors[i];
        if (ancestor.positions.size() > 1)
            coloured.push_back(int(i));
        for (int p : ancestor.positions)
            result.m_ancestorAt[std::size_t(p)] = short(i);
    }
    std::sort(coloured.begin(), coloured.end(), [&result](int x, int y) {
        return result.ancestors[std::size_t(x)].firstPosition() <
               result.ancestors[std::size_t(y)].firstPosition();
    });
    const int palette = std::max(1, paletteSize);
    for (std::size_t rank = 0; rank < coloured.size(); ++rank)
        result.ancestors[std::size_t(coloured[rank])].colourIndex = int(rank) % palette;
    return result;
}
