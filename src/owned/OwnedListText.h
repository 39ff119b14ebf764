#pragma once

#include <QString>

// The texts about how much of the owned list is shown or exported.
namespace OwnedListText {

// Beside the filter box: "12 di 40 soggetti" ("1 di 1 soggetto").
QString ShownCaption(int shown, int total);
// The export's second line while a filter is active:
// "Esportati 12 di 40 soggetti (filtro attivo)".
QString ExportedLine(int exported, int total);

} // namespace OwnedListText
