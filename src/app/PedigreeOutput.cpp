/*
 * Both functions ask through a dialog, then hand the sheet to PedigreePrinter under a wait pointer
 * and report the outcome in a message box. Print renders to the printer the dialog configured;
 * ExportPdf writes to the file name the save dialog returns. Failures carry the reason
 * PedigreePrinter filled in.
 */
#include "PedigreeOutput.h"

#include "ExportFile.h"
#include "LibraryUi.h"
#include "PedigreePrinter.h"
#include "PedigreeSheet.h"
#include "PointerShape.h"

#include <QFileDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

namespace PedigreeOutput {

void Print(QWidget* parent, const PedigreeSheet& sheet)
{
    QPrinter printer(QPrinter::HighResolution);
    // A4 landscape with 10 mm margins is set before the dialog opens, so the dialog starts from
    // this layout.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    printer.setDocName(QStringLiteral("Genealogia ") + sheet.subjectIdentifier);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("dlgStampa"));
    dialog.setWindowTitle(QStringLiteral("Stampa della genealogia"));
    // Every page goes: the list of ancestors follows from the chart.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // Cancelling leaves without printing or any message.
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString reason;
    bool printed = false;
    {
        // The braces end the wait pointer's scope before the warning, so the box shows the
        // ordinary pointer.
        PointerShape busy(Qt::WaitCursor);
        printed = PedigreePrinter::Render(sheet, printer, &reason);
    }
    if (!printed)
        Library::ShowWarning(QStringLiteral("La genealogia non \u00e8 stata stampata:") + u'\r' +
                             reason);
}

void ExportPdf(QWidget* parent, const PedigreeSheet& sheet)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgPdf"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(QStringLiteral("Esporta la genealogia in PDF"));
    dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(PedigreePrinter::ProposedFileName(sheet));
    // A cancelled dialog or no chosen file ends silently; an empty name is checked below as well.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().constFirst();
    if (fileName.isEmpty())
        return;
    QString reason;
    bool written = false;
    {
        PointerShape busy(Qt::WaitCursor);
        written = PedigreePrinter::WritePdf(sheet, fileName, &reason);
    }
    // Success is confirmed through the same warning box, with the export confirmation text.
    if (written)
        Library::ShowWarning(ExportFile::ConfirmationText(fileName));
    else
        Library::ShowSaveFailure(fileName, reason);
}

} // namespace PedigreeOutput
