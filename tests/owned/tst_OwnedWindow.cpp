// The login, the member's own animals and the export, driven through the real
// window with real clicks and keys against a loopback server. Modal boxes and
// the save dialog are real; a driver answers them as a user would.
#include "AppSetup.h"
#include "GridHeaderView.h"
#include "LoopbackServer.h"
#include "ModalDriver.h"
#include "RequireControl.h"
#include "SaveDialog.h"
#include "TextGrid.h"
#include "TextGridModel.h"
#include "TextGridView.h"
#include "UnwritableFolder.h"
#include "WindowTestSupport.h"
#include "WorkbookReadBack.h"
#include "frmLG1.h"
#include "server/ServerEndpoint.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Each owned-subject row the window shows has fourteen cells; the row comparisons below cover all
// of them.
constexpr int OwnedColumns = 14;

// This is also the default login answer that init() installs: one member, one data date and one
// animal with breed PN.
const QString ExampleAnswer =
    QStringLiteral("UTE;Az. Agricola Esempio<br>DTX;2016-05-31<br>"
                   "SOG;IT001234567890;F;PN;2010-03-15;105;98;101;110;3;2;4;3;4;3<br>EOF<br>");

// Returns an empty array when the file cannot be opened, so a removed "afile" fails the comparison
// with the non-empty keep.
QByteArray readFile(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

using Rows = QList<QStringList>;

namespace {

// Six animals whose cells sort differently as text and as what they hold:
// IRCM 9, 100, 10, -5, none, 10.5; birth dates across years; a country code
// in small letters; two judgements with accents.
const QString Herd =
    QStringLiteral("UTE;Socio<br>DTX;2016-05-31<br>"
                   "SOG;IT000000000030;F;PR;2011-12-01;9;1;1;1;B;Buono;1;1;1;1<br>"
                   "SOG;DE000000000010;M;PN;2012-01-31;100;1;1;1;B;Qualit\u00e0;1;1;1;1<br>"
                   "SOG;IT000000000002;F;CA;2010-06-15;10;1;1;1;B;QUALIT\u00c0 ALTA;1;1;1;1<br>"
                   "SOG;it000000000001;M;PR;2009-03-03;-5;1;1;1;B;Buono;1;1;1;1<br>"
                   "SOG;FR000000000099;F;PR;;;1;1;1;B;Buono;1;1;1;1<br>"
                   "SOG;AT000000000007;M;03;2012-01-05;10.5;1;1;1;B;Buono;1;1;1;1<br>EOF<br>");

} // namespace

class tst_OwnedWindow final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void exampleAnswer();
    void answers_data();
    void answers();
    void chooseOwnedAnimal_data();
    void chooseOwnedAnimal();
    void exportList_data();
    void exportList();
    void sortAndFilter_data();
    void sortAndFilter();
    void exportAsShown_data();
    void exportAsShown();
    void chooseAfterSorting_data();
    void chooseAfterSorting();

private:
    // Types the credentials into the boxes and presses "[Conferma]".
    void logIn(const QString& user, const QString& password) { m_w->logIn(user, password); }
    // Looks up a child of the window by object name through RequireControl, typed as T.
    template <typename T>
    T* control(const char* name) const
    {
        return RequireControl<T>(m_window, name);
    }
    QSize pixels(int widthTwips, int heightTwips) const;
    // Logs in with the herd below and shows it sorted and filtered as a
    // member asks: the filter typed into its box, then clicks on a column's
    // title, each at its place in the window.
    void showHerd(int column, int clicks, const QString& filter);
    QStringList shownIdentifiers() const;

    // Recreated by init() for each test function and each data row, so every case gets its own
    // window and loopback server.
    std::unique_ptr<WindowUnderTest> m_w;
    // Points into m_w's window; cleanup() clears it before m_w is destroyed.
    frmLG1* m_window = nullptr;
};

// Runs once before all tests. The "Salva" and "Annulla" captions checked in exportList depend on
// the translations installed here.
void tst_OwnedWindow::initTestCase()
{
    // As the program does at start-up: Qt's own buttons speak Italian.
    QVERIFY(AppSetup::InstallItalianTranslations(*qApp));
}

void tst_OwnedWindow::init()
{
    // A window on its own loopback server, shown and exposed; the server
    // answers the login with the example and every subject with "EOF".
    m_w = std::make_unique<WindowUnderTest>();
    // Tests that need another answer call setLoginAnswer again before logging in.
    m_w->setLoginAnswer(ExampleAnswer);
    m_window = m_w->window.get();
}

void tst_OwnedWindow::cleanup()
{
    m_window = nullptr;
    m_w.reset();
}

QSize tst_OwnedWindow::pixels(int widthTwips, int heightTwips) const
{
    // Twips to pixels at 1440 twips per inch, rounded. At 96 logical DPI, 15030 by 11130 twips
    // gives 1002 by 742 pixels, and 960 twips gives 64.
    return QSize(qRound(widthTwips * m_window->logicalDpiX() / 1440.0),
                 qRound(heightTwips * m_window->logicalDpiY() / 1440.0));
}

void tst_OwnedWindow::exampleAnswer()
{
    // The driver exists before the login click, so any box that opens is seen by it; this answer
    // must open none.
    ModalDriver driver;
    logIn(QStringLiteral("socio1"), QStringLiteral("segreto"));

    QCOMPARE(driver.unexpected.size(), 0);
    QCOMPARE(control<QLabel>("lblSocio")->text(), QStringLiteral("Az. Agricola Esempio"));
    QCOMPARE(control<QLabel>("lblDtAgg")->text(), QStringLiteral("Dati aggiornati al:31-05-2016"));
    // A successful login sets the window to 15030 by 11130 twips, whatever the DPI.
    QCOMPARE(m_window->size(), pixels(15030, 11130));
    QVERIFY(!control<QGroupBox>("frame1Login")->isVisible());
    // Tab 1 is the owned-subjects tab. Login lands there when the answer held at least one animal;
    // answers_data expects tab 0 when there were none.
    QCOMPARE(control<QTabWidget>("SSTab1")->currentIndex(), 1);

    const TextGrid& grid = m_window->fgSogProp();
    QCOMPARE(grid.rowCount(), 2);
    const QStringList expected{"IT001234567890",
                               "F",
                               "18",
                               "15-03-2010",
                               "105",
                               "98",
                               "101",
                               "110",
                               "3",
                               "2",
                               "4",
                               "3",
                               "4",
                               "3"};
    for (int column = 0; column < OwnedColumns; ++column)
        QCOMPARE(grid.text(1, column), expected.at(column));
    QCOMPARE(grid.text(0, 0), QStringLiteral("Matricola\r(aggiornamento al:31-05-2016)"));
    // All of it shows: the note, wider than its column, breaks at its blank
    // inside the 960 twips the layout gives the title row.
    // The animals show in the Tahoma look-alike, registered for them now.
    if (QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")))
        QCOMPARE(QFontInfo(control<TextGridView>("fgSogProp")->font()).family(),
                 QStringLiteral("Tahoma"));
    auto* header = qobject_cast<GridHeaderView*>(control<TextGridView>("fgSogProp")->header());
    QVERIFY(header);
    // The title row is 960 twips high, for example 64 pixels at 96 DPI.
    QCOMPARE(header->height(), pixels(0, 960).height());
    // Set to true first, so the call itself has to report that nothing was cut.
    bool cut = true;
    // The carriage return in the title becomes a line break, and the note wraps at its blank to
    // fit the column.
    QCOMPARE(header->shownText(0, &cut),
             QStringLiteral("Matricola\n(aggiornamento\nal:31-05-2016)"));
    QVERIFY(!cut);
    // No busy cursor may remain once the answer has been applied.
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // What went over the wire.
    const auto requests = m_w->server().requests();
    // The login is the only request; the page path and raw query carry the fixed p value with the
    // user and password as typed.
    QCOMPARE(requests.size(), size_t(1));
    QCOMPARE(requests.front().method, std::string("POST"));
    QCOMPARE(requests.front().path, std::string("/_lg1024p.php"));
    QCOMPARE(requests.front().rawQuery, std::string("p=97047201&u=socio1&s=segreto"));
}

void tst_OwnedWindow::answers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("user");     // typed
    QTest::addColumn<QString>("password"); // typed
    QTest::addColumn<QString>("sentUser"); // as the server decodes it
    QTest::addColumn<QString>("sentPassword");
    QTest::addColumn<QString>("member"); // lblSocio afterwards
    QTest::addColumn<QString>("dataDate");
    QTest::addColumn<int>("warnings"); // rejected-login boxes
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<int>("tab");
    QTest::addColumn<Rows>("rows"); // data rows; missing trailing cells must be empty

    const QString dtx = QStringLiteral("Dati aggiornati al:");
    // One call per case keeps the eleven values in column order, so a case cannot silently shift
    // its columns.
    const auto row = [](const char* name, const QString& answer, const QString& user,
                        const QString& password, const QString& sentUser,
                        const QString& sentPassword, const QString& member, const QString& dataDate,
                        int warnings, bool loggedIn, int tab, const Rows& rows) {
        QTest::newRow(name) << answer << user << password << sentUser << sentPassword << member
                            << dataDate << warnings << loggedIn << tab << rows;
    };

    row("no owned subject", "UTE;Socio<br>DTX;2016-05-31<br>EOF<br>", "u", "p", "u", "p", "Socio",
        dtx + "31-05-2016", 0, true, 0, {});
    // A rejected login leaves lblSocio empty and lblDtAgg at "-"; one warning box per ERRUTE
    // record, and the login box stays visible.
    row("rejected login", "ERRUTE<br>EOF<br>", "u", "sbagliata", "u", "sbagliata", "", "-", 1,
        false, 0, {});
    row("rejected twice", "ERRUTE<br>ERRUTE;2<br>EOF<br>", "u", "p", "u", "p", "", "-", 2, false, 0,
        {});
    // Text from a failed transport opens no box and does not log in.
    row("server error", "Error: 500 - Internal", "u", "p", "u", "p", "", "-", 0, false, 0, {});
    row("breed codes",
        "UTE;S<br>SOG;A;M;PR<br>SOG;B;M;PN<br>SOG;C;M;CA<br>SOG;D;M;pr<br>SOG;E;M; PR<br>"
        "SOG;F;M;PRX<br>SOG;G;M;03<br>EOF<br>",
        "u", "p", "u", "p", "S", "-", 0, true, 1,
        {{"A", "M", "03"},
         {"B", "M", "18"},
         {"C", "M", "61"},
         {"D", "M", "pr"},
         {"E", "M", " PR"},
         {"F", "M", "PRX"},
         {"G", "M", "03"}});
    row("short records and tag alone", "UTE;S<br>SOG;IT001234567890;F<br>SOG<br>EOF<br>", "u", "p",
        "u", "p", "S", "-", 0, true, 1, {{"IT001234567890", "F"}, {"1"}});
    row("empty data date", "UTE;S<br>DTX;<br>EOF<br>", "u", "p", "u", "p", "S", dtx, 0, true, 0,
        {});
    row("member without text", "UTE<br>EOF<br>", "u", "p", "u", "p", "", "-", 0, true, 0, {});
    row("two members and data dates",
        "UTE;Primo<br>DTX;2016-05-31<br>UTE;Secondo<br>DTX;2017-01-02<br>EOF<br>", "u", "p", "u",
        "p", "Secondo", dtx + "02-01-2017", 0, true, 0, {});
    row("records after the end",
        "UTE;S<br>SOG;IT1<br>EOF<br>SOG;IT2<br>UTE;Tardi<br>DTX;2020-01-01<br>ERRUTE<br>", "u", "p",
        "u", "p", "S", "-", 0, true, 1, {{"IT1"}});
    // Only leading and trailing blanks are removed; inner blanks reach the server.
    row("credentials trimmed, inner blanks kept", "UTE;S<br>EOF<br>", "  ab c ", " x y  ", "ab c",
        "x y", "S", "-", 0, true, 0, {});
    // "&", "=" and "+" must arrive decoded exactly as typed, so the window has to encode them.
    // Sent raw, "&" would split off extra parameters and the three-parameter count check would
    // fail.
    row("user and password with URL characters", "UTE;S<br>EOF<br>", "u&v=w", "a&b=c+d", "u&v=w",
        "a&b=c+d", "S", "-", 0, true, 0, {});
    // A password of blanks alone is trimmed to empty and is still sent.
    row("empty boxes", "ERRUTE<br>EOF<br>", "", "   ", "", "", "", "-", 1, false, 0, {});
}

void tst_OwnedWindow::answers()
{
    QFETCH(QString, answer);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, sentUser);
    QFETCH(QString, sentPassword);
    QFETCH(QString, member);
    QFETCH(QString, dataDate);
    QFETCH(int, warnings);
    QFETCH(bool, loggedIn);
    QFETCH(int, tab);
    QFETCH(Rows, rows);

    m_w->setLoginAnswer(answer);
    // Read before login, because a failed login must leave the window at this size.
    const QSize startSize = m_window->size();
    ModalDriver driver;
    logIn(user, password);

    // Every box was the rejected-login warning, shown once per record.
    QCOMPARE(driver.unexpected.size(), warnings);
    // Each box must match the rejected-login warning in text, title, icon, single OK button and
    // one shown line.
    for (const MessageBoxSeen& box : driver.unexpected) {
        QCOMPARE(box.text, QStringLiteral("Utente/Password non valido !!!"));
        QCOMPARE(box.title, QStringLiteral("Brenvale "));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
        QCOMPARE(box.shownLines, 1);
    }

    const auto requests = m_w->server().requests();
    QCOMPARE(requests.size(), size_t(1));
    const LoopbackServer::Request& request = requests.front();
    QCOMPARE(request.path, std::string("/_lg1024p.php"));
    // Gives "<missing>" for an absent parameter, so a missing u or s cannot pass as the empty
    // value that "empty boxes" expects.
    const auto param = [&](const char* name) {
        const auto found = request.params.find(name);
        return found == request.params.end() ? QStringLiteral("<missing>")
                                             : QString::fromStdString(found->second);
    };
    QCOMPARE(param("p"), QStringLiteral("97047201"));
    QCOMPARE(param("u"), sentUser);
    QCOMPARE(param("s"), sentPassword);
    // Exactly p, u and s, with no extra parameter.
    QCOMPARE(request.params.size(), size_t(3));

    QCOMPARE(control<QLabel>("lblSocio")->text(), member);
    QCOMPARE(control<QLabel>("lblDtAgg")->text(), dataDate);
    QCOMPARE(control<QGroupBox>("frame1Login")->isVisible(), !loggedIn);
    // Only a successful login resizes the window; otherwise it keeps its starting size.
    QCOMPARE(m_window->size(), loggedIn ? pixels(15030, 11130) : startSize);
    QCOMPARE(control<QTabWidget>("SSTab1")->currentIndex(), tab);
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    const TextGrid& grid = m_window->fgSogProp();
    QCOMPARE(grid.rowCount(), 1 + int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        QStringList expected = rows.at(i);
        while (expected.size() < OwnedColumns)
            expected << QString();
        QStringList shown;
        for (int column = 0; column < OwnedColumns; ++column)
            shown << grid.text(i + 1, column);
        QCOMPARE(shown, expected);
    }
    // Only the title's first line is fixed, because the appended data date varies by case.
    QVERIFY(grid.text(0, 0).startsWith(QStringLiteral("Matricola\r")));
}

void tst_OwnedWindow::chooseOwnedAnimal_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<int>("column"); // the cell double-clicked in the identifier's row
    QTest::addColumn<bool>("queried");
    QTest::addColumn<QString>("matri1");
    QTest::addColumn<QString>("matri2");

    // A double click in column 0 splits the identifier: the first two characters go to txtMatri1,
    // the next twelve to txtMatri2, and anything beyond is dropped. "DE0012345678901234" gives
    // "DE" and "001234567890"; "FR" alone leaves txtMatri2 empty.
    QTest::newRow("identifier") << "IT001234567890" << 0 << true << "IT"
                                << "001234567890";
    // A double click on a cell outside column 0 sends no request and stays on tab 1; the boxes are
    // expected as listed.
    QTest::newRow("another column") << "IT001234567890" << 3 << false << "IT"
                                    << "";
    QTest::newRow("long identifier") << "DE0012345678901234" << 0 << true << "DE"
                                     << "001234567890";
    QTest::newRow("two characters") << "FR" << 0 << true << "FR"
                                    << "";
}

void tst_OwnedWindow::chooseOwnedAnimal()
{
    QFETCH(QString, identifier);
    QFETCH(int, column);
    QFETCH(bool, queried);
    QFETCH(QString, matri1);
    QFETCH(QString, matri2);

    // The chosen animal is the second data row, grid row 2, after IT999999999999, so picking the
    // wrong row would fill other text.
    m_w->setLoginAnswer(QStringLiteral("UTE;S<br>SOG;IT999999999999;M<br>SOG;") + identifier +
                        QStringLiteral(";F;PR;2010-03-15<br>EOF<br>"));
    ModalDriver driver;
    logIn(QStringLiteral("socio1"), QStringLiteral("segreto"));
    QCOMPARE(control<QTabWidget>("SSTab1")->currentIndex(), 1);
    // Drops the login request, so only a request caused by the double click is counted.
    m_w->server().clearRequests();

    auto* view = control<TextGridView>("fgSogProp");
    const QModelIndex cell = view->indexOfCell(2, column);
    QVERIFY(cell.isValid());
    // Scrolled into view first, so the cell's visual rectangle is non-empty and the click lands on
    // it.
    view->scrollTo(cell);
    const QRect rect = view->visualRect(cell);
    QVERIFY(!rect.isEmpty());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());

    QCOMPARE(driver.unexpected.size(), 0);
    const auto requests = m_w->server().requests();
    QCOMPARE(requests.size(), size_t(queried ? 1 : 0));
    QCOMPARE(control<QLineEdit>("txtMatri1")->text(), matri1);
    QCOMPARE(control<QLineEdit>("txtMatri2")->text(), matri2);
    QCOMPARE(control<QTabWidget>("SSTab1")->currentIndex(), queried ? 0 : 1);
    if (queried) {
        // The lookup goes to its own page, with p set to both boxes joined and u set to the
        // logged-in user.
        QCOMPARE(requests.front().path, std::string("/_lg1024.php"));
        const auto p = requests.front().params.find("p");
        QVERIFY(p != requests.front().params.end());
        QCOMPARE(QString::fromStdString(p->second), matri1 + matri2);
        QCOMPARE(QString::fromStdString(requests.front().params.find("u")->second),
                 QStringLiteral("socio1"));
    }
}

void tst_OwnedWindow::exportList_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("typed");   // into the dialog's file name; empty: cancel
    QTest::addColumn<QString>("written"); // the file expected, relative to the folder
    QTest::addColumn<QString>("outcome"); // the box afterwards: "saved", "failed" or none

    const QString noSubjects = QStringLiteral("UTE;S<br>DTX;2016-05-31<br>EOF<br>");
    QTest::newRow("saved") << ExampleAnswer << "soci.xls"
                           << "soci.xls"
                           << "saved";
    QTest::newRow("suffix added") << ExampleAnswer << "elenco"
                                  << "elenco.xls"
                                  << "saved";
    QTest::newRow("header row only") << noSubjects << "vuoto.xls"
                                     << "vuoto.xls"
                                     << "saved";
    QTest::newRow("cancelled") << ExampleAnswer << ""
                               << ""
                               << "";
    // A save that fails says so, naming the file and the reason, and leaves
    // nothing behind: "afile" is an existing file, not a folder; the other
    // folder takes no new files.
    QTest::newRow("cannot be written") << ExampleAnswer << "afile/x.xls"
                                       << ""
                                       << "failed";
    // "<unwritable>" is replaced in exportList by the folder UnwritableFolder returns.
    QTest::newRow("folder without write permission") << ExampleAnswer << "<unwritable>/x.xls"
                                                     << ""
                                                     << "failed";
}

void tst_OwnedWindow::exportList()
{
    QFETCH(QString, answer);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QString, outcome);
    // Only "saved" expects the confirmation box; "failed" expects the error box; an empty outcome
    // expects no box.
    const bool confirmed = outcome == QLatin1String("saved");

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString typedPath =
        typed.startsWith(QLatin1String("<unwritable>"))
            ? UnwritableFolder(folder.path()) + typed.mid(int(qstrlen("<unwritable>")))
            : folder.filePath(typed);
    // A plain file that every case must leave untouched. In "cannot be written" it also stands
    // where afile/x.xls needs a folder, so that save cannot succeed.
    const QByteArray keep("not a workbook, must survive");
    {
        QFile file(folder.filePath(QStringLiteral("afile")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(keep);
    }

    m_w->setLoginAnswer(answer);
    {
        ModalDriver driver;
        logIn(QStringLiteral("socio1"), QStringLiteral("segreto"));
        QCOMPARE(driver.unexpected.size(), 0);
    }
    // The export button lives on the owned-subjects tab.
    auto* tabs = control<QTabWidget>("SSTab1");
    // With no animals, login stays on tab 0 ("header row only"), so the test clicks tab 1's title
    // the way a user would.
    if (tabs->currentIndex() != 1)
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier,
                          tabs->tabBar()->tabRect(1).center());
    QCOMPARE(tabs->currentIndex(), 1);

    struct DialogSeen
    {
        QString objectName, title, proposed, suffix;
        QStringList filters, buttons;
        bool saveMode = false;
        bool nameFocused = false;
        bool accepted = false;
    } dialog;
    // First modal handler. Anything other than a file dialog is closed. If the dialog lacks the
    // named file-name edit or button box it is rejected, and the later checks on the proposed name
    // and buttons then fail.
    const auto fillDialog = [&](QWidget* widget) {
        auto* dlg = qobject_cast<QFileDialog*>(widget);
        if (!dlg) {
            widget->close();
            return;
        }
        dialog.objectName = dlg->objectName();
        dialog.title = dlg->windowTitle();
        dialog.filters = dlg->nameFilters();
        dialog.suffix = dlg->defaultSuffix();
        dialog.saveMode = dlg->acceptMode() == QFileDialog::AcceptSave;
        auto* nameEdit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dlg->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (!nameEdit || !buttons) {
            dlg->reject();
            return;
        }
        dialog.proposed = nameEdit->text();
        for (QAbstractButton* button : buttons->buttons())
            dialog.buttons << ShownCaption(button);
        // An empty path cancels the dialog; otherwise the path is typed and accepted.
        const SaveDialogAnswer answer =
            AnswerSaveDialog(dlg, typed.isEmpty() ? QString() : typedPath);
        dialog.nameFocused = answer.nameFocused;
        dialog.accepted = answer.accepted;
    };
    MessageBoxSeen confirmation;
    // Handlers run in order: the save dialog first, then the box that follows the save.
    ModalDriver driver({fillDialog, [&](QWidget* w) { confirmation = ReadAndCloseMessageBox(w); }});
    // The proposed name carries the day the dialog opens: the click's, or
    // the next one when the export runs across midnight.
    const QDate dayOfClick = QDate::currentDate();
    QTest::mouseClick(control<QPushButton>("Command3"), Qt::LeftButton);
    const QDate dayAfter = QDate::currentDate();

    // The dialog as the member sees it, in Italian.
    QCOMPARE(dialog.objectName, QStringLiteral("dlg"));
    QCOMPARE(dialog.title, QString::fromUtf8("Salvataggio sogg. in propriet\xc3\xa0"));
    QCOMPARE(dialog.filters, QStringList{QStringLiteral("Excel (*.xls)")});
    QCOMPARE(dialog.suffix, QStringLiteral("xls"));
    QVERIFY(dialog.saveMode);
    const auto proposedOn = [](const QDate& day) {
        return QStringLiteral("Sogg_al") + day.toString(QStringLiteral("dd-MM-yy")) +
               QStringLiteral(".xls");
    };
    QVERIFY2(dialog.proposed == proposedOn(dayOfClick) || dialog.proposed == proposedOn(dayAfter),
             qPrintable(dialog.proposed));
    // Exactly two buttons, save and cancel, with their Italian captions.
    QCOMPARE(dialog.buttons.size(), 2);
    QVERIFY2(dialog.buttons.contains(QStringLiteral("Salva")),
             qPrintable(dialog.buttons.join('|')));
    QVERIFY2(dialog.buttons.contains(QStringLiteral("Annulla")),
             qPrintable(dialog.buttons.join('|')));

    if (!typed.isEmpty()) {
        QVERIFY(dialog.nameFocused);
        QVERIFY(dialog.accepted); // so a refused save comes from the writer, not the dialog
    }
    QCOMPARE(driver.unexpected.size(), 0);
    // A cancelled dialog is the only modal window, while every other outcome is followed by one
    // box.
    QCOMPARE(driver.handled(), outcome.isEmpty() ? 1 : 2);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(readFile(folder.filePath(QStringLiteral("afile"))), keep);

    QStringList expectedEntries{QStringLiteral("afile")};
    if (!written.isEmpty())
        expectedEntries << written;
    if (typed.startsWith(QLatin1String("<unwritable>")))
        QVERIFY(!QFile::exists(typedPath));
    expectedEntries.sort();
    // Hidden files are listed too, so any leftover temporary file from a failed or partial save
    // shows up as an extra entry.
    QCOMPARE(QDir(folder.path())
                 .entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
             expectedEntries);
    if (outcome.isEmpty())
        return;

    QCOMPARE(confirmation.title, QStringLiteral("Brenvale "));
    QCOMPARE(confirmation.icon, QMessageBox::Warning);
    QCOMPARE(confirmation.buttons, QStringList{QStringLiteral("OK")});
    // Splits on CR LF, lone CR or LF, so the line checks hold whichever break the box text uses.
    const QStringList lines =
        confirmation.text.split(QRegularExpression(QStringLiteral("\r\n?|\n")));
    if (!confirmed) {
        // The failure box has three lines: a fixed sentence, the path as typed, and "Motivo: "
        // followed by at least one character, since that prefix is 8 characters long.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QStringLiteral("Il file non \u00e8 stato salvato:"));
        QCOMPARE(lines.at(1), typedPath);
        QVERIFY2(lines.at(2).startsWith(QStringLiteral("Motivo: ")) && lines.at(2).size() > 8,
                 qPrintable(lines.at(2)));
        return;
    }
    const QString savedAs = folder.filePath(written);
    QCOMPARE(lines, QStringList({QStringLiteral(" File salvato !!!"), savedAs}));
    QCOMPARE(confirmation.shownLines, 2);

    // The workbook holds the grid's rows in grid order, cell by cell.
    const TextGrid& grid = m_window->fgSogProp();
    const Rows sheet = ReadWorkbookCells(savedAs);
    QCOMPARE(sheet.size(), grid.rowCount());
    for (int row = 0; row < grid.rowCount(); ++row) {
        QStringList expected;
        for (int column = 0; column < OwnedColumns; ++column)
            expected << grid.text(row, column).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QCOMPARE(sheet.at(row), expected);
    }
}

void tst_OwnedWindow::showHerd(int column, int clicks, const QString& filter)
{
    m_w->setLoginAnswer(Herd);
    {
        ModalDriver driver;
        logIn(QStringLiteral("socio1"), QStringLiteral("segreto"));
        QCOMPARE(driver.unexpected.size(), 0);
    }
    // Helper failures only return from this function; callers check currentTestFailed before going
    // on.
    QCOMPARE(control<QTabWidget>("SSTab1")->currentIndex(), int(frmLG1::OwnedTab));
    QWindow* window = m_window->windowHandle();
    if (!filter.isEmpty()) {
        auto* box = control<QLineEdit>("txtFiltra");
        // The click goes to the window at the box's centre, mapped to window coordinates, so focus
        // moves the way a real click moves it; the box must have focus afterwards.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          box->mapTo(m_window, box->rect().center()));
        QVERIFY(box->hasFocus());
        // Typed one character at a time, as a member types it.
        for (const QChar c : filter)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCOMPARE(box->text(), filter);
    }
    QHeaderView* header = control<TextGridView>("fgSogProp")->header();
    for (int i = 0; i < clicks; ++i) {
        // The title's rectangle in viewport coordinates, rebuilt on every click from the section's
        // position and size, then mapped to window coordinates.
        const QRect title(header->sectionViewportPosition(column), 0, header->sectionSize(column),
                          header->height());
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          header->viewport()->mapTo(m_window, title.center()));
    }
}

QStringList tst_OwnedWindow::shownIdentifiers() const
{
    // Reads the view's model, which is sorted and filtered, not the grid; row 0 here is the first
    // animal shown.
    const QAbstractItemModel* shown = control<TextGridView>("fgSogProp")->model();
    QStringList identifiers;
    for (int row = 0; row < shown->rowCount(); ++row)
        identifiers << shown->index(row, 0).data().toString();
    return identifiers;
}

void tst_OwnedWindow::sortAndFilter_data()
{
    QTest::addColumn<int>("column"); // whose title is clicked
    QTest::addColumn<int>("clicks"); // 0: the grid's order
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("first"); // identifier shown first ("" when none)
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("caption");

    const auto row = [](const char* name, int column, int clicks, const QString& filter,
                        const char* first, const char* last, const char* caption) {
        QTest::newRow(name) << column << clicks << filter << QString::fromLatin1(first)
                            << QString::fromLatin1(last) << QString::fromLatin1(caption);
    };
    const char* all = "6 di 6 soggetti";
    row("as the server sent it", 0, 0, "", "IT000000000030", "AT000000000007", all);
    // Identifiers as text, regardless of case.
    row("identifier", 0, 1, "", "AT000000000007", "IT000000000030", all);
    row("identifier, again: reversed", 0, 2, "", "IT000000000030", "AT000000000007", all);
    row("identifier, a third time", 0, 3, "", "AT000000000007", "IT000000000030", all);
    // Equal cells keep the server's order, in either direction.
    row("sex", 1, 1, "", "IT000000000030", "AT000000000007", all);
    row("sex, reversed", 1, 2, "", "DE000000000010", "FR000000000099", all);
    // PR and "03" both show as 03 and keep the server's order, so IT000000000030 leads; CA shows
    // as 61 and comes last.
    row("breed codes as numbers", 2, 1, "", "IT000000000030", "IT000000000002", all);
    // Dates as dates; the animal without one last either way.
    row("birth date", 3, 1, "", "it000000000001", "FR000000000099", all);
    row("birth date, reversed", 3, 2, "", "DE000000000010", "FR000000000099", all);
    // Numbers as numbers (-5 < 9 < 10 < 10.5 < 100); the empty cell last.
    row("index", 4, 1, "", "it000000000001", "FR000000000099", all);
    row("index, reversed", 4, 2, "", "DE000000000010", "FR000000000099", all);
    row("filter regardless of case", 0, 0, "it0000", "IT000000000030", "it000000000001",
        "3 di 6 soggetti");
    // The filter matches the shown date, 31-01-2012 and 05-01-2012, not the received ISO text.
    row("filter on a shown date", 0, 0, "01-2012", "DE000000000010", "AT000000000007",
        "2 di 6 soggetti");
    // Among the three matches, IRCM descending gives 10, 9 and -5, that is IT000000000002,
    // IT000000000030 and it000000000001.
    row("filter and sort", 4, 2, "it0000", "IT000000000002", "it000000000001", "3 di 6 soggetti");
    // "À" matches "Qualità" and "QUALITÀ ALTA" regardless of case, while "qualita" without the
    // accent matches nothing.
    row("an accented capital finds its small letter", 0, 0, QString::fromUtf8("\xc3\x80"),
        "DE000000000010", "IT000000000002", "2 di 6 soggetti");
    row("accents as typed", 0, 0, "qualita", "", "", "0 di 6 soggetti");
    // A filter is only text: characters that mean something in patterns
    // find themselves, or nothing.
    row("a dot is a dot", 0, 0, ".", "AT000000000007", "AT000000000007", "1 di 6 soggetti");
    row("a pattern finds nothing", 0, 0, "[0-9]", "", "", "0 di 6 soggetti");
    row("pattern characters", 0, 0, "*(\\^$|?+{", "", "", "0 di 6 soggetti");
    row("markup", 0, 0, "<b>Buono</b>", "", "", "0 di 6 soggetti");
    row("a very long text", 0, 0, QString(3000, QLatin1Char('0')), "", "", "0 di 6 soggetti");
}

void tst_OwnedWindow::sortAndFilter()
{
    QFETCH(int, column);
    QFETCH(int, clicks);
    QFETCH(QString, filter);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, caption);

    showHerd(column, clicks, filter);
    // A failed check inside showHerd only left the helper, so the test stops here.
    if (QTest::currentTestFailed())
        return;
    const QStringList shown = shownIdentifiers();
    QCOMPARE(shown.isEmpty() ? QString() : shown.first(), first);
    QCOMPARE(shown.isEmpty() ? QString() : shown.last(), last);
    QCOMPARE(control<QLabel>("lblFiltrati")->text(), caption);
    // The grid itself keeps the server's order.
    QCOMPARE(m_window->fgSogProp().text(1, 0), QStringLiteral("IT000000000030"));

    QHeaderView* header = control<TextGridView>("fgSogProp")->header();
    // The indicator is always shown. Its section is -1 until a title is clicked, and odd click
    // counts sort ascending while even ones sort descending.
    QVERIFY(header->isSortIndicatorShown());
    if (clicks > 0) {
        QCOMPARE(header->sortIndicatorSection(), column);
        QCOMPARE(header->sortIndicatorOrder(),
                 clicks % 2 ? Qt::AscendingOrder : Qt::DescendingOrder);
    } else {
        QCOMPARE(header->sortIndicatorSection(), -1);
    }
}

void tst_OwnedWindow::exportAsShown_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("rows");         // identifiers in the sheet, after the title
    QTest::addColumn<QStringList>("confirmation"); // the box's lines after the file name

    // IRCM descending: 100, 10.5, 10, 9, -5, then the animal with an empty cell last.
    QTest::newRow("sorted") << QString()
                            << QStringList{"DE000000000010", "AT000000000007", "IT000000000002",
                                           "IT000000000030", "it000000000001", "FR000000000099"}
                            << QStringList{};
    QTest::newRow("sorted and filtered")
        << QStringLiteral("it0000")
        << QStringList{"IT000000000002", "IT000000000030", "it000000000001"}
        << QStringList{QStringLiteral("Esportati 3 di 6 soggetti (filtro attivo)")};
    // The sheet holds the title row alone, and the box still reports 0 of 6.
    QTest::newRow("nothing left by the filter")
        << QStringLiteral("XX") << QStringList{}
        << QStringList{QStringLiteral("Esportati 0 di 6 soggetti (filtro attivo)")};
}

// The sheet holds the rows as the list shows them: that order, that filter,
// the title row first; the box says how many went when a filter is active.
void tst_OwnedWindow::exportAsShown()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, confirmation);

    // Two clicks on the IRCM title sort it largest first.
    showHerd(4, 2, filter); // IRCM, largest first
    if (QTest::currentTestFailed())
        return;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("mostrati.xls"));
    MessageBoxSeen box;
    ModalDriver driver({[&](QWidget* widget) {
                            auto* dialog = qobject_cast<QFileDialog*>(widget);
                            QVERIFY(dialog);
                            QVERIFY(AnswerSaveDialog(dialog, path).accepted);
                        },
                        [&](QWidget* widget) { box = ReadAndCloseMessageBox(widget); }});
    auto* export3 = control<QPushButton>("Command3");
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      export3->mapTo(m_window, export3->rect().center()));
    QCOMPARE(driver.handled(), 2);
    QCOMPARE(driver.unexpected.size(), 0);

    // The count line is added only when a filter is active.
    QCOMPARE(box.text.split(QLatin1Char('\r')),
             QStringList({QStringLiteral(" File salvato !!!"), path}) + confirmation);
    QCOMPARE(box.shownLines, 2 + int(confirmation.size()));

    const Rows sheet = ReadWorkbookCells(path);
    QCOMPARE(sheet.size(), 1 + rows.size());
    QVERIFY(sheet.at(0).at(0).startsWith(QStringLiteral("Matricola")));
    QStringList written;
    const TextGrid& grid = m_window->fgSogProp();
    for (int row = 1; row < sheet.size(); ++row) {
        written << sheet.at(row).at(0);
        // The whole row moved with its identifier.
        int gridRow = 1;
        while (gridRow < grid.rowCount() && grid.text(gridRow, 0) != sheet.at(row).at(0))
            ++gridRow;
        QStringList cells;
        for (int column = 0; column < OwnedColumns; ++column)
            cells << grid.text(gridRow, column);
        QCOMPARE(sheet.at(row), cells);
    }
    QCOMPARE(written, rows);
}

void tst_OwnedWindow::chooseAfterSorting_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("chosen"); // the identifier shown first, double-clicked

    // Birth date ascending puts it000000000001 first. Two clicks on identifiers sort them
    // descending regardless of case, so IT000000000030 comes first.
    QTest::newRow("sorted") << 3 << 1 << QString() << "it000000000001";
    QTest::newRow("sorted the other way") << 0 << 2 << QString() << "IT000000000030";
    QTest::newRow("filtered") << 0 << 0 << QStringLiteral("FR") << "FR000000000099";
}

// A double click on the identifier shown first opens that animal, whatever
// row of the grid holds it.
void tst_OwnedWindow::chooseAfterSorting()
{
    QFETCH(int, column);
    QFETCH(int, clicks);
    QFETCH(QString, filter);
    QFETCH(QString, chosen);

    showHerd(column, clicks, filter);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(shownIdentifiers().first(), chosen);
    m_w->server().clearRequests();
    auto* view = control<TextGridView>("fgSogProp");
    // Row 0 of the view's model is the first animal shown, since the titles sit in the header.
    const QRect cell = view->visualRect(view->model()->index(0, 0));
    ModalDriver driver;
    QTest::mouseDClick(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                       view->viewport()->mapTo(m_window, cell.center()));

    QCOMPARE(driver.unexpected.size(), 0);
    const auto requests = m_w->server().requests();
    QCOMPARE(requests.size(), std::size_t(1));
    // The request must carry the identifier of the row as shown, not the grid row at the same
    // index.
    QCOMPARE(QString::fromStdString(requests.front().params.find("p")->second), chosen);
    QCOMPARE(control<QLineEdit>("txtMatri1")->text() + control<QLineEdit>("txtMatri2")->text(),
             chosen);
    QCOMPARE(control<QTabWidget>("SSTab1")->currentIndex(), int(frmLG1::SearchTab));
}

// A full QApplication, because real widgets, clicks and modal boxes are driven.
QTEST_MAIN(tst_OwnedWindow)
#include "tst_OwnedWindow.moc"
