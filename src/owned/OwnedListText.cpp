/*
 * Builds the count texts of the owned list. Both share OfTotal, whose noun is singular only when
 * the total is one.
 */
#include "OwnedListText.h"

namespace OwnedListText {

namespace {

QString OfTotal(int count, int total)
{
    return QStringLiteral("%1 di %2 %3")
        .arg(count)
        .arg(total)
        .arg(total == 1 ? QStringLiteral("soggetto") : QStringLiteral("soggetti"));
}

} // namespace

QString ShownCaption(int shown, int total)
{
    return OfTotal(shown, total);
}

QString ExportedLine(int exported, int total)
{
    // The verb follows exported and the noun follows total, so 1 of 40 reads "Esportato 1 di 40
    // soggetti (filtro attivo)".
    return (exported == 1 ? QStringLiteral("Esportato ") : QStringLiteral("Esportati ")) +
           OfTotal(exported, total) + QStringLiteral(" (filtro attivo)");
}

} // namespace OwnedListText
