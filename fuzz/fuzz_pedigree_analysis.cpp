// The pedigree analysis of one subject's entries, and its marks on the
// pedigree grid, over pedigrees built from the input's bytes instead of read
// from an answer text. A random answer text almost never names one animal
// twice; here a small herd fills the positions, so repeated and common
// ancestors, loops, conflicting parents and sex conflicts are the rule.
//
// The input:
//   byte 0   herd size n = 1 + (b & 31); depth D = 2 + (b >> 5), at most 9
//   byte 1   bit 0: entries sent from the deepest position up; bit 1: an
//            empty entry for each unknown parent of a known animal; bits
//            2-4: palette size given to the analysis (0 for the default);
//            bits 5-7: which listed ancestor is then chosen in the grid
//   n times  3 bytes, animal i: its dam, its sire, its look.
//            Dam and sire: with bit 7 set, (b & 127) % (i + 1) among the
//            animals before it, i for unknown; otherwise b % (k + 1) among
//            the k females (males) before it, k for unknown.
//            Look: bit 0 female; bits 1-3 form of the country code; bit 4
//            numbered as a twin (animals 2j and 2j+1 share a number, told
//            apart by the country only); bit 5 number padded with blanks;
//            bit 6 no number; bit 7 no name.
//   then     changes of 3 bytes (op, position, argument), at most MaxChanges.
// The last animal is the subject; the pedigree is its ancestry in the herd
// down to generation D, then the changes are made to it.
//
// What the analysis reports is checked against what the input made: the
// known positions and generations, every repeated animal listed with its
// positions, the faults (duplicate and unusable positions, sex conflicts and
// conflicting parents exactly, a loop when and only when the parent links
// close a cycle), contributions that add up to F, and F itself against the
// tabular method over the same animals when they form no cycle. Then the
// entries are shown in the grids the process keeps, as the window shows them,
// and exactly the rows of animals at more than one position must carry a
// colour and a note; choosing a listed ancestor makes its first row current
// and underlines all of its rows.

#include "AncestorTree.h"
#include "FuzzCheck.h"
#include "Library.h"
#include "PedigreeAnalysis.h"
#include "PedigreeLayout.h"
#include "RepeatPalette.h"
#include "RepeatedAncestorMarks.h"
#include "SubjectAnswer.h"
#include "SubjectQuery.h"
#include "TextGrid.h"
#include "TextGridModel.h"

#include <QColor>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace PedigreeLayout;

constexpr int Last = PedigreeAnalysis::LastPosition;
constexpr int MaxAnimals = 32;
constexpr int MaxChanges = 48;
constexpr int FullFields = PedigreeEntry::SexField + 1;
// The tabular method fills a square of this many animals at most; larger
// pedigrees are still checked for everything else.
constexpr int MaxTabularNodes = 128;

struct CountryForm
{
    const char* text;
    int id;         // the country once trimmed: 0 none, 1 IT, 2 FR
    bool gridBlank; // the grid shows no row for it (blanks only)
};

constexpr CountryForm CountryForms[] = {
    {"IT", 1, false}, {"FR", 2, false},   {" IT ", 1, false}, {"", 0, true},
    {"  ", 0, true},  {"\tFR", 2, false}, {"IT", 1, false},   {"FR", 2, false},
};

// How many fields a second entry for a position carries: all of them, the
// position only, up to the country code, up to the number.
constexpr std::uint8_t SecondEntryFields[] = {FullFields, 2, 3, 4};

// Position texts no tree has: none of them reads as a whole number 1..1023.
constexpr const char* UnusablePositions[] = {
    "", "0", "1024", "-5", "2.5", "abc", "99999999999", "- 0",
};

struct Animal
{
    int dam = -1;
    int sire = -1;
    bool female = false;
    int country = 0;   // into CountryForms
    int numberId = -1; // -1: no number
    bool padded = false;
    bool named = true;
};

// What the input put at a position before the entries are written.
struct Placed
{
    enum Kind : std::uint8_t
    {
        None,  // no entry
        Blank, // an entry that names nothing
        Beast, // an entry of animal
    };
    Kind kind = None;
    std::uint8_t fields = FullFields;
    std::int8_t animal = -1;
};

// An entry written after those of the positions: a second one for a
// position, or one for a position no tree has.
struct Extra
{
    int position = 0; // 0: UnusablePositions[text]
    int text = 0;
    Placed placed;
};

// What each written entry says, as the input meant it.
struct EntryMeta
{
    int position = 0; // 0 when unusable
    int key = -1;     // identity (number and country once trimmed), -1 none
    bool namesAnimal = false;
    bool hasCountry = false; // carries the country field
    bool countryBlank = true;
};

struct State
{
    TextGrid fg;
    TextGrid fg2;
    SubjectAnswer answer;
    RepeatedAncestorMarks marks;

    // Texts made once and shared by every entry that carries them.
    std::array<QString, Last + 1> positionText;
    std::array<QString, std::size(UnusablePositions)> unusableText;
    std::array<QString, std::size(CountryForms)> country;
    std::array<std::array<QString, 2>, 2 * MaxAnimals> number; // [id][padded]
    std::array<QString, 2> noNumber;                           // [padded]
    std::array<QString, MaxAnimals> name;
    QString birth = QStringLiteral("20150304");
    QString birthShown = Library::FormatDateYmd(birth);
    std::array<QString, 3> breed = {QStringLiteral("03"), QStringLiteral("18"),
                                    QStringLiteral("61")};
    QString book = QStringLiteral("LG");
    QString ircm = QStringLiteral("104");
    std::array<QString, 2> sex = {QStringLiteral("1"), QStringLiteral("2")};

    // Working arrays of one input.
    std::vector<EntryMeta> meta;
    std::vector<double> kinship;

    State()
    {
        for (int p = 1; p <= Last; ++p)
            positionText[std::size_t(p)] = QString::number(p);
        for (std::size_t i = 0; i < unusableText.size(); ++i) {
            unusableText[i] = QString::fromLatin1(UnusablePositions[i]);
            bool digits = false;
            const double value = PedigreeEntry::LeadingNumber(unusableText[i], &digits);
            FUZZ_CHECK(!digits || !(value >= 1 && value <= Last && value == int(value)));
        }
        for (std::size_t i = 0; i < country.size(); ++i)
            country[i] = QString::fromLatin1(CountryForms[i].text);
        for (std::size_t id = 0; id < number.size(); ++id) {
            number[id][0] = QStringLiteral("0000001%1").arg(id, 5, 10, QLatin1Char('0'));
            number[id][1] = QLatin1Char(' ') + number[id][0] + QLatin1Char('\t');
        }
        noNumber[1] = QStringLiteral("   ");
        for (std::size_t i = 0; i < name.size(); ++i)
            name[i] = QStringLiteral("ANIMALE %1").arg(i);

        SetUpPedigreeGrids(fg, fg2);
    }
};

// Never destroyed: the grids are Qt objects, and the process ends without
// tearing them down after Qt's own globals.
State& TheState()
{
    static State* const state = new State;
    return *state;
}

class Reader
{
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::size_t left() const { return m_size - m_at; }
    std::uint8_t next() { return m_at < m_size ? m_data[m_at++] : 0; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

int KeyOf(const Animal& animal, int fields)
{
    if (animal.numberId < 0 || fields <= PedigreeEntry::NumberField)
        return -1;
    return animal.numberId * 3 + CountryForms[animal.country].id;
}

void WriteEntry(State& state, PedigreeEntry& entry, EntryMeta& meta, const Placed& placed,
                const std::vector<Animal>& herd)
{
    const int f = placed.fields;
    entry.fieldCount = f;
    const auto field = [f](PedigreeEntry::Field which, const QString& text) {
        return which < f ? text : QString();
    };
    static const QString none;
    if (placed.kind == Placed::Beast) {
        const Animal& animal = herd[std::size_t(placed.animal)];
        const std::size_t index = std::size_t(placed.animal);
        entry.country =
            field(PedigreeEntry::CountryField, state.country[std::size_t(animal.country)]);
        entry.number =
            field(PedigreeEntry::NumberField,
                  animal.numberId >= 0 ? state.number[std::size_t(animal.numberId)][animal.padded]
                                       : state.noNumber[animal.padded]);
        entry.name = field(PedigreeEntry::NameField, animal.named ? state.name[index] : none);
        entry.birthDate = field(PedigreeEntry::BirthField, state.birth);
        entry.birthShown = field(PedigreeEntry::BirthField, state.birthShown);
        entry.breed = field(PedigreeEntry::BreedField, state.breed[index % state.breed.size()]);
        entry.book = field(PedigreeEntry::BookField, state.book);
        entry.ircm = field(PedigreeEntry::IrcmField, state.ircm);
        entry.sex = field(PedigreeEntry::SexField, state.sex[animal.female]);
        meta.key = KeyOf(animal, f);
        const bool country = f > PedigreeEntry::CountryField && CountryForms[animal.country].id;
        meta.namesAnimal =
            meta.key >= 0 || country || (f > PedigreeEntry::NameField && animal.named);
        meta.hasCountry = f > PedigreeEntry::CountryField;
        meta.countryBlank = !meta.hasCountry || CountryForms[animal.country].gridBlank;
    } else {
        entry.country = entry.number = entry.name = QString();
        entry.birthDate = entry.birthShown = entry.breed = QString();
        entry.book = entry.ircm = entry.sex = QString();
        meta.key = -1;
        meta.namesAnimal = false;
        meta.hasCountry = f > PedigreeEntry::CountryField;
        meta.countryBlank = true;
    }
}

// The subtree above position from (its own position excluded) as the herd
// gives it for the animals already placed.
void Expand(std::array<Placed, Last + 1>& at, int from, int lastPosition,
            const std::vector<Animal>& herd)
{
    for (int lo = 2 * from, hi = 2 * from + 1; hi <= lastPosition; lo *= 2, hi = 2 * hi + 1) {
        for (int q = lo; q <= hi; ++q) {
            const Placed& child = at[std::size_t(q / 2)];
            int parent = -1;
            if (child.kind == Placed::Beast) {
                const Animal& animal = herd[std::size_t(child.animal)];
                parent = q % 2 == 0 ? animal.dam : animal.sire;
            }
            at[std::size_t(q)] =
                parent >= 0 ? Placed{Placed::Beast, FullFields, std::int8_t(parent)} : Placed{};
        }
    }
}

int SideOf(int position)
{
    const int g = PedigreeAnalysis::GenerationOf(position);
    return g >= 1 ? position >> (g - 1) : 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TheState();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    State& state = TheState();
    Reader in(data, size);

    // --- The herd and the pedigree the input makes ------------------------
    const std::uint8_t head = in.next();
    const std::uint8_t options = in.next();
    const int depth = std::min(PedigreeAnalysis::Generations, 2 + (head >> 5));
    const int lastPosition = (2 << depth) - 1;
    const int herdSize = std::min<int>(1 + (head & 31), int(in.left() / 3));
    std::vector<Animal> herd(std::size_t(std::max(0, herdSize)));
    std::vector<int> females;
    std::vector<int> males;
    for (int i = 0; i < herdSize; ++i) {
        const std::uint8_t damByte = in.next();
        const std::uint8_t sireByte = in.next();
        const std::uint8_t look = in.next();
        Animal& animal = herd[std::size_t(i)];
        const auto choose = [i](std::uint8_t b, const std::vector<int>& sex) {
            if (b & 0x80) {
                const int k = (b & 0x7f) % (i + 1);
                return k == i ? -1 : k;
            }
            const int k = b % int(sex.size() + 1);
            return k == int(sex.size()) ? -1 : sex[std::size_t(k)];
        };
        animal.dam = choose(damByte, females);
        animal.sire = choose(sireByte, males);
        animal.female = look & 1;
        animal.country = (look >> 1) & 7;
        animal.numberId = (look & 0x40) ? -1 : (look & 0x10) ? i / 2 : MaxAnimals + i;
        animal.padded = look & 0x20;
        animal.named = !(look & 0x80);
        (animal.female ? females : males).push_back(i);
    }

    std::array<Placed, Last + 1> at{};
    std::vector<Extra> extras;
    if (herdSize > 0) {
        at[1] = {Placed::Beast, FullFields, std::int8_t(herdSize - 1)};
        Expand(at, 1, lastPosition, herd);
    }
    for (int change = 0; change < MaxChanges && herdSize > 0 && in.left() >= 3; ++change) {
        const std::uint8_t op = in.next();
        const std::uint8_t low = in.next();
        const std::uint8_t argument = in.next();
        const int raw = ((op >> 4) & 3) << 8 | low;
        const int p = (op & 8) ? std::max(1, raw) : 1 + raw % lastPosition;
        const std::int8_t animal = std::int8_t(argument % herdSize);
        switch (op & 7) {
        case 0: // an animal where its parents say otherwise
            at[std::size_t(p)] = {Placed::Beast, FullFields, animal};
            break;
        case 1: // an animal with its ancestry
            at[std::size_t(p)] = {Placed::Beast, FullFields, animal};
            Expand(at, p, lastPosition, herd);
            break;
        case 2: // a second entry for the position, maybe cut short
            extras.push_back({p,
                              0,
                              {(argument & 0x80) ? Placed::Blank : Placed::Beast,
                               SecondEntryFields[op >> 6], animal}});
            break;
        case 3: // no entry
            at[std::size_t(p)].kind = Placed::None;
            break;
        case 4: // an entry that names nothing
            at[std::size_t(p)] = {Placed::Blank, FullFields, -1};
            break;
        case 5: // the entry cut short
            at[std::size_t(p)].fields = std::uint8_t(2 + argument % (FullFields - 1));
            break;
        case 6: // dam and sire swapped
            if (p > 1)
                std::swap(at[std::size_t(p)], at[std::size_t(p ^ 1)]);
            break;
        case 7: // a position no tree has
            extras.push_back(
                {0, int(low % std::size(UnusablePositions)), {Placed::Beast, FullFields, animal}});
            break;
        }
    }

    // --- The entries, as a subject answer holds them ----------------------
    std::vector<PedigreeEntry>& entries = state.answer.entries;
    std::vector<EntryMeta>& meta = state.meta;
    // The deepest position any entry names: nothing beyond it needs looking
    // at, and most pedigrees end long before 1023.
    int top = 1;
    for (int p = Last; p > 1; --p) {
        if (at[std::size_t(p)].kind != Placed::None) {
            top = p;
            break;
        }
    }
    for (const Extra& extra : extras)
        top = std::max(top, extra.position);
    if (options & 2)
        top = std::max(top, std::min(lastPosition, 2 * top + 1));
    std::vector<int> order;
    for (int p = 1; p <= top; ++p) {
        if (at[std::size_t(p)].kind != Placed::None)
            order.push_back(p);
        else if ((options & 2) && p > 1 && p <= lastPosition &&
                 at[std::size_t(p / 2)].kind == Placed::Beast)
            order.push_back(-p); // the unknown parent of a known animal
    }
    if (options & 1)
        std::reverse(order.begin(), order.end());
    entries.resize(order.size() + extras.size());
    meta.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        PedigreeEntry& entry = entries[i];
        EntryMeta& m = meta[i];
        if (i < order.size()) {
            const int p = std::abs(order[i]);
            const Placed placed =
                order[i] > 0 ? at[std::size_t(p)] : Placed{Placed::Blank, FullFields, -1};
            entry.positionText = state.positionText[std::size_t(p)];
            entry.positionStatus = PedigreeEntry::PositionStatus::Valid;
            entry.position = m.position = p;
            WriteEntry(state, entry, m, placed, herd);
        } else {
            const Extra& extra = extras[i - order.size()];
            if (extra.position > 0) {
                entry.positionText = state.positionText[std::size_t(extra.position)];
                entry.positionStatus = PedigreeEntry::PositionStatus::Valid;
            } else {
                entry.positionText = state.unusableText[std::size_t(extra.text)];
                bool digits = false;
                PedigreeEntry::LeadingNumber(entry.positionText, &digits);
                entry.positionStatus = digits ? PedigreeEntry::PositionStatus::OutsideTree
                                              : PedigreeEntry::PositionStatus::NoNumber;
            }
            entry.position = m.position = extra.position;
            WriteEntry(state, entry, m, extra.placed, herd);
        }
    }

    const int paletteSize = (options >> 2) & 7;
    const PedigreeAnalysis analysis =
        PedigreeAnalysis::Analyse(entries, paletteSize ? paletteSize : RepeatPalette::Size);
    const int palette = paletteSize ? paletteSize : RepeatPalette::Size;

    // --- What the entries say, worked out from what the input meant --------
    std::array<int, Last + 1> lastEntry;
    lastEntry.fill(-1);
    std::array<int, Last + 1> entryCount{};
    std::array<int, Last + 1> countryEntry; // the last entry carrying a country field
    countryEntry.fill(-1);
    std::vector<QString> unusable;
    for (std::size_t i = 0; i < meta.size(); ++i) {
        const int p = meta[i].position;
        if (p == 0) {
            unusable.push_back(entries[i].positionText.isEmpty() ? QStringLiteral("0")
                                                                 : entries[i].positionText);
            continue;
        }
        lastEntry[std::size_t(p)] = int(i);
        ++entryCount[std::size_t(p)];
        if (meta[i].hasCountry)
            countryEntry[std::size_t(p)] = int(i);
    }
    std::array<bool, Last + 1> known{};
    std::array<int, Last + 1> keyAt;
    keyAt.fill(-1);
    std::array<int, PedigreeAnalysis::Generations + 1> knownIn{};
    double equivalent = 0;
    int filled = 0;
    int deepest = 0;
    bool anyKnown = false;
    for (int p = 1; p <= top; ++p) {
        const int e = lastEntry[std::size_t(p)];
        known[std::size_t(p)] = e >= 0 && meta[std::size_t(e)].namesAnimal;
        if (!known[std::size_t(p)])
            continue;
        anyKnown = true;
        keyAt[std::size_t(p)] = meta[std::size_t(e)].key;
        if (p >= 2) {
            const int g = PedigreeAnalysis::GenerationOf(p);
            ++knownIn[std::size_t(g)];
            equivalent += std::ldexp(1.0, -g);
            ++filled;
            deepest = std::max(deepest, g);
        }
    }
    FUZZ_CHECK(analysis.hasPedigree == anyKnown);
    FUZZ_CHECK(analysis.positionsFilled == filled);
    FUZZ_CHECK(analysis.deepestGeneration == deepest);
    FUZZ_CHECK(std::abs(analysis.equivalentGenerations - equivalent) < 1e-12);
    int complete = 0;
    for (int g = 1; g <= PedigreeAnalysis::Generations; ++g) {
        const GenerationCount& count = analysis.generations[std::size_t(g)];
        FUZZ_CHECK(count.known == knownIn[std::size_t(g)] && count.possible == (1 << g));
        if (complete == g - 1 && count.known == count.possible)
            complete = g;
    }
    FUZZ_CHECK(analysis.completeGenerations == complete);

    // Identified animals, numbered by their first position; each position
    // without an identified animal but with something known at or above it
    // is an animal of its own.
    std::array<int, 3 * 2 * MaxAnimals> animalOfKey;
    animalOfKey.fill(-1);
    std::array<int, Last + 1> nodeAt;
    nodeAt.fill(-1);
    std::vector<std::vector<int>> positionsOf;
    int unidentified = 0;
    for (int p = 1; p <= top; ++p) {
        const int key = keyAt[std::size_t(p)];
        if (key < 0) {
            unidentified += known[std::size_t(p)] && p >= 2 ? 1 : 0;
            continue;
        }
        int& a = animalOfKey[std::size_t(key)];
        if (a < 0) {
            a = int(positionsOf.size());
            positionsOf.emplace_back();
        }
        positionsOf[std::size_t(a)].push_back(p);
        nodeAt[std::size_t(p)] = a;
    }
    const int animalCount = int(positionsOf.size());
    const bool subjectAlone = keyAt[1] >= 0 && positionsOf[std::size_t(nodeAt[1])].size() == 1;
    FUZZ_CHECK(analysis.distinctAnimals == unidentified + animalCount - (subjectAlone ? 1 : 0));

    std::array<bool, Last + 2> informative{};
    for (int p = top; p >= 1; --p) {
        informative[std::size_t(p)] =
            known[std::size_t(p)] || (2 * p <= Last && (informative[std::size_t(2 * p)] ||
                                                        informative[std::size_t(2 * p + 1)]));
    }
    int nodeCount = animalCount;
    for (int p = 1; p <= top; ++p) {
        if (informative[std::size_t(p)] && nodeAt[std::size_t(p)] < 0)
            nodeAt[std::size_t(p)] = nodeCount++;
    }
    const auto nodeOf = [&nodeAt](int p) { return p <= Last ? nodeAt[std::size_t(p)] : -1; };
    const auto identifiedAt = [&](int p) { return p <= Last && keyAt[std::size_t(p)] >= 0; };
    std::vector<int> dam(std::size_t(nodeCount), -1);
    std::vector<int> sire(std::size_t(nodeCount), -1);
    for (int p = 1; p <= top; ++p) {
        const int node = nodeAt[std::size_t(p)];
        if (node >= animalCount) {
            dam[std::size_t(node)] = nodeOf(2 * p);
            sire[std::size_t(node)] = nodeOf(2 * p + 1);
        }
    }
    // An animal takes each parent from its first position that has one; a
    // different identified parent at a later position is a conflict.
    struct Conflict
    {
        int used;
        int differs;
        bool damLink;
        bool operator<(const Conflict& o) const
        {
            return std::tie(used, differs, damLink) < std::tie(o.used, o.differs, o.damLink);
        }
        bool operator==(const Conflict& o) const
        {
            return used == o.used && differs == o.differs && damLink == o.damLink;
        }
    };
    std::vector<Conflict> conflicts;
    std::vector<int> sexConflicts; // first positions
    for (int a = 0; a < animalCount; ++a) {
        const std::vector<int>& positions = positionsOf[std::size_t(a)];
        for (int slot = 0; slot < 2; ++slot) {
            int& parent = slot == 0 ? dam[std::size_t(a)] : sire[std::size_t(a)];
            int chosen = 0;
            for (int p : positions) {
                const int node = nodeOf(2 * p + slot);
                if (node < 0)
                    continue;
                if (parent < 0) {
                    parent = node;
                    chosen = p;
                } else if (node != parent && identifiedAt(2 * p + slot) &&
                           identifiedAt(2 * chosen + slot)) {
                    conflicts.push_back({chosen, p, slot == 0});
                }
            }
        }
        const bool asDam =
            std::any_of(positions.begin(), positions.end(), [](int p) { return p % 2 == 0; });
        const bool asSire = std::any_of(positions.begin(), positions.end(),
                                        [](int p) { return p % 2 == 1 && p > 1; });
        if (asDam && asSire)
            sexConflicts.push_back(positions.front());
    }

    // Cycles of parent links, and an order with every ancestor first.
    std::vector<char> mark(std::size_t(nodeCount), 0); // 0 unseen, 1 on the path, 2 done
    std::vector<int> topological;
    topological.reserve(std::size_t(nodeCount));
    bool cycle = false;
    {
        std::vector<std::pair<int, int>> stack;
        for (int start = 0; start < nodeCount; ++start) {
            if (mark[std::size_t(start)])
                continue;
            mark[std::size_t(start)] = 1;
            stack.push_back({start, 0});
            while (!stack.empty()) {
                auto& [node, next] = stack.back();
                if (next == 2) {
                    mark[std::size_t(node)] = 2;
                    topological.push_back(node);
                    stack.pop_back();
                    continue;
                }
                const int parent = next++ == 0 ? dam[std::size_t(node)] : sire[std::size_t(node)];
                if (parent < 0)
                    continue;
                if (mark[std::size_t(parent)] == 1) {
                    cycle = true;
                } else if (mark[std::size_t(parent)] == 0) {
                    mark[std::size_t(parent)] = 1;
                    stack.push_back({parent, 0});
                }
            }
        }
    }
    const auto onCycle = [&](int node) {
        std::vector<char> seen(std::size_t(nodeCount), 0);
        std::vector<int> todo{dam[std::size_t(node)], sire[std::size_t(node)]};
        while (!todo.empty()) {
            const int n = todo.back();
            todo.pop_back();
            if (n < 0 || seen[std::size_t(n)])
                continue;
            if (n == node)
                return true;
            seen[std::size_t(n)] = 1;
            todo.push_back(dam[std::size_t(n)]);
            todo.push_back(sire[std::size_t(n)]);
        }
        return false;
    };

    // --- The faults --------------------------------------------------------
    std::vector<QString> unusableSeen;
    std::vector<int> duplicateSeen;
    std::vector<Conflict> conflictsSeen;
    std::vector<int> sexSeen;
    int loops = 0;
    for (const PedigreeFault& fault : analysis.faults) {
        switch (fault.kind) {
        case PedigreeFault::Kind::UnusablePosition:
            unusableSeen.push_back(fault.positionText);
            break;
        case PedigreeFault::Kind::DuplicatePosition:
            FUZZ_CHECK(fault.positions.size() == 1);
            FUZZ_CHECK(fault.entries == entryCount[std::size_t(fault.positions[0])]);
            duplicateSeen.push_back(fault.positions[0]);
            break;
        case PedigreeFault::Kind::ConflictingParents:
            FUZZ_CHECK(fault.positions.size() == 2);
            conflictsSeen.push_back({fault.positions[0], fault.positions[1], fault.damLink});
            break;
        case PedigreeFault::Kind::SexConflict:
        case PedigreeFault::Kind::Loop: {
            FUZZ_CHECK(!fault.positions.empty() && identifiedAt(fault.positions.front()));
            const int a = nodeAt[std::size_t(fault.positions.front())];
            FUZZ_CHECK(fault.positions == positionsOf[std::size_t(a)]);
            if (fault.kind == PedigreeFault::Kind::SexConflict) {
                sexSeen.push_back(fault.positions.front());
            } else {
                FUZZ_CHECK(onCycle(a));
                ++loops;
            }
            break;
        }
        }
    }
    FUZZ_CHECK(unusableSeen == unusable);
    std::vector<int> duplicates;
    for (int p = 1; p <= top; ++p) {
        if (entryCount[std::size_t(p)] > 1)
            duplicates.push_back(p);
    }
    FUZZ_CHECK(duplicateSeen == duplicates);
    std::sort(conflicts.begin(), conflicts.end());
    std::sort(conflictsSeen.begin(), conflictsSeen.end());
    FUZZ_CHECK(conflictsSeen == conflicts);
    std::sort(sexSeen.begin(), sexSeen.end());
    FUZZ_CHECK(sexSeen == sexConflicts);
    FUZZ_CHECK((loops > 0) == cycle);

    // --- F and the listed ancestors ----------------------------------------
    FUZZ_CHECK(analysis.inbreeding >= 0 && analysis.inbreeding <= 1);
    FUZZ_CHECK(std::abs(analysis.contributionTotal() - analysis.inbreeding) < 1e-9);
    // Ancestors-or-self of the dam (1) and of the sire (2).
    std::vector<char> side(std::size_t(nodeCount), 0);
    for (const auto& [start, bit] : {std::pair<int, char>{nodeOf(2), 1}, {nodeOf(3), 2}}) {
        std::vector<int> todo{start};
        while (!todo.empty()) {
            const int n = todo.back();
            todo.pop_back();
            if (n < 0 || (side[std::size_t(n)] & bit))
                continue;
            side[std::size_t(n)] |= bit;
            todo.push_back(dam[std::size_t(n)]);
            todo.push_back(sire[std::size_t(n)]);
        }
    }
    const bool tabular = !cycle && nodeCount <= MaxTabularNodes;
    std::vector<double>& kinship = state.kinship;
    const auto K = [&](int x, int y) {
        return x < 0 || y < 0 ? 0.0
                              : kinship[std::size_t(x) * std::size_t(nodeCount) + std::size_t(y)];
    };
    if (tabular) {
        kinship.assign(std::size_t(nodeCount) * std::size_t(nodeCount), 0);
        for (std::size_t i = 0; i < topological.size(); ++i) {
            const int x = topological[i];
            const int d = dam[std::size_t(x)];
            const int s = sire[std::size_t(x)];
            kinship[std::size_t(x) * std::size_t(nodeCount) + std::size_t(x)] = (1 + K(d, s)) / 2;
            for (std::size_t j = 0; j < i; ++j) {
                const int y = topological[j];
                const double value = (K(d, y) + K(s, y)) / 2;
                kinship[std::size_t(x) * std::size_t(nodeCount) + std::size_t(y)] = value;
                kinship[std::size_t(y) * std::size_t(nodeCount) + std::size_t(x)] = value;
            }
        }
        FUZZ_CHECK(std::abs(analysis.inbreeding - K(nodeOf(2), nodeOf(3))) < 1e-9);
    }

    std::vector<char> listed(std::size_t(animalCount), 0);
    std::vector<std::pair<int, int>> coloured; // first position, colour index
    long long lastRank = 0;
    for (std::size_t i = 0; i < analysis.ancestors.size(); ++i) {
        const RepeatedAncestor& ancestor = analysis.ancestors[i];
        FUZZ_CHECK(!ancestor.positions.empty());
        FUZZ_CHECK(ancestor.positions.size() >= 2 || ancestor.common());
        FUZZ_CHECK(ancestor.contribution >= 0 && ancestor.ownInbreeding >= 0 &&
                   ancestor.ownInbreeding <= 1);
        FUZZ_CHECK(ancestor.generations.size() == ancestor.positions.size());
        for (int p : ancestor.positions)
            FUZZ_CHECK(analysis.ancestorAt(p) == int(i));
        const long long rank = std::llround(ancestor.contribution * 1e12);
        FUZZ_CHECK(i == 0 || rank <= lastRank);
        lastRank = rank;
        const int first = ancestor.positions.front();
        if (!identifiedAt(first)) {
            // Only a subject that is its own parent lets an unidentified
            // animal be reached from both sides.
            FUZZ_CHECK(cycle && ancestor.positions.size() == 1 && ancestor.contribution > 0 &&
                       ancestor.colourIndex == -1);
            continue;
        }
        const int a = nodeAt[std::size_t(first)];
        FUZZ_CHECK(ancestor.positions == positionsOf[std::size_t(a)]);
        FUZZ_CHECK(!listed[std::size_t(a)]);
        listed[std::size_t(a)] = 1;
        bool damSide = false;
        bool sireSide = false;
        for (std::size_t k = 0; k < ancestor.positions.size(); ++k) {
            const int p = ancestor.positions[k];
            FUZZ_CHECK(ancestor.generations[k] == PedigreeAnalysis::GenerationOf(p));
            damSide = damSide || SideOf(p) == 2;
            sireSide = sireSide || SideOf(p) == 3;
        }
        if (!cycle) {
            const bool common = side[std::size_t(a)] == 3;
            FUZZ_CHECK(ancestor.common() == ((damSide && sireSide) || common));
            if (!common)
                FUZZ_CHECK(ancestor.contribution == 0 && ancestor.ownInbreeding == 0);
            else if (tabular)
                FUZZ_CHECK(std::abs(ancestor.ownInbreeding -
                                    K(dam[std::size_t(a)], sire[std::size_t(a)])) < 1e-9);
        }
        if (ancestor.positions.size() > 1)
            coloured.push_back({first, ancestor.colourIndex});
        else
            FUZZ_CHECK(ancestor.colourIndex == -1);
    }
    // Colours go round the palette in the order of first positions.
    std::sort(coloured.begin(), coloured.end());
    for (std::size_t rank = 0; rank < coloured.size(); ++rank)
        FUZZ_CHECK(coloured[rank].second == int(rank) % palette);
    for (int a = 0; a < animalCount; ++a) {
        const bool repeated = positionsOf[std::size_t(a)].size() > 1;
        if (repeated)
            FUZZ_CHECK(listed[std::size_t(a)]);
        else if (!cycle)
            FUZZ_CHECK(bool(listed[std::size_t(a)]) == (side[std::size_t(a)] == 3));
    }

    // --- The marks on the grid ---------------------------------------------
    const SubjectQuery::SubjectId subject{QStringLiteral("IT"), QStringLiteral("000000000001")};
    state.marks.clear();
    SubjectQuery::Show(state.answer, subject, state.fg, state.fg2);
    state.marks.apply(analysis, state.fg);
    const TextGrid& fg = state.fg;
    std::array<short, Last + 1> rowAt;
    rowAt.fill(-1);
    int expectedRows = 0;
    for (int p = 1; p <= top; ++p) {
        const int e = countryEntry[std::size_t(p)];
        expectedRows += e >= 0 && !meta[std::size_t(e)].countryBlank ? 1 : 0;
    }
    FUZZ_CHECK(fg.rowCount() == expectedRows + 1);
    for (int row = 1; row < fg.rowCount(); ++row) {
        const int p = fg.text(row, ColPosition).toInt();
        FUZZ_CHECK(p >= 1 && p <= Last && rowAt[std::size_t(p)] < 0);
        const int e = countryEntry[std::size_t(p)];
        FUZZ_CHECK(e >= 0 && !meta[std::size_t(e)].countryBlank);
        rowAt[std::size_t(p)] = short(row);
        const int key = keyAt[std::size_t(p)];
        const int a = key >= 0 ? nodeAt[std::size_t(p)] : -1;
        const int count = a >= 0 ? int(positionsOf[std::size_t(a)].size()) : 0;
        const bool repeated = count > 1;
        const GridRowLook look = fg.rowLook(row);
        FUZZ_CHECK(look.back.isValid() == repeated && !look.underline);
        const QString note = fg.rowNote(row);
        FUZZ_CHECK(note.isEmpty() == !repeated);
        if (repeated) {
            const RepeatedAncestor& ancestor =
                analysis.ancestors[std::size_t(analysis.ancestorAt(p))];
            const RepeatPalette::Rgb rgb = RepeatPalette::At(ancestor.colourIndex);
            FUZZ_CHECK(look.back == QColor(rgb.red, rgb.green, rgb.blue));
            FUZZ_CHECK(note.startsWith(QStringLiteral("Compare %1 volte").arg(count)));
        }
    }

    // Choosing a listed ancestor, as the analysis tab does: its first row
    // with a place in the grid becomes current, and while it is, every row
    // of a repeated animal is underlined.
    if (!analysis.ancestors.empty()) {
        const int chosen = (options >> 5) % int(analysis.ancestors.size());
        const RepeatedAncestor& ancestor = analysis.ancestors[std::size_t(chosen)];
        int expected = -1;
        for (int p : ancestor.positions) {
            if (rowAt[std::size_t(p)] >= 0) {
                expected = rowAt[std::size_t(p)];
                break;
            }
        }
        FUZZ_CHECK(state.marks.selectFirstRowOf(chosen, state.fg) == expected);
        if (expected >= 0) {
            FUZZ_CHECK(fg.currentRow() == expected);
            state.marks.followCurrentRow(state.fg);
            const bool repeated = ancestor.positions.size() > 1;
            FUZZ_CHECK(state.marks.markedAncestor() == (repeated ? chosen : -1));
            for (int row = 1; row < fg.rowCount(); ++row) {
                const int p = fg.text(row, ColPosition).toInt();
                FUZZ_CHECK(fg.rowLook(row).underline ==
                           (repeated && analysis.ancestorAt(p) == chosen));
            }
        }
    }
    // What this input allocated goes with it, rows included, so libFuzzer
    // does not take the input for a leak and run it twice to find out.
    // The outline tables the choice built are rebuilt for the emptied grid
    // at once, not when the next input first asks.
    state.marks.clear();
    state.fg.setRowCount(1);
    state.fg.gridModel()->rowCount();
    return 0;
}
