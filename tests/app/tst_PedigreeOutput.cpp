// The pedigree on paper and as a PDF, from the window as a member uses it:
// clicks at the buttons' places, Ctrl+P, the real dialogs answered as a
// user answers them, the files read back with poppler.
#include "AppSetup.h"
#include "ModalDriver.h"
#include "PdfReadBack.h"
#include "SaveDialog.h"
#include "UnwritableFolder.h"
#include "WindowTestSupport.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>

class tst_PedigreeOutput final : public QObject
{
    Q_OBJECT

private:
    // The subject query's answer: PAR records for positions 1 to 3 and one IGLO record, closed by
    // EOF. The export test looks for STELLA DEL MONTE, MADRE and 117 in the PDF, so changing these
    // records means changing those checks.
    static QString Answer()
    {
        return QStringLiteral("PAR;1;IT;000000000001;STELLA DEL MONTE;20100315;03;LG;100;2<br>"
                              "PAR;2;IT;000000000002;MADRE;20050101;03;LG;100;2<br>"
                              "PAR;3;IT;000000000003;PADRE;20040101;03;LG;100;1<br>"
                              "IGLO;IGLOIRCM;117<br>EOF<br>");
    }

    // Logged in, on the search tab, with the subject's pedigree shown.
    static bool Open(WindowUnderTest& w, const QString& answer = Answer())
    {
        w.setSubjectAnswer(answer);
        // The window must be active before the clicks and Ctrl+P that follow, since those go
        // through the window handle or the focus widget; a false return lets the caller fail
        // through QVERIFY.
        w.window->activateWindow();
        if (!QTest::qWaitForWindowActive(w.window.get()))
            return false;
        w.logIn();
        w.search(QStringLiteral("IT"), QStringLiteral("000000000001"));
        // Success means the search left the window on the search tab, where the pedigree and the
        // output buttons are.
        return w.control<QTabWidget>("SSTab1")->currentIndex() == frmLG1::SearchTab;
    }

    // The click goes through the window's handle at the control's centre, mapped into window
    // coordinates, so it reaches whatever widget lies at that point, as a real mouse would.
    static void ClickInWindow(WindowUnderTest& w, const char* name)
    {
        QWidget* control = w.control(name);
        QTest::mouseClick(w.window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          control->mapTo(w.window.get(), control->rect().center()));
    }

private slots:
    // The titles and button captions compared below are the Italian ones, so the translations are
    // installed once before any test builds a window.
    void initTestCase() { AppSetup::InstallItalianTranslations(*qApp); }

    // Nothing to print before a pedigree is shown, nor after a subject the
    // server does not know.
    void buttonsFollowThePedigree()
    {
        WindowUnderTest w;
        w.logIn();
        // Logged in but not yet searched, so both output buttons start disabled.
        for (const char* name : {"cmdStampa", "cmdEsportaPDF"})
            QVERIFY2(!w.control(name)->isEnabled(), name);
        w.setSubjectAnswer(Answer());
        w.search(QStringLiteral("IT"), QStringLiteral("000000000001"));
        for (const char* name : {"cmdStampa", "cmdEsportaPDF"})
            QVERIFY2(w.control(name)->isEnabled(), name);
        // An answer of only EOF carries no pedigree record, and the buttons must turn off again
        // although a pedigree was shown before.
        w.setSubjectAnswer(QStringLiteral("EOF<br>"));
        w.search(QStringLiteral("IT"), QStringLiteral("000000000009"));
        for (const char* name : {"cmdStampa", "cmdEsportaPDF"})
            QVERIFY2(!w.control(name)->isEnabled(), name);
    }

    void exportPdf_data()
    {
        QTest::addColumn<QString>("typed");   // the file name typed; empty: cancel
        QTest::addColumn<QString>("outcome"); // "saved", "failed", or none

        QTest::newRow("saved") << "genealogia.pdf"
                               << "saved";
        // No .pdf is typed, so the saved file is expected at the typed name plus .pdf.
        QTest::newRow("suffix added") << "stella"
                                      << "saved";
        QTest::newRow("cancelled") << ""
                                   << "";
        // The marker prefix is swapped for a folder the test cannot write to; the window must warn
        // and leave no file.
        QTest::newRow("folder without write permission") << "<unwritable>/g.pdf"
                                                         << "failed";
    }

    void exportPdf()
    {
        QFETCH(QString, typed);
        QFETCH(QString, outcome);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The text <unwritable> is twelve characters long, so mid(12) keeps the rest: for
        // <unwritable>/g.pdf the path is the unwritable folder followed by /g.pdf.
        QString path = typed.startsWith(QLatin1String("<unwritable>"))
                           ? UnwritableFolder(folder.path()) + typed.mid(12)
                           : folder.filePath(typed);
        WindowUnderTest w;
        QVERIFY(Open(w));

        QString title, proposed;
        QStringList filters;
        MessageBoxSeen box;
        // There are two handlers, one for the save dialog and one for the message box that follows
        // a save or a failure. A cancel is expected to bring up only the dialog.
        ModalDriver driver(
            {[&](QWidget* widget) {
                 auto* dialog = qobject_cast<QFileDialog*>(widget);
                 QVERIFY(dialog);
                 QCOMPARE(dialog->objectName(), QStringLiteral("dlgPdf"));
                 title = dialog->windowTitle();
                 filters = dialog->nameFilters();
                 // The proposal is read before the dialog is answered, while the edit still holds
                 // the window's suggestion: country and number joined, as IT000000000001.pdf.
                 proposed = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
                 const SaveDialogAnswer answer =
                     AnswerSaveDialog(dialog, typed.isEmpty() ? QString() : path);
                 QVERIFY(typed.isEmpty() || answer.accepted);
             },
             [&](QWidget* widget) { box = ReadAndCloseMessageBox(widget); }});
        ClickInWindow(w, "cmdEsportaPDF");

        QCOMPARE(driver.handled(), outcome.isEmpty() ? 1 : 2);
        QCOMPARE(driver.unexpected.size(), 0);
        QCOMPARE(title, QStringLiteral("Esporta la genealogia in PDF"));
        QCOMPARE(filters, QStringList{QStringLiteral("PDF (*.pdf)")});
        QCOMPARE(proposed, QStringLiteral("IT000000000001.pdf"));
        // The cursor must be restored whether the export was saved, failed or was cancelled.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // For example, stella is looked for as stella.pdf.
        if (!path.endsWith(QLatin1String(".pdf")))
            path += QStringLiteral(".pdf");
        // After a failure or a cancel, neither the named file nor any other file may be left in
        // the temporary folder.
        if (outcome != QLatin1String("saved")) {
            QVERIFY(!QFile::exists(path));
            QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{});
        }
        if (outcome.isEmpty())
            return;

        QCOMPARE(box.title, QStringLiteral("Brenvale "));
        QCOMPARE(box.icon, QMessageBox::Warning);
        // The box separates its lines with carriage returns. A save gives the notice and then the
        // path; a failure gives three lines, with the reason last.
        const QStringList lines = box.text.split(QLatin1Char('\r'));
        if (outcome == QLatin1String("failed")) {
            // The same message as a spreadsheet that cannot be written.
            QCOMPARE(lines.size(), 3);
            QCOMPARE(lines.at(0), QStringLiteral("Il file non \u00e8 stato salvato:"));
            QCOMPARE(lines.at(1), path);
            QVERIFY(lines.at(2).startsWith(QStringLiteral("Motivo: ")));
            return;
        }
        QCOMPARE(lines, QStringList({QStringLiteral(" File salvato !!!"), path}));
        // The saved file is read back: one landscape page, width above height, whose text holds
        // the subject's name, the mother's name and the IGLO value.
        const PdfInfo info = ReadPdfInfo(path);
        QCOMPARE(info.pages, 1);
        QVERIFY(info.pageSize.width() > info.pageSize.height());
        const QString text = PdfText(path, 1, 1);
        QVERIFY(text.contains(QStringLiteral("STELLA DEL MONTE")));
        QVERIFY(text.contains(QStringLiteral("MADRE")));
        QVERIFY(text.contains(QStringLiteral("117")));
    }

    // "Stampa..." and Ctrl+P open the print dialog in Italian; printing to a
    // file gives the same pages as the PDF.
    void print_data()
    {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("button") << false;
        QTest::newRow("Ctrl+P") << true;
    }

    void print()
    {
        QFETCH(bool, byKeys);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("stampa.pdf"));
        WindowUnderTest w;
        QVERIFY(Open(w));
        QString title;
        QStringList buttons;
        ModalDriver driver({[&](QWidget* widget) {
            auto* dialog = qobject_cast<QPrintDialog*>(widget);
            QVERIFY(dialog);
            QCOMPARE(dialog->objectName(), QStringLiteral("dlgStampa"));
            title = dialog->windowTitle();
            auto* box = dialog->findChild<QDialogButtonBox*>();
            QVERIFY(box);
            for (QAbstractButton* button : box->buttons())
                buttons << ShownCaption(button);
            // Print to a file, as the dialog offers on any desktop.
            auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
            QVERIFY(printers);
            // The last entry of the printers list is taken as print to file. Once it is chosen,
            // the file name edit must be enabled, or the path could not be set.
            printers->setCurrentIndex(printers->count() - 1);
            auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            QVERIFY(fileName && fileName->isEnabled());
            fileName->setText(path);
            // OK is clicked inside the handler, so the window's print call goes on and writes the
            // file that is read back below.
            QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        }});
        if (byKeys)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
        else
            ClickInWindow(w, "cmdStampa");

        QCOMPARE(driver.handled(), 1);
        // A timeout would mean the dialog never came or was never answered, and no file would
        // exist.
        QVERIFY(!driver.timedOut());
        QCOMPARE(driver.unexpected.size(), 0);
        QCOMPARE(title, QStringLiteral("Stampa della genealogia"));
        // On failure the joined captions show which translated button was missing.
        QVERIFY2(buttons.contains(QStringLiteral("Stampa")), qPrintable(buttons.join('|')));
        QVERIFY2(buttons.contains(QStringLiteral("Annulla")), qPrintable(buttons.join('|')));
        // Printing to a file must give the same layout as the export: one landscape page with the
        // subject's name.
        const PdfInfo info = ReadPdfInfo(path);
        QCOMPARE(info.pages, 1);
        QVERIFY(info.pageSize.width() > info.pageSize.height());
        QVERIFY(PdfText(path, 1, 1).contains(QStringLiteral("STELLA DEL MONTE")));
    }

    // Ctrl+P prints the pedigree only while it is in view.
    void printKeysOnlyOnThePedigree()
    {
        WindowUnderTest w;
        QVERIFY(Open(w));
        auto* tabs = w.control<QTabWidget>("SSTab1");
        // Tab index 1 is the owned animals' tab, checked next; there Ctrl+P must open nothing.
        QTest::mouseClick(
            w.window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
            tabs->tabBar()->mapTo(w.window.get(), tabs->tabBar()->tabRect(1).center()));
        QCOMPARE(tabs->currentIndex(), int(frmLG1::OwnedTab));
        // No handlers are given, so any modal widget that appears while this driver watches counts
        // as unexpected.
        ModalDriver driver({}, ModalDriver::Watch::ModalWidgets, 2000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
        // The short wait gives a wrongly opened print dialog time to show.
        QTest::qWait(200);
        QCOMPARE(driver.unexpected.size(), 0);
    }
};

QTEST_MAIN(tst_PedigreeOutput)
#include "tst_PedigreeOutput.moc"
