#include "ExportFile.h"

namespace ExportFile {

namespace {

void appendTwoDigits(QString& out, int value)
{
    out += QChar(u'0' + (value / 10) % 10);
    out += QChar(u'0' + value % 10);
}

} // namespace

QString Title()
{
    return QString::fromUtf8(DialogTitle);
}

QString ProposedName(const QDate& today)
{
    QString name = QStringLiteral("Sogg_al");
    appendTwoDigits(name, today.day());
    name += u'-';
    appendTwoDigits(name, today.month());
    name += u'-';
    // Two-digit year: 2026 -> "26", 2000 -> "00".
    appendTwoDigits(name, ((today.year() % 100) + 100) % 100);
    name += QStringLiteral(".xls");
    return name;
}

QString ConfirmationText(const QString& fileName)
{
    return QStringLiteral(" File salvato !!!") + u'\r' + fileName;
}

} // namespace ExportFile
