#include "PedigreeAnalysis.h"

#include "KinshipGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_set>

namespace {

constexpr int Last = PedigreeAnalysis::LastPosition;

// (1/2)^g for the generations of a pedigree.
constexpr double Half[] = {1.0,      0.5,       0.25,       0.125,       0.0625,      0.03125,
                           0.015625, 0.0078125, 0.00390625, 0.001953125, 0.0009765625};

// The analysis runs after every subject query, so it avoids what costs most
// on a thousand entries: no copies of texts, no hashing of the library's, no
// allocation per entry.
QStringView Trimmed(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].isSpace())
        ++begin;
    while (end > begin && text[end - 1].isSpace())
        --end;
    return QStringView(text).mid(begin, end - begin);
}

bool Same(QStringView a, QStringView b)
{
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), std::size_t(a.size()) * sizeof(QChar)) == 0;
}

// Four UTF-16 units at a time: identifiers are a dozen characters, and this
// runs for every entry.
std::uint64_t Mix(std::uint64_t hash, QStringView text)
{
    constexpr std::uint64_t Multiplier = 0x9E3779B97F4A7C15ull;
    const char16_t* data = text.utf16();
    qsizetype i = 0;
    for (; i + 4 <= text.size(); i += 4) {
        std::uint64_t word;
        std::memcpy(&word, data + i, sizeof word);
        hash = (hash ^ word) * Multiplier;
        hash ^= hash >> 29;
    }
    std::uint64_t tail = std::uint64_t(text.size()) << 48;
    for (int shift = 0; i < text.size(); ++i, shift += 16)
        tail ^= std::uint64_t(data[i]) << shift;
    hash = (hash ^ tail) * Multiplier;
    return hash ^ (hash >> 32);
}

std::uint32_t IdentityHash(QStringView country, QStringView identifier)
{
    return std::uint32_t(Mix(Mix(0, identifier), country));
}

// An entry that names nothing stands for an unknown ancestor, as the
// pedigree grid drops it.
bool NamesAnAnimal(const PedigreeEntry& entry)
{
    return !Trimmed(entry.number).isEmpty() || !Trimmed(entry.country).isEmpty() ||
           !Trimmed(entry.name).isEmpty();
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

PedigreeFault AnimalFault(PedigreeFault::Kind kind, const PedigreeEntry& entry)
{
    PedigreeFault fault;
    fault.kind = kind;
    fault.country = entry.country;
    fault.identifier = entry.number;
    fault.name = entry.name;
    return fault;
}

// The positions of one animal, ascending: a slice of one shared array.
struct Positions
{
    const int* first;
    const int* last;
    const int* begin() const { return first; }
    const int* end() const { return last; }
    std::size_t size() const { return std::size_t(last - first); }
    int front() const { return *first; }
    std::vector<int> toVector() const { return std::vector<int>(first, last); }
};

} // namespace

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

PedigreeAnalysis PedigreeAnalysis::Analyse(const std::vector<PedigreeEntry>& entries,
                                           int paletteSize)
{
    std::vector<PlacedEntry> placed;
    placed.reserve(entries.size());
    for (const PedigreeEntry& entry : entries)
        placed.push_back({entry.position, &entry});
    return AnalysePlaced(placed, paletteSize);
}

PedigreeAnalysis PedigreeAnalysis::AnalysePlaced(const std::vector<PlacedEntry>& placed,
                                                 int paletteSize)
{
    PedigreeAnalysis result;
    const auto entryOf = [&placed](int i) -> const PedigreeEntry& {
        return *placed[std::size_t(i)].entry;
    };

    // The entry of each position: the last one, as in the grid.
    std::array<int, Last + 1> entryAt;
    entryAt.fill(-1);
    std::array<int, Last + 1> named{};
    // The deepest position named: past it every table below keeps its
    // initial value, so the passes over positions stop there.
    int top = 0;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const int position = placed[i].position;
        if (position < 1 || position > Last) {
            const PedigreeEntry& entry = *placed[i].entry;
            PedigreeFault fault;
            fault.kind = PedigreeFault::Kind::UnusablePosition;
            fault.positionText = position == entry.position && !entry.positionText.isEmpty()
                                     ? entry.positionText
                                     : QString::number(position);
            result.faults.push_back(std::move(fault));
            continue;
        }
        ++named[std::size_t(position)];
        entryAt[std::size_t(position)] = int(i);
        top = std::max(top, position);
    }
    std::array<bool, Last + 1> known{};
    for (int p = 1; p <= top; ++p) {
        if (named[std::size_t(p)] > 1) {
            PedigreeFault fault;
            fault.kind = PedigreeFault::Kind::DuplicatePosition;
            fault.positions = {p};
            fault.entries = named[std::size_t(p)];
            result.faults.push_back(std::move(fault));
        }
        const int entry = entryAt[std::size_t(p)];
        known[std::size_t(p)] = entry >= 0 && NamesAnAnimal(entryOf(entry));
        result.hasPedigree = result.hasPedigree || known[std::size_t(p)];
    }

    // Completeness.
    for (int g = 1; g <= Generations; ++g)
        result.generations[std::size_t(g)].possible = 1 << g;
    for (int p = 2; p <= top; ++p) {
        if (!known[std::size_t(p)])
            continue;
        const int g = GenerationOf(p);
        ++result.generations[std::size_t(g)].known;
        result.equivalentGenerations += Half[g];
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

    // Identities: an open-addressed table of the lowest position of each
    // animal, twice as large as the pedigree.
    constexpr std::size_t TableSize = 2048;
    std::array<short, TableSize> table;
    table.fill(-1);
    std::array<std::uint32_t, TableSize> tableHash{};
    std::array<QStringView, Last + 1> countryAt{};
    std::array<QStringView, Last + 1> identifierAt{};
    std::array<int, Last + 1> animalAt; // index into animals, -1 unidentified or unknown
    animalAt.fill(-1);
    struct Animal
    {
        int entry = -1; // the entry of its lowest position
        int count = 0;  // positions it fills
        int start = 0;  // where they begin in the shared array
    };
    std::vector<Animal> animals;
    int unidentified = 0;
    bool anyRepeat = false;
    for (int p = 1; p <= top; ++p) {
        if (!known[std::size_t(p)])
            continue;
        const PedigreeEntry& entry = entryOf(entryAt[std::size_t(p)]);
        const QStringView identifier = Trimmed(entry.number);
        if (identifier.isEmpty()) {
            unidentified += p >= 2 ? 1 : 0;
            continue;
        }
        const QStringView country = Trimmed(entry.country);
        countryAt[std::size_t(p)] = country;
        identifierAt[std::size_t(p)] = identifier;
        const std::uint32_t hash = IdentityHash(country, identifier);
        std::size_t slot = hash & (TableSize - 1);
        for (;; slot = (slot + 1) & (TableSize - 1)) {
            const int first = table[slot];
            if (first < 0) {
                table[slot] = short(p);
                tableHash[slot] = hash;
                animalAt[std::size_t(p)] = int(animals.size());
                animals.push_back({entryAt[std::size_t(p)], 1, 0});
                break;
            }
            if (tableHash[slot] == hash && Same(identifierAt[std::size_t(first)], identifier) &&
                Same(countryAt[std::size_t(first)], country)) {
                const int animal = animalAt[std::size_t(first)];
                animalAt[std::size_t(p)] = animal;
                ++animals[std::size_t(animal)].count;
                anyRepeat = true;
                break;
            }
        }
    }
    result.distinctAnimals = unidentified + int(animals.size());
    if (animalAt[1] >= 0 && animals[std::size_t(animalAt[1])].count == 1)
        --result.distinctAnimals; // the subject, when it is not also an ancestor
    // Without a repeated animal the pedigree is a tree: no two lines meet,
    // F is 0 and nothing is listed.
    if (!anyRepeat)
        return result;

    std::vector<int> flatPositions(std::size_t{Last});
    {
        int start = 0;
        for (Animal& animal : animals) {
            animal.start = start;
            start += animal.count;
            animal.count = 0;
        }
        for (int p = 1; p <= top; ++p) {
            const int a = animalAt[std::size_t(p)];
            if (a >= 0) {
                Animal& animal = animals[std::size_t(a)];
                flatPositions[std::size_t(animal.start + animal.count++)] = p;
            }
        }
    }
    const auto positionsOf = [&](int a) {
        const Animal& animal = animals[std::size_t(a)];
        const int* first = flatPositions.data() + animal.start;
        return Positions{first, first + animal.count};
    };
    for (int a = 0; a < int(animals.size()); ++a) {
        const Positions positions = positionsOf(a);
        const bool asDam =
            std::any_of(positions.begin(), positions.end(), [](int p) { return p % 2 == 0; });
        const bool asSire = std::any_of(positions.begin(), positions.end(),
                                        [](int p) { return p % 2 == 1 && p > 1; });
        if (asDam && asSire) {
            PedigreeFault fault = AnimalFault(PedigreeFault::Kind::SexConflict,
                                              entryOf(animals[std::size_t(a)].entry));
            fault.positions = positions.toVector();
            result.faults.push_back(std::move(fault));
        }
    }

    // The graph of distinct animals. A position without an identified
    // animal is an animal of its own, kept when something is known above it
    // (its parents may still be related to others).
    std::array<bool, Last + 1> informative{};
    for (int p = top; p >= 1; --p) {
        informative[std::size_t(p)] =
            known[std::size_t(p)] || (2 * p <= Last && (informative[std::size_t(2 * p)] ||
                                                        informative[std::size_t(2 * p + 1)]));
    }
    const int animalCount = int(animals.size());
    std::array<int, Last + 1> nodeAt;
    nodeAt.fill(-1);
    int nodes = animalCount;
    for (int p = 1; p <= top; ++p) {
        if (informative[std::size_t(p)])
            nodeAt[std::size_t(p)] =
                animalAt[std::size_t(p)] >= 0 ? animalAt[std::size_t(p)] : nodes++;
    }
    const auto nodeOf = [&nodeAt](int p) { return p <= Last ? nodeAt[std::size_t(p)] : -1; };
    const auto identifiedAt = [&animalAt](int p) {
        return p <= Last && animalAt[std::size_t(p)] >= 0;
    };

    KinshipGraph graph(nodes);
    for (int p = 1; p <= top; ++p) {
        if (nodeAt[std::size_t(p)] >= animalCount)
            graph.setParents(nodeAt[std::size_t(p)], nodeOf(2 * p), nodeOf(2 * p + 1));
    }
    for (int a = 0; a < animalCount; ++a) {
        const Animal& animal = animals[std::size_t(a)];
        const Positions positions = positionsOf(a);
        int parents[2] = {-1, -1}; // dam, sire
        for (int slot = 0; slot < 2; ++slot) {
            int chosenPosition = 0;
            for (int p : positions) {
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
                    PedigreeFault fault =
                        AnimalFault(PedigreeFault::Kind::ConflictingParents, entryOf(animal.entry));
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
    for (int p = 1; p <= top; ++p) {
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
                (named < 0 || positionsOf(node).front() < positionsOf(named).front()))
                named = node;
        }
        if (named < 0 || !looped.insert(named).second)
            continue;
        PedigreeFault fault =
            AnimalFault(PedigreeFault::Kind::Loop, entryOf(animals[std::size_t(named)].entry));
        fault.positions = positionsOf(named).toVector();
        result.faults.push_back(std::move(fault));
    }

    const KinshipGraph::Coancestry parents = graph.coancestry(nodeOf(2), nodeOf(3));
    result.inbreeding = parents.value;
    std::vector<const KinshipGraph::Contribution*> commonOf(std::size_t(nodes), nullptr);
    for (const KinshipGraph::Contribution& common : parents.common)
        commonOf[std::size_t(common.ancestor)] = &common;

    for (int a = 0; a < animalCount; ++a) {
        const Animal& animal = animals[std::size_t(a)];
        const Positions positions = positionsOf(a);
        const KinshipGraph::Contribution* common = commonOf[std::size_t(a)];
        if (positions.size() < 2 && !common)
            continue;
        const PedigreeEntry& entry = entryOf(animal.entry);
        RepeatedAncestor repeated;
        repeated.country = entry.country;
        repeated.identifier = entry.number;
        repeated.name = entry.name;
        repeated.positions = positions.toVector();
        repeated.generations.reserve(positions.size());
        for (int p : positions) {
            const int g = GenerationOf(p);
            repeated.generations.push_back(g);
            if (p >= 2)
                repeated.bloodShare += Half[g];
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
    for (int p = 1; p <= top; ++p) {
        const int node = nodeAt[std::size_t(p)];
        if (node < animalCount || !commonOf[std::size_t(node)] ||
            commonOf[std::size_t(node)]->share <= 0)
            continue;
        RepeatedAncestor unidentified;
        if (entryAt[std::size_t(p)] >= 0) {
            const PedigreeEntry& entry = entryOf(entryAt[std::size_t(p)]);
            unidentified.country = entry.country;
            unidentified.name = entry.name;
        }
        unidentified.positions = {p};
        unidentified.generations = {GenerationOf(p)};
        unidentified.bloodShare = p >= 2 ? Half[GenerationOf(p)] : 0;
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
