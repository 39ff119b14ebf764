/*
 * Builds the pedigree a cow and a bull's calf would have by moving the cow's positions under 2 and
 * the bull's under 3. It analyses that pedigree from pointers to their entries and checks the
 * parents' own pedigrees for kinship and sex-code warnings. Animals are compared by trimmed
 * country code and number. Each animal is identified by its own entry at position 1 when that
 * entry has a number, otherwise by the identifier asked for. RanksBefore orders results by the
 * calf's F, then by the bull's identity, and Rank sorts with it stably.
 */
#include "VirtualMating.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace VirtualMating {

namespace {

constexpr int Last = PedigreeAnalysis::LastPosition;

struct Identity
{
    QString country;
    QString identifier;
    // An empty identifier never matches, so an animal with no number is never found among
    // ancestors.
    bool valid() const { return !identifier.isEmpty(); }
    bool matches(const PedigreeEntry& entry) const
    {
        return valid() && QStringView(entry.number).trimmed() == identifier &&
               QStringView(entry.country).trimmed() == country;
    }
};

// The entry each position ends with (the last one), or nullptr.
std::array<const PedigreeEntry*, Last + 1> ByPosition(const std::vector<PedigreeEntry>& pedigree)
{
    // at{} starts as all nullptr; a later entry at the same position overwrites an earlier one, as
    // the analysis uses the last of a duplicated position.
    std::array<const PedigreeEntry*, Last + 1> at{};
    for (const PedigreeEntry& entry : pedigree) {
        if (entry.position >= 1 && entry.position <= Last)
            at[std::size_t(entry.position)] = &entry;
    }
    return at;
}

Identity IdentityOf(const MatingAnimal& animal, const PedigreeEntry* own)
{
    // An own entry with a blank number falls back to the identifier asked for.
    if (own && !QStringView(own->number).trimmed().isEmpty())
        return {QStringView(own->country).trimmed().toString(),
                QStringView(own->number).trimmed().toString()};
    return {animal.country.trimmed(), animal.identifier.trimmed()};
}

// Lowest ancestor position of pedigree holding who, or 0.
int FirstAncestorPosition(const std::array<const PedigreeEntry*, Last + 1>& pedigree,
                          const Identity& who)
{
    // The search starts at 2 so the animal's own entry is not taken for an ancestor.
    for (int p = 2; p <= Last; ++p) {
        if (pedigree[std::size_t(p)] && who.matches(*pedigree[std::size_t(p)]))
            return p;
    }
    return 0;
}

} // namespace

int CalfPositionOfDam(int position)
{
    const int generation = PedigreeAnalysis::GenerationOf(position);
    if (generation < 0)
        return 0;
    // The cow at 1 goes to 2; her sire at 3 (g=1) goes to 3+2=5, which is 2*2+1, the sire of the
    // calf's dam. The cow's 512 (g=9) gives 1024, past 1023, and is dropped.
    const int calf = position + (1 << generation);
    return calf <= Last ? calf : 0;
}

int CalfPositionOfSire(int position)
{
    const int generation = PedigreeAnalysis::GenerationOf(position);
    if (generation < 0)
        return 0;
    // The bull at 1 goes to 1+2=3; his dam at 2 (g=1) goes to 2+4=6, which is 2*3, the dam of the
    // calf's sire.
    const int calf = position + (2 << generation);
    return calf <= Last ? calf : 0;
}

namespace {

// The parents' entries where the calf's pedigree puts them, cow first.
std::vector<PedigreeAnalysis::PlacedEntry> CalfPlaces(const std::vector<PedigreeEntry>& cow,
                                                      const std::vector<PedigreeEntry>& bull)
{
    std::vector<PedigreeAnalysis::PlacedEntry> calf;
    // Cow entries come first, then the bull's, each in answer order; because no cow and bull
    // position lands in the same place, each duplicated position still resolves to the last entry
    // of its own animal.
    calf.reserve(cow.size() + bull.size());
    for (const PedigreeEntry& entry : cow) {
        if (const int position = CalfPositionOfDam(entry.position))
            calf.push_back({position, &entry});
    }
    for (const PedigreeEntry& entry : bull) {
        if (const int position = CalfPositionOfSire(entry.position))
            calf.push_back({position, &entry});
    }
    return calf;
}

} // namespace

std::vector<PedigreeEntry> CalfPedigree(const std::vector<PedigreeEntry>& cow,
                                        const std::vector<PedigreeEntry>& bull)
{
    std::vector<PedigreeEntry> calf;
    for (const PedigreeAnalysis::PlacedEntry& placed : CalfPlaces(cow, bull)) {
        // The entry is copied whole, then given the calf's position as both number and text and
        // marked valid, so it reads as a usable entry at its new place.
        calf.push_back(*placed.entry);
        calf.back().position = placed.position;
        calf.back().positionText = QString::number(placed.position);
        calf.back().positionStatus = PedigreeEntry::PositionStatus::Valid;
    }
    return calf;
}

MatingResult Evaluate(const MatingAnimal& cow, const MatingAnimal& bull)
{
    MatingResult result;
    const auto cowAt = ByPosition(cow.pedigree);
    const auto bullAt = ByPosition(bull.pedigree);
    const PedigreeEntry* cowSelf = cowAt[1];
    const PedigreeEntry* bullSelf = bullAt[1];
    const Identity cowId = IdentityOf(cow, cowSelf);
    const Identity bullId = IdentityOf(bull, bullSelf);

    result.bullCountry = bullId.country;
    result.bullIdentifier = bullId.identifier;
    result.bullName = bullSelf ? bullSelf->name : QString();

    // The placed entries point into cow.pedigree and bull.pedigree, which outlive this call. The
    // calf itself has no entry at 1.
    result.calf = PedigreeAnalysis::AnalysePlaced(CalfPlaces(cow.pedigree, bull.pedigree));
    result.calfInbreeding = result.calf.inbreeding;
    result.calfEquivalentGenerations = result.calf.equivalentGenerations;
    // The analysis lists by contribution already.
    for (const RepeatedAncestor& ancestor : result.calf.ancestors) {
        // The list is sorted largest first, so the first non-positive contribution ends the
        // search; one-sided repeats have 0.
        if (result.topAncestors.size() == 2 || ancestor.contribution <= 0)
            break;
        result.topAncestors.push_back(
            {ancestor.country, ancestor.identifier, ancestor.name, ancestor.contribution});
    }

    // Two animals that both lack an identifier are not reported as the same animal.
    if (cowId.valid() && cowId.country == bullId.country && cowId.identifier == bullId.identifier)
        result.warnings |= SameAnimal;
    if (const int p = FirstAncestorPosition(cowAt, bullId)) {
        // The position found is the lowest, and so has the nearest generation: for example, p=5
        // gives generation 2.
        result.warnings |=
            cowAt[3] && bullId.matches(*cowAt[3]) ? BullIsSireOfCow : BullIsAncestorOfCow;
        result.bullGenerationInCow = PedigreeAnalysis::GenerationOf(p);
    }
    if (const int p = FirstAncestorPosition(bullAt, cowId)) {
        result.warnings |=
            bullAt[2] && cowId.matches(*bullAt[2]) ? CowIsDamOfBull : CowIsAncestorOfBull;
        result.cowGenerationInBull = PedigreeAnalysis::GenerationOf(p);
    }
    // As the pedigree grid reads field 9: exactly "2" marks a female. An
    // answer without the animal's own entry says nothing about its sex.
    if (bullSelf && bullSelf->isFemale())
        result.warnings |= BullMarkedFemale;
    if (cowSelf && !cowSelf->isFemale())
        result.warnings |= CowNotMarkedFemale;
    return result;
}

bool RanksBefore(const MatingResult& a, const MatingResult& b)
{
    // F on a grid far finer than anything shown, so bulls whose calves are
    // equally inbred tie however their sums were reached.
    const long long fa = std::llround(a.calfInbreeding * 1e12);
    const long long fb = std::llround(b.calfInbreeding * 1e12);
    if (fa != fb)
        return fa < fb;
    const QString ca = a.bullCountry.trimmed();
    const QString cb = b.bullCountry.trimmed();
    // Country codes are compared by QString's ordering; a blank code sorts first.
    if (ca != cb)
        return ca < cb;
    return a.bullIdentifier.trimmed() < b.bullIdentifier.trimmed();
}

void Rank(std::vector<MatingResult>& results)
{
    // Results that tie on F, country and identifier keep their input order.
    std::stable_sort(results.begin(), results.end(), RanksBefore);
}

} // namespace VirtualMating
