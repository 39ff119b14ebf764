#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reads a saved .xls file back through FreeXL, independently of our writer:
// the first sheet's cells row by row, each as the text a grid would show.
// Numbers come back as written ("105", "-3", "0.5"), dates in the grid's
// dd-mm-yyyy form, empty cells as the empty text. An empty list when the file
// cannot be read as a workbook.
QList<QStringList> ReadWorkbookCells(const QString& fileName);
