/*
 * Builds the Italian texts of the virtual-mating tab from the run's data. Identifier is the shared
 * formatter for animal identifiers and is used by several other texts. Ending counts the bulls
 * that have a result and picks one sentence for each way a run can end. For a failed cow, Ending
 * reuses the Reason text and keeps only the part after its prefix.
 */
#include "MatingText.h"

#include "AnalysisText.h"

namespace MatingText {

QString Identifier(const QString& country, const QString& number)
{
    // Each part is trimmed, passed through AnalysisText::Safe and trimmed again. Parts left empty
    // are dropped, so a missing country gives just the number with no leading space.
    QStringList parts;
    for (const QString* part : {&country, &number}) {
        const QString text = AnalysisText::Safe(part->trimmed()).trimmed();
        if (!text.isEmpty())
            parts << text;
    }
    return parts.join(QLatin1Char(' '));
}

QString Progress(int step, int bulls, const QString& cowCountry, const QString& cowNumber)
{
    // Step 0 or below is the cow's pedigree request. Steps from 1 count the bulls, so step 3 with
    // 8 bulls gives "Toro 3 di 8".
    if (step <= 0)
        return QStringLiteral("Genealogia della vacca %1").arg(Identifier(cowCountry, cowNumber));
    return QStringLiteral("Toro %1 di %2").arg(step).arg(bulls);
}

QString Stopping()
{
    return QStringLiteral("Annullamento: si attende la risposta in corso\u2026");
}

QString Reason(MatingRun::Reason reason)
{
    using R = MatingRun::Reason;
    // Every reason except None gets "Non calcolato: " and its cause. The return after the switch
    // covers a value outside the listed enumerators.
    switch (reason) {
    case R::None:
        return QString();
    case R::NoPedigree:
        return QStringLiteral("Non calcolato: il server non ha restituito la genealogia");
    case R::RejectedLogin:
        return QStringLiteral("Non calcolato: utente o password non validi");
    case R::Unreachable:
        return QStringLiteral("Non calcolato: server non raggiungibile");
    case R::TimedOut:
        return QStringLiteral("Non calcolato: il server non ha risposto in tempo");
    case R::InvalidUrl:
        return QStringLiteral("Non calcolato: indirizzo del server non valido");
    case R::NetworkError:
        return QStringLiteral("Non calcolato: errore di comunicazione con il server");
    case R::UnreadableAnswer:
        return QStringLiteral("Non calcolato: risposta del server illeggibile");
    case R::NotReached:
        return QStringLiteral("Non calcolato: calcolo interrotto prima di questo toro");
    }
    return QString();
}

QString Ending(const MatingRun& run, MatingRun::Ending ending)
{
    int computed = 0;
    // A bull counts as computed when his result is set. With 5 of 8 computed, counted reads "5 su
    // 8".
    for (const MatingRun::Outcome& bull : run.bulls())
        computed += bull.result ? 1 : 0;
    const int bulls = int(run.bulls().size());
    const QString counted = QStringLiteral("%1 su %2").arg(computed).arg(bulls);
    switch (ending) {
    case MatingRun::Ending::Completed:
        // When every bull is computed, only the total is named. Otherwise the text gives "5 su 8"
        // and points to the reasons shown in the other rows.
        return computed == bulls ? QStringLiteral("Calcolo completato: %1 tori.").arg(bulls)
                                 : QStringLiteral("Calcolo completato: tori calcolati %1; gli "
                                                  "altri riportano il motivo.")
                                       .arg(counted);
    case MatingRun::Ending::Cancelled:
        return QStringLiteral("Calcolo annullato: tori calcolati %1.").arg(counted);
    case MatingRun::Ending::RejectedLogin:
        return QStringLiteral("Calcolo interrotto: utente o password non validi. Tori calcolati "
                              "%1.")
            .arg(counted);
    case MatingRun::Ending::CowFailed: {
        // section(": ", 1) keeps what follows the first ": " of the reason text. So "Non
        // calcolato: server non raggiungibile" becomes "server non raggiungibile", which fits
        // after the cow's identifier.
        const QString why = Reason(run.cow().reason).section(QStringLiteral(": "), 1);
        return QStringLiteral("Vacca %1: %2. Nessun toro calcolato.")
            .arg(Identifier(run.cow().asked.country, run.cow().asked.number), why);
    }
    }
    return QString();
}

QString NoCow()
{
    return QStringLiteral("Indicare sigla e matricola della vacca.");
}

QString NoBulls()
{
    return QStringLiteral("Indicare almeno un toro candidato.");
}

QString BullIsTheCow(const QString& country, const QString& number)
{
    return QStringLiteral("Attenzione: il toro %1 \u00e8 la vacca stessa; il calcolo lo segnala.")
        .arg(Identifier(country, number));
}

QString BullAdded(const QString& country, const QString& number, int count)
{
    // The bull's running count is shown against VirtualMating::MaxCandidates as the most the list
    // takes.
    return QStringLiteral("Toro %1 aggiunto (%2 di %3).")
        .arg(Identifier(country, number))
        .arg(count)
        .arg(VirtualMating::MaxCandidates);
}

QString Running()
{
    return QStringLiteral("Calcolo in corso: attendere la fine o premere Annulla.");
}

QString ExportTitle()
{
    return QStringLiteral("Salvataggio accoppiamento virtuale");
}

QString ProposedExportName(const QString& cowCountry, const QString& cowNumber, const QDate& today)
{
    QString cow;
    // Only ASCII letters and digits of the trimmed country and number are kept, so "IT 0012/34"
    // gives "IT001234".
    for (const QChar c : cowCountry.trimmed() + cowNumber.trimmed()) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            cow += c;
    }
    // With no cow characters left, the name skips both the cow part and its underscore, reading
    // "Accopp_al" and then the date with a two-digit year.
    return QStringLiteral("Accopp_") + (cow.isEmpty() ? QString() : cow + QLatin1Char('_')) +
           QStringLiteral("al") + today.toString(QStringLiteral("dd-MM-yy")) +
           QStringLiteral(".xls");
}

} // namespace MatingText
