/*
 * Turns analysis results into Italian sentences and figures. Numbers pass through Decimal, which
 * rounds halves away from zero and then formats with one cached Italian locale without grouping;
 * Percent and Inbreeding build on it. Texts taken from an answer (country, identifier, name,
 * position text) go through Safe before they are shown, so control and line-separator characters
 * cannot break the line and long texts are cut. Animal joins the cleaned parts, and Fault,
 * NoRowFor and CandidateRefusal build their sentences around it. Plural and PositionList are the
 * small helpers behind the counts and the lists.
 */
#include "AnalysisText.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace AnalysisText {

namespace {

// Built once, on the first call, as a function-local static and then reused; C++ runs that
// initialisation once even when several first calls overlap. OmitGroupSeparator gives "12345,5"
// rather than "12.345,5".
const QLocale& Italian()
{
    static const QLocale locale = [] {
        QLocale italian(QLocale::Italian, QLocale::Italy);
        italian.setNumberOptions(QLocale::OmitGroupSeparator);
        return italian;
    }();
    return locale;
}

// Only exactly 1 takes the singular, so 0 takes the plural: "0 volte", "1 volta". Both words are
// read as UTF-8.
QString Plural(int count, const char* one, const char* many)
{
    return QString::number(count) + QLatin1Char(' ') + QString::fromUtf8(count == 1 ? one : many);
}

// The numbers appear in the order given, with duplicates kept: {4, 5, 5} gives "4, 5, 5"; an empty
// list gives an empty string.
QString PositionList(const std::vector<int>& positions)
{
    QStringList texts;
    for (int p : positions)
        texts << QString::number(p);
    return texts.join(QStringLiteral(", "));
}

} // namespace

QString Decimal(double value, int decimals)
{
    // decimals is clamped to 0..9, so scale stays between 1 and 1e9. Worked case: 6.25 with 2
    // decimals is 625 after scaling, rounds to 625, and comes back as 6.25, shown as "6,25".
    decimals = std::max(0, std::min(decimals, 9));
    // Halves away from zero, as a person rounds (QLocale alone would leave
    // 3,125 at the mercy of the binary value next to it).
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale;
    // A value such as -0.001 with 2 decimals rounds to -0.0, which compares equal to 0; assigning
    // a plain 0 drops the sign so the text reads "0,00".
    if (rounded == 0)
        rounded = 0; // no "-0,00"
    return Italian().toString(rounded, 'f', decimals);
}

QString Percent(double fraction)
{
    const double percent = fraction * 100;
    // Positive values under half a hundredth of a percent would show as zero. Fraction 0.00004 is
    // 0.004 %, which becomes 0.4 after scaling and rounds to 0, so it reads "< 0,01 %"; fraction
    // 0.0001 scales to 1 and reads "0,01 %". Negative values skip this branch.
    if (percent > 0 && std::round(percent * 100) == 0)
        return QStringLiteral("< ") + Decimal(0.01, 2) + QStringLiteral(" %");
    return Decimal(percent, 2) + QStringLiteral(" %");
}

QString Inbreeding(double inbreeding)
{
    return QStringLiteral("F = ") + Percent(inbreeding);
}

QString Depth(int generations)
{
    return QStringLiteral("su ") + Plural(generations, "generazione", "generazioni");
}

QString Collapse(int positions, int animals)
{
    return Plural(positions, "posizione", "posizioni") + QStringLiteral(", ") +
           Plural(animals, "animale", "animali");
}

QString GenerationList(const std::vector<int>& generations)
{
    return PositionList(generations);
}

QString Occurrences(const std::vector<int>& generations)
{
    const int count = int(generations.size());
    return QStringLiteral("Compare ") + Plural(count, "volta", "volte") +
           (count == 1 ? QStringLiteral(": generazione ") : QStringLiteral(": generazioni ")) +
           GenerationList(generations);
}

QString Known(const GenerationCount& count)
{
    return QString::number(count.known) + QStringLiteral(" su ") + QString::number(count.possible);
}

// common() is tested before the single-side flags, so it takes precedence over them. With no flag
// set the cell stays empty.
QString Side(const RepeatedAncestor& ancestor)
{
    if (ancestor.common())
        return QStringLiteral("entrambi i lati");
    if (ancestor.damSide)
        return QStringLiteral("lato materno");
    if (ancestor.sireSide)
        return QStringLiteral("lato paterno");
    return QString();
}

// Copies UTF-16 units one at a time. Once maxLength have been copied and another remains, it
// appends "…" (U+2026) and stops, so the result holds at most maxLength + 1 characters: 61
// characters with the default give 60 plus "…", while exactly 60 come back uncut. Control, format,
// line-separator and paragraph-separator characters become a blank. The reserve covers that
// largest size.
QString Safe(const QString& text, int maxLength)
{
    QString safe;
    safe.reserve(std::min<qsizetype>(text.size(), maxLength + 1));
    for (const QChar c : text) {
        if (safe.size() == maxLength) {
            safe.append(QChar(0x2026));
            break;
        }
        const QChar::Category category = c.category();
        const bool breaks = category == QChar::Other_Control || category == QChar::Other_Format ||
                            category == QChar::Separator_Line ||
                            category == QChar::Separator_Paragraph;
        safe.append(breaks ? QChar(u' ') : c);
    }
    return safe;
}

// Each part is trimmed before Safe, so the length limit counts visible text, and again after,
// because a control character at either end has become a blank. Example: (" IT", "", "ROSSA\n")
// gives "IT ROSSA".
QString Animal(const QString& country, const QString& identifier, const QString& name)
{
    QStringList parts;
    for (const QString* part : {&country, &identifier, &name}) {
        const QString text = Safe(part->trimmed()).trimmed();
        if (!text.isEmpty())
            parts << text;
    }
    return parts.isEmpty() ? QStringLiteral("animale senza matricola")
                           : parts.join(QLatin1Char(' '));
}

QString Animal(const RepeatedAncestor& ancestor)
{
    return Animal(ancestor.country, ancestor.identifier, ancestor.name);
}

// The animal text is built once, before the switch, for the kinds that name it. An unusable
// position shows the received text cut to 20 characters. A duplicate with no positions listed
// reads position 0. Conflicting parents with fewer than two positions leave the switch and give an
// empty string, as does a kind the switch does not list. In that sentence the first position is
// the one that counts.
QString Fault(const PedigreeFault& fault)
{
    const QString animal = Animal(fault.country, fault.identifier, fault.name);
    switch (fault.kind) {
    case PedigreeFault::Kind::UnusablePosition:
        return QStringLiteral("Voce con posizione «%1» non usata: la posizione deve essere un "
                              "numero da 1 a 1023.")
            .arg(Safe(fault.positionText, 20));
    case PedigreeFault::Kind::DuplicatePosition:
        return QStringLiteral("Posizione %1 ricevuta %2 volte: vale l'ultima.")
            .arg(fault.positions.empty() ? 0 : fault.positions.front())
            .arg(fault.entries);
    case PedigreeFault::Kind::ConflictingParents:
        if (fault.positions.size() < 2)
            break;
        // One pass of arg(): a received name holding "%2" stays as it is.
        return (fault.damLink ? QStringLiteral("%1: madre diversa nelle posizioni %2 e %3; vale "
                                               "quella della posizione %2.")
                              : QStringLiteral("%1: padre diverso nelle posizioni %2 e %3; vale "
                                               "quello della posizione %2."))
            .arg(animal, QString::number(fault.positions[0]), QString::number(fault.positions[1]));
    case PedigreeFault::Kind::SexConflict:
        return QStringLiteral("%1 compare sia come padre sia come madre (posizioni %2).")
            .arg(animal, PositionList(fault.positions));
    case PedigreeFault::Kind::Loop:
        return QStringLiteral("%1 risulterebbe antenato di se stesso (posizioni %2): un legame "
                              "del ciclo non è stato usato.")
            .arg(animal, PositionList(fault.positions));
    }
    return QString();
}

QString MoreFaults(int count)
{
    // Only a count of exactly 1 takes the singular sentence; every other count, 0 included, uses
    // the plural form with the number.
    if (count == 1)
        return QStringLiteral("… e un'altra segnalazione.");
    return QStringLiteral("… e altre %1 segnalazioni.").arg(count);
}

QString NoRowFor(const RepeatedAncestor& ancestor)
{
    return QStringLiteral("%1 non ha una riga nella genealogia: la sua voce non ha la sigla "
                          "del paese.")
        .arg(Animal(ancestor));
}

// Each bit is tested on its own, so several warnings can come together; their order is that of
// these tests. The generation numbers are read only when their own flag is set.
QStringList MatingWarnings(const VirtualMating::MatingResult& result)
{
    using namespace VirtualMating;
    QStringList warnings;
    const unsigned bits = result.warnings;
    if (bits & SameAnimal)
        warnings << QStringLiteral("Toro e vacca sono lo stesso animale");
    if (bits & BullIsSireOfCow)
        warnings << QStringLiteral("Il toro è il padre della vacca");
    if (bits & BullIsAncestorOfCow)
        warnings << QStringLiteral("Il toro è antenato della vacca (generazione %1)")
                        .arg(result.bullGenerationInCow);
    if (bits & CowIsDamOfBull)
        warnings << QStringLiteral("La vacca è la madre del toro");
    if (bits & CowIsAncestorOfBull)
        warnings << QStringLiteral("La vacca è antenata del toro (generazione %1)")
                        .arg(result.cowGenerationInBull);
    if (bits & BullMarkedFemale)
        warnings << QStringLiteral("Il toro risulta femmina");
    if (bits & CowNotMarkedFemale)
        warnings << QStringLiteral("La vacca non risulta femmina");
    return warnings;
}

// Added returns an empty string, as does any value outside the listed outcomes. AlreadyListed
// names the bull by country and identifier only. ListFull reads VirtualMating::MaxCandidates, so
// the sentence follows that limit.
QString CandidateRefusal(CandidateList::AddOutcome outcome, const QString& country,
                         const QString& identifier)
{
    switch (outcome) {
    case CandidateList::AddOutcome::Added:
        return QString();
    case CandidateList::AddOutcome::AlreadyListed:
        return QStringLiteral("Il toro %1 è già nell'elenco.")
            .arg(Animal(country, identifier, QString()));
    case CandidateList::AddOutcome::ListFull:
        return QStringLiteral("Si possono indicare al massimo %1 tori candidati.")
            .arg(VirtualMating::MaxCandidates);
    case CandidateList::AddOutcome::NoIdentifier:
        return QStringLiteral("Indicare la matricola del toro.");
    }
    return QString();
}

} // namespace AnalysisText
