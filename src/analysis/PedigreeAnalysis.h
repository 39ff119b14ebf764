#pragma once

#include "PedigreeEntry.h"

#include <QString>

#include <array>
#include <vector>

// An animal that fills more than one pedigree position, or that both the
// sire and the dam descend from. An unidentified one (no identifier) is
// listed only in a faulty pedigree, when its contribution is not 0.
struct RepeatedAncestor
{
    // As the lowest of its positions names it (texts as received):
    // identifier is the entry's number, the identifier without its country
    // code.
    QString country;
    QString identifier;
    QString name;
    std::vector<int> positions;   // every position it fills, ascending
    std::vector<int> generations; // the generation of each of those positions
    // Its share of the subject's F: the sum of Wright's path terms
    // (1/2)^(n1 + n2 + 1) (1 + F_A) over the pairs of lines from the sire and
    // the dam that meet only at it. 0 for a repeat on one side only.
    double contribution = 0;
    // Sum of (1/2)^g over its ancestor positions.
    double bloodShare = 0;
    // Its own F (the F_A of its paths) when it is common; 0 otherwise.
    double ownInbreeding = 0;
    bool damSide = false;  // the dam is it or descends from it
    bool sireSide = false; // the sire is it or descends from it
    // 0..palette size - 1 when it fills more than one position, in the
    // order of first positions; -1 otherwise. All its rows share it.
    int colourIndex = -1;

    bool common() const { return damSide && sireSide; }
    int firstPosition() const { return positions.empty() ? 0 : positions.front(); }
};

// Known ancestors of one generation.
struct GenerationCount
{
    int known = 0;
    int possible = 0; // 2^g
    double share() const { return possible > 0 ? double(known) / possible : 0; }
};

// Something in the answer the analysis could not take at face value. The
// analysis always finishes; these say what it left out or decided.
struct PedigreeFault
{
    enum class Kind
    {
        // positionText: not a number, or outside 1..1023; the entry is ignored.
        UnusablePosition,
        // positions: {p}; entries: how many named p. The last one is used.
        DuplicatePosition,
        // The animal has different parents at two of its positions.
        // positions: {position whose parent is used, position that differs};
        // damLink: the mother differs (else the father).
        ConflictingParents,
        // The animal is found both as a mother and as a father. positions:
        // all its positions.
        SexConflict,
        // The animal would be its own ancestor. positions: all its
        // positions. One parent link of the cycle is not used.
        Loop,
    };

    Kind kind = Kind::UnusablePosition;
    QString positionText;
    std::vector<int> positions;
    int entries = 0;
    bool damLink = false;
    // The animal concerned (ConflictingParents, SexConflict, Loop).
    QString country;
    QString identifier;
    QString name;
};

// What the pedigree of one subject answer says about inbreeding, repeated
// ancestors and completeness.
class PedigreeAnalysis
{
public:
    static constexpr int LastPosition = 1023;
    static constexpr int Generations = 9;
    // Colour indices run over this many colours unless the caller asks for
    // another number.
    static constexpr int DefaultPaletteSize = 6;

    PedigreeAnalysis() { m_ancestorAt.fill(-1); }

    // The entries of one subject answer, in the answer's order, with the
    // positions the query read (0 for a text that names no place in the
    // tree). Two entries hold the same animal when their country codes and
    // numbers, trimmed, are equal and the number is not empty. An entry with
    // no country code, number or name is an unknown ancestor.
    // Every distinct animal takes each of its parents from the lowest of its
    // positions where that parent is known (or has known ancestors), so the
    // subject's are those at 2 and 3. Never fails: what it could not use is
    // in faults.
    static PedigreeAnalysis Analyse(const std::vector<PedigreeEntry>& entries,
                                    int paletteSize = DefaultPaletteSize);
    // The same over entries read at the given positions instead of their
    // own, without copying them (the entries must outlive the call).
    struct PlacedEntry
    {
        int position = 0;
        const PedigreeEntry* entry = nullptr;
    };
    static PedigreeAnalysis AnalysePlaced(const std::vector<PlacedEntry>& entries,
                                          int paletteSize = DefaultPaletteSize);

    // Generation of a position: 0 for the subject, g for 2^g..2^(g+1)-1,
    // -1 outside 1..1023.
    static constexpr int GenerationOf(int position)
    {
        if (position < 1 || position > LastPosition)
            return -1;
        return 31 - __builtin_clz(unsigned(position));
    }

    // Whether any position holds a known animal (the subject included).
    bool hasPedigree = false;
    // The subject's inbreeding: the coancestry of its sire (position 3) and
    // dam (position 2) over the distinct animals.
    double inbreeding = 0;
    // Deepest generation with a known ancestor: the depth F was computed
    // over (0 when only the subject is known).
    int deepestGeneration = 0;
    // Common ancestors and other repeated ones, by contribution (largest
    // first), then first position.
    std::vector<RepeatedAncestor> ancestors;
    // Index g = 1..9 (index 0 unused).
    std::array<GenerationCount, Generations + 1> generations{};
    int completeGenerations = 0;      // generations 1..n all complete
    double equivalentGenerations = 0; // ECG: sum of (1/2)^g over known ancestors
    int positionsFilled = 0;          // ancestor positions with a known animal
    int distinctAnimals = 0;          // distinct animals among them (each unidentified one counts)
    std::vector<PedigreeFault> faults;

    // Index into ancestors of the animal at position, or -1.
    int ancestorAt(int position) const;
    // Total of the contributions (equals inbreeding but for rounding).
    double contributionTotal() const;

private:
    std::array<short, LastPosition + 1> m_ancestorAt;
};
