/*
 * Reads a PDF back through the poppler command-line tools: each function runs one tool through Run
 * and parses its standard output. Because Run gives empty output whenever a tool cannot start,
 * times out or fails, each parser then returns only its defaults: an unfilled PdfInfo, an empty
 * font list or a null image.
 */
#include "PdfReadBack.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// A poppler tool's standard output, or nothing when it failed.
QByteArray Run(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    // A tool still running after a minute counts as failed, the same as a crash or a non-zero exit
    // code.
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0)
        return {};
    return tool.readAllStandardOutput();
}

} // namespace

PdfInfo ReadPdfInfo(const QString& fileName)
{
    PdfInfo info;
    const QString text = QString::fromUtf8(Run(QStringLiteral("pdfinfo"), {fileName}));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // "Pages:" and "Title:" are both six characters long, so mid(6) takes what follows the
        // colon; ok becomes true only when the page count parses.
        if (line.startsWith(QLatin1String("Pages:")))
            info.pages = line.mid(6).trimmed().toInt(&info.ok);
        else if (line.startsWith(QLatin1String("Title:")))
            info.title = line.mid(6).trimmed();
        else if (line.startsWith(QLatin1String("Page size:"))) {
            // A line such as "Page size: 595.276 x 841.89 pts" gives QSizeF(595.276, 841.89), in
            // points.
            const QRegularExpression size(QStringLiteral("([0-9.]+) x ([0-9.]+) pts"));
            const auto match = size.match(line);
            if (match.hasMatch())
                info.pageSize = QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
        }
    }
    return info;
}

QString PdfText(const QString& fileName, int first, int last)
{
    return QString::fromUtf8(Run(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-f"), QString::number(first), QStringLiteral("-l"), QString::number(last),
         QStringLiteral("-enc"), QStringLiteral("UTF-8"), fileName, QStringLiteral("-")}));
}

QList<PdfFont> PdfFonts(const QString& fileName)
{
    // name type encoding emb sub uni object ID, after two heading lines; the
    // name has no blanks, the type may have one ("CID TrueType").
    QList<PdfFont> fonts;
    const QStringList lines =
        QString::fromUtf8(Run(QStringLiteral("pdffonts"), {fileName})).split(QLatin1Char('\n'));
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList words = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // This skips short lines, such as the empty one after the last newline.
        if (words.size() < 7)
            continue;
        PdfFont font;
        font.name = words.first();
        // From the end: ID, object, uni, sub, emb.
        font.embedded = words.at(words.size() - 5) == QLatin1String("yes");
        // The type is whatever lies between the name and the encoding plus the five trailing
        // columns, which makes seven words that are not the type. For example, "F1 CID TrueType
        // Identity-H yes yes yes 10 0" has nine words, so mid(1, 2) gives "CID TrueType".
        font.type = words.mid(1, words.size() - 7).join(QLatin1Char(' '));
        fonts << font;
    }
    return fonts;
}

QImage PdfPageImage(const QString& fileName, int page, int dotsPerInch)
{
    // With -singlefile the image goes to prefix.png with no page suffix. The QImage loads it
    // before the temporary directory is removed, and it is null if the tool wrote nothing.
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    Run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
         QStringLiteral("-r"), QString::number(dotsPerInch), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), fileName, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}
