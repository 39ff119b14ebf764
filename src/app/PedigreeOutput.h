#pragma once

class QWidget;
struct PedigreeSheet;

// The printed pedigree as the window offers it: "Stampa..." through the
// system's print dialog (in Italian), "Esporta PDF..." through a save dialog
// that proposes the subject's identifier as the file's name. A PDF that
// cannot be written says so as every file of the client does, and leaves
// nothing behind.
namespace PedigreeOutput {

void Print(QWidget* parent, const PedigreeSheet& sheet);
void ExportPdf(QWidget* parent, const PedigreeSheet& sheet);

} // namespace PedigreeOutput
