#pragma once

#include "MatingRun.h"

#include <QDate>
#include <QString>

// The Italian texts of the virtual-mating tab: progress, reasons, endings,
// the results' column titles, the export's file name and messages.
namespace MatingText {

// "Genealogia della vacca IT 001234567890" for step 0, "Toro 3 di 8" after.
QString Progress(int step, int bulls, const QString& cowCountry, const QString& cowNumber);
// While the run waits for its last answer after "Annulla".
QString Stopping();

// Why an animal has no result, as its row shows it ("" when it has one).
QString Reason(MatingRun::Reason reason);
// What a finished run says under the table.
QString Ending(const MatingRun& run, MatingRun::Ending ending);

// "IT 001234567890": the identifier as the table shows it, trimmed.
QString Identifier(const QString& country, const QString& number);

// Input the tab refuses or warns about.
QString NoCow();
QString NoBulls();
QString BullIsTheCow(const QString& country, const QString& number);
QString BullAdded(const QString& country, const QString& number, int count);
QString Running();

// The export: dialog title and proposed name ("Accopp_IT001234567890_al06-12-26.xls",
// only letters and digits of the cow's identifier). A file that could not
// be written is told as every file of the client (Library::SaveFailureText).
QString ExportTitle();
QString ProposedExportName(const QString& cowCountry, const QString& cowNumber, const QDate& today);

} // namespace MatingText
