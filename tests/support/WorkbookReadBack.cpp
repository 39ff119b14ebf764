/*
 * Opens the .xls with FreeXL, selects its first worksheet and walks every row and column in order,
 * turning each cell into display text through CellText. If opening or selecting fails, the result
 * is an empty list.
 */
#include "WorkbookReadBack.h"

#include <freexl.h>

#include <QDate>
#include <QFile>

namespace {

QString CellText(const void* handle, unsigned row, unsigned short column)
{
    FreeXL_CellValue cell;
    // An unreadable cell becomes a marker text rather than ending the read, so its row keeps its
    // full width.
    if (freexl_get_cell_value(handle, row, column, &cell) != FREEXL_OK)
        return QStringLiteral("<unreadable>");
    switch (cell.type) {
    case FREEXL_CELL_NULL:
        return QString();
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        // Up to 15 significant digits in 'g' form: 0.5 gives "0.5", 105.0 gives "105".
        return QString::number(cell.value.double_value, 'g', 15);
    case FREEXL_CELL_DATE:
        // The date arrives as ISO text: "2016-05-31" becomes "31-05-2016".
        return QDate::fromString(QString::fromUtf8(cell.value.text_value), Qt::ISODate)
            .toString(QStringLiteral("dd-MM-yyyy"));
    default:
        return QString::fromUtf8(cell.value.text_value);
    }
}

} // namespace

QList<QStringList> ReadWorkbookCells(const QString& fileName)
{
    const void* handle = nullptr;
    QList<QStringList> rows;
    if (freexl_open(QFile::encodeName(fileName).constData(), &handle) == FREEXL_OK &&
        freexl_select_active_worksheet(handle, 0) == FREEXL_OK) {
        unsigned rowCount = 0;
        unsigned short columnCount = 0;
        freexl_worksheet_dimensions(handle, &rowCount, &columnCount);
        for (unsigned row = 0; row < rowCount; ++row) {
            QStringList cells;
            for (unsigned short column = 0; column < columnCount; ++column)
                cells << CellText(handle, row, column);
            rows << cells;
        }
    }
    // Closed whenever opening set the handle, even if selecting the sheet then failed.
    if (handle)
        freexl_close(handle);
    return rows;
}
