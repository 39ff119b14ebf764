/*
 * Gives the owned-subjects export its dialog title, a proposed file name carrying today's date
 * with a two-digit year, and the saved-file confirmation.
 */
#include "ExportFile.h"

namespace ExportFile {

QString Title()
{
    return QString::fromUtf8(DialogTitle);
}

QString ProposedName(const QDate& today)
{
    // Two-digit year: 2026 -> "26", 2000 -> "00".
    return QStringLiteral("Sogg_al") + today.toString(u"dd-MM-yy") + QStringLiteral(".xls");
}

QString ConfirmationText(const QString& fileName)
{
    return QStringLiteral(" File salvato !!!") + u'\r' + fileName;
}

} // namespace ExportFile
