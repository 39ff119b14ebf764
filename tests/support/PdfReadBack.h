#pragma once

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

// Reads a PDF back with Debian's poppler-utils (pdfinfo, pdftotext,
// pdffonts, pdftoppm), independently of the writer that made it.
struct PdfInfo
{
    bool ok = false;
    int pages = 0;
    QSizeF pageSize; // of the first page, in points
    QString title;
};

struct PdfFont
{
    QString name;
    QString type;
    bool embedded = false;
};

PdfInfo ReadPdfInfo(const QString& fileName);
// The text of pages first to last (counted from 1), as pdftotext reads it.
QString PdfText(const QString& fileName, int first, int last);
QList<PdfFont> PdfFonts(const QString& fileName);
// One page painted at the given resolution.
QImage PdfPageImage(const QString& fileName, int page, int dotsPerInch);
