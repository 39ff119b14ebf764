#pragma once

#include "CandidateList.h"
#include "PedigreeAnalysis.h"
#include "VirtualMating.h"

#include <QString>

#include <vector>

// The Italian texts of the pedigree analysis and the virtual mating, so the
// window and its exports say the same thing in the same way. Numbers have a
// decimal comma and no thousands separator.
namespace AnalysisText {

// A fraction as a percentage with two decimals, halves rounded away from
// zero: 0.0625 -> "6,25 %", 1/32 -> "3,13 %", 0 -> "0,00 %". A positive
// value too small to show is "< 0,01 %", never a false "0,00 %".
QString Percent(double fraction);
// value with the given number of decimals: Decimal(5.4321, 2) -> "5,43".
QString Decimal(double value, int decimals);

// "F = 6,25 %"
QString Inbreeding(double inbreeding);
// "su 9 generazioni", "su 1 generazione"
QString Depth(int generations);
// "28 posizioni, 24 animali" (singular for 1)
QString Collapse(int positions, int animals);
// "4, 5, 5"
QString GenerationList(const std::vector<int>& generations);
// "Compare 3 volte: generazioni 4, 5, 5", "Compare 1 volta: generazione 4"
QString Occurrences(const std::vector<int>& generations);
// "12 su 16"
QString Known(const GenerationCount& count);
// "entrambi i lati", "lato materno", "lato paterno" or empty.
QString Side(const RepeatedAncestor& ancestor);
// "IT 000012345678 ROSSA": the non-blank parts, trimmed, one blank apart;
// "animale senza matricola" when all are blank. Every text that comes from
// an answer is made safe for one line of plain text (see Safe).
QString Animal(const QString& country, const QString& identifier, const QString& name);
QString Animal(const RepeatedAncestor& ancestor);
// One sentence per fault, for the tab's warnings.
QString Fault(const PedigreeFault& fault);
// The line after the warnings listed when count more were left out:
// "… e altre 12 segnalazioni.", "… e un'altra segnalazione."
QString MoreFaults(int count);
// Why choosing the ancestor leads to no row of the pedigree grid (the grid
// shows no entry without a country code).
QString NoRowFor(const RepeatedAncestor& ancestor);

// The warnings of one mating, one sentence each, in a fixed order.
QStringList MatingWarnings(const VirtualMating::MatingResult& result);
// Why a candidate was not added (empty for Added).
QString CandidateRefusal(CandidateList::AddOutcome outcome, const QString& country,
                         const QString& identifier);

// A received text made fit for one line: control characters become blanks
// and more than maxLength characters end in "…".
QString Safe(const QString& text, int maxLength = 60);

} // namespace AnalysisText
