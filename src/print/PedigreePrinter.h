#pragma once

#include <QString>

class QPagedPaintDevice;
struct PedigreeSheet;

// The printed pedigree, one way for paper and for PDF: it paints on any
// paged device (a QPrinter, a QPdfWriter).
//
// Page 1, A4 landscape: the association's heading and the day of printing;
// the subject (identifier, name, sex, birth date, breed, herd book); a
// bracket chart of five generations, the subject and 2, 4, 8 and 16
// ancestors, each box with identifier, name and birth year (an unknown
// ancestor is an empty box, a repeated one has its colour); beside it the
// index panel's labels and values, the inbreeding, completeness and
// repeated ancestors of the analysis; at the foot the count of ancestors.
// The following pages list the known ancestors beyond the chart
// (generations 5 to 9) in the order of their positions, with their
// relation labels; a pedigree without any needs no second page.
//
// Every text is painted as plain text.
namespace PedigreePrinter {

// Pages the sheet needs.
int PageCount(const PedigreeSheet& sheet);

// Lays out the pages on the device (A4 landscape, 10 mm margins, unless the
// device was given another page size: the page is then scaled to fit).
bool Render(const PedigreeSheet& sheet, QPagedPaintDevice& device, QString* error = nullptr);

// The same as a PDF file, with its fonts embedded, written complete or not
// at all.
bool WritePdf(const PedigreeSheet& sheet, const QString& fileName, QString* error = nullptr);

// The name the save dialog proposes: the subject's identifier, without the
// characters a file name cannot hold, and ".pdf".
QString ProposedFileName(const PedigreeSheet& sheet);

} // namespace PedigreePrinter
