#include "FullPedigree.h"
#include "PdfReadBack.h"
#include "PedigreeLayout.h"
#include "PedigreePrinter.h"
#include "PedigreeSheet.h"
#include "RepeatPalette.h"
#include "SubjectAnswer.h"
#include "SubjectQuery.h"
#include "TextGrid.h"
#include "UnwritableFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The printed pedigree read back from its PDF with poppler: pages, paper,
// where each ancestor's name went, embedded fonts, the analysis and the
// repeated ancestors' colours, and files that cannot be written.
class tst_PedigreePrinter final : public QObject
{
    Q_OBJECT

private:
    // The grids as the window shows the answer, and the sheet made of them.
    struct Shown
    {
        TextGrid fg;
        TextGrid fg2;
        SubjectAnswer answer;
        PedigreeSheet sheet;

        explicit Shown(const QString& text)
        {
            PedigreeLayout::SetUpPedigreeGrids(fg, fg2);
            answer = SubjectAnswer::Parse(text);
            SubjectQuery::Show(answer, {QStringLiteral("IT"), QStringLiteral("000004100001")}, fg,
                               fg2);
            sheet = PedigreeSheet::FromGrids(fg, fg2, &answer, QDate(2026, 12, 13));
        }
    };

    // A pedigree entry; a mother's position (even) gives the sex code 2,
    // unless sex says otherwise.
    static QString Par(int position, const QString& number, const QString& name,
                       const char* sex = nullptr)
    {
        const QString code = sex ? QString::fromLatin1(sex)
                                 : (position % 2 ? QStringLiteral("1") : QStringLiteral("2"));
        return QStringLiteral("PAR;%1;IT;%2;%3;20100315;03;LG;100;%4<br>")
            .arg(position)
            .arg(number, name, code);
    }

    // Positions first to last with names "NOME <position>".
    static QString Generations(int first, int last)
    {
        QString text;
        for (int p = first; p <= last; ++p)
            text += Par(p, QStringLiteral("%1").arg(4100000 + p, 12, 10, QLatin1Char('0')),
                        QStringLiteral("NOME %1").arg(p));
        return text;
    }

    static bool Shows(const QString& text, const QString& name)
    {
        return text.contains(QRegularExpression(QStringLiteral("(^|\\s)") +
                                                QRegularExpression::escape(name) +
                                                QStringLiteral("(\\s|$)")));
    }

    QString write(const PedigreeSheet& sheet, const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QString error;
        if (!PedigreePrinter::WritePdf(sheet, path, &error))
            qWarning("%s", qPrintable(error));
        return path;
    }

    QTemporaryDir m_dir;

private slots:
    // Names of positions 1 to 31 on the chart page, every deeper one on the
    // pages after it; A4 landscape; every font embedded.
    void pagesReadBack_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("lastPosition"); // every position up to it is known
        QTest::addColumn<int>("pages");

        QTest::newRow("two generations") << Generations(1, 7) + QStringLiteral("EOF<br>") << 7 << 1;
        QTest::newRow("five generations")
            << Generations(1, 31) + QStringLiteral("EOF<br>") << 31 << 1;
        QTest::newRow("six generations")
            << Generations(1, 63) + QStringLiteral("EOF<br>") << 63 << 2;
        QTest::newRow("all 1023 positions")
            << QString::fromStdString(FullPedigreeAnswer()) << 1023 << 0;
    }

    void pagesReadBack()
    {
        QFETCH(QString, answer);
        QFETCH(int, lastPosition);
        QFETCH(int, pages);

        const Shown shown(answer);
        const int expectedPages = pages > 0 ? pages : PedigreePrinter::PageCount(shown.sheet);
        // All 1023: as many pages as the list needs after the chart's.
        QVERIFY(expectedPages >= (pages > 0 ? 1 : 3));
        QCOMPARE(PedigreePrinter::PageCount(shown.sheet), expectedPages);
        const QString path = write(shown.sheet, QStringLiteral("pedigree.pdf"));

        const PdfInfo info = ReadPdfInfo(path);
        QVERIFY(info.ok);
        QCOMPARE(info.pages, expectedPages);
        QCOMPARE(qRound(info.pageSize.width()), 842); // A4, landscape
        QCOMPARE(qRound(info.pageSize.height()), 595);

        const QList<PdfFont> fonts = PdfFonts(path);
        QVERIFY(!fonts.isEmpty());
        for (const PdfFont& font : fonts)
            QVERIFY2(font.embedded, qPrintable(font.name));

        const QString first = PdfText(path, 1, 1);
        const QString rest = expectedPages > 1 ? PdfText(path, 2, expectedPages) : QString();
        for (int p = 1; p <= lastPosition; ++p) {
            const PedigreeSheet::Animal* animal = shown.sheet.at(p);
            QVERIFY(animal);
            const QString name = animal->name;
            if (p <= 31) {
                QVERIFY2(Shows(first, name), qPrintable(name));
                // The subject heads every page.
                QVERIFY2(p == 1 || !Shows(rest, name), qPrintable(name));
            } else {
                QVERIFY2(Shows(rest, name), qPrintable(name));
                QVERIFY2(!Shows(first, name), qPrintable(name));
            }
        }
        QVERIFY(first.contains(QStringLiteral("IT 000004100001")));
        QVERIFY(first.contains(QStringLiteral("Stampato il 13-12-2026")));
        QVERIFY(first.contains(QStringLiteral("Soggetti in genealogia: %1").arg(lastPosition - 1)));
        // The index panel, labels with their values.
        if (lastPosition == 1023) {
            QVERIFY(first.contains(QStringLiteral("Indice KG latte")));
            QVERIFY(Shows(first, QStringLiteral("104")));
        }
        if (expectedPages > 1)
            QVERIFY(rest.contains(QStringLiteral("Generazione 5")));
    }

    // The subject with its details; texts with markup print as typed; an
    // unknown ancestor is an empty box, not a guess.
    void subjectAndPlainText()
    {
        const Shown shown(
            Par(1, QStringLiteral("000004100001"), QStringLiteral("<b>ROSSA</b> & Co"), "2") +
            Par(3, QStringLiteral("000004100003"), QStringLiteral("PADRE")) +
            QStringLiteral("EOF<br>"));
        QCOMPARE(shown.sheet.sex, QStringLiteral("femmina"));
        const QString path = write(shown.sheet, QStringLiteral("subject.pdf"));
        const QString text = PdfText(path, 1, 1);
        QVERIFY2(text.contains(QStringLiteral("<b>ROSSA</b> & Co")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Sesso: femmina")));
        QVERIFY(text.contains(QStringLiteral("Nascita: 15-03-2010")));
        QVERIFY(text.contains(QStringLiteral("Razza: 03")));
        QVERIFY(text.contains(QStringLiteral("PADRE")));
        QVERIFY(text.contains(QStringLiteral("n. 2010")));
        QCOMPARE(ReadPdfInfo(path).pages, 1);
    }

    // A repeated ancestor: F, completeness and the ancestor's colour on its
    // boxes and beside the chart.
    void analysisAndColours()
    {
        // Half-siblings mated: sire and dam share their father X.
        const Shown shown(Par(1, QStringLiteral("000000000001"), QStringLiteral("FIGLIA")) +
                          Par(2, QStringLiteral("000000000002"), QStringLiteral("MADRE")) +
                          Par(3, QStringLiteral("000000000003"), QStringLiteral("PADRE")) +
                          Par(5, QStringLiteral("000000000009"), QStringLiteral("NONNO")) +
                          Par(7, QStringLiteral("000000000009"), QStringLiteral("NONNO")) +
                          QStringLiteral("EOF<br>"));
        QVERIFY(shown.sheet.analysis.has_value());
        QCOMPARE(shown.sheet.at(5)->colourIndex, 0);
        QCOMPARE(shown.sheet.at(7)->colourIndex, 0);
        const QString path = write(shown.sheet, QStringLiteral("repeats.pdf"));
        const QString text = PdfText(path, 1, 1);
        QVERIFY2(text.contains(QStringLiteral("F = 12,50 %")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Completezza: 4 posizioni, 3 animali")));
        QVERIFY(text.contains(QStringLiteral("Antenati ripetuti")));
        QVERIFY(text.contains(QStringLiteral("Compare 2 volte")));

        const QImage page = PdfPageImage(path, 1, 60);
        QVERIFY(!page.isNull());
        const RepeatPalette::Rgb rgb = RepeatPalette::At(0);
        const QRgb colour = qRgb(rgb.red, rgb.green, rgb.blue);
        int pixels = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                pixels += page.pixel(x, y) == colour;
        // Two boxes and the legend's swatch, not a stray pixel.
        QVERIFY2(pixels > 200, qPrintable(QString::number(pixels)));
    }

    // A PDF that cannot be written leaves nothing, and an existing file as
    // it was.
    void unwritable()
    {
        const Shown shown(Generations(1, 3) + QStringLiteral("EOF<br>"));
        QString error;
        const QString folder = UnwritableFolder(m_dir.path());
        QVERIFY(!PedigreePrinter::WritePdf(shown.sheet, folder + QStringLiteral("/g.pdf"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(folder + QStringLiteral("/g.pdf")));

        const QString existing = m_dir.filePath(QStringLiteral("old.pdf"));
        {
            QFile file(existing);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("earlier");
        }
        error.clear();
        QVERIFY(
            !PedigreePrinter::WritePdf(shown.sheet, existing + QStringLiteral("/x.pdf"), &error));
        QVERIFY(!error.isEmpty());
        QFile file(existing);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("earlier"));
    }

    void proposedName_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("name");
        QTest::newRow("identifier") << "IT 000004100001"
                                    << "IT000004100001.pdf";
        QTest::newRow("path characters") << "IT ../x/y:z"
                                         << "IT_x_y_z.pdf";
        QTest::newRow("nothing") << ""
                                 << "genealogia.pdf";
    }

    void proposedName()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, name);
        PedigreeSheet sheet;
        sheet.subjectIdentifier = identifier;
        QCOMPARE(PedigreePrinter::ProposedFileName(sheet), name);
    }
};

QTEST_MAIN(tst_PedigreePrinter)
#include "tst_PedigreePrinter.moc"
