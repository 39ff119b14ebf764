/*
 * Checks the main window through Qt Test, covering its login-size start, the logged-in layout,
 * where clicks land, how labels stack under controls, texts, fonts, colours, screen-reader names,
 * keyboard order, Enter in the boxes and the grids' starting contents. Each test builds its own
 * WindowUnderTest, which holds the window and a local server whose answers a test sets before it
 * logs in or searches. OpenInState brings a fresh window to a named state that several data-driven
 * tests share. Design rectangles are kept in twips and turned into pixels by Pixels, which holds
 * only at the 96 DPI that initTestCase demands. Controls are found by object name, so renaming one
 * breaks the rows that name it.
 */
#include "AppSetup.h"
#include "ElidingLabel.h"
#include "MatingPage.h"
#include "ModalDriver.h"
#include "PedigreeLayout.h"
#include "ToolTipProbe.h"
#include "WindowTestSupport.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QFileDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPrintDialog>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>

using namespace PedigreeLayout;

// The window as it starts and as a member sees it after logging in: places,
// fonts, colours, texts, names for screen readers and the keyboard order.
// The design is in twips; at 96 DPI a pixel is 15 twips.
class tst_frmLG1 final : public QObject
{
    Q_OBJECT

private:
    // Rounds each edge rather than the width, so rectangles that touch in the design also touch in
    // pixels. For example, Picture1 at left 120 and width 1575 gives a left of 120/15 = 8 and a
    // right edge of (120+1575)/15 = 113. The -1 makes that column 112, so the width is 105,
    // matching the picture's pixmap.
    static QRect Pixels(int left, int top, int width, int height)
    {
        // qRound turns an inexact quotient into the nearest pixel. For example, 1060 twips is
        // 70.67 pixels and becomes 71, while 9480 twips divides exactly into 632.
        const auto px = [](int twips) { return qRound(twips / 15.0); };
        // The two-point QRect constructor treats the bottom-right corner as inclusive, hence the
        // -1 on both the right and the bottom.
        return QRect(QPoint(px(left), px(top)), QPoint(px(left + width) - 1, px(top + height) - 1));
    }

    // What a click in the window does where it lands.
    enum class Reaction
    {
        // Rows carry these values through an int test column and turn them back into Reaction in
        // the switch, so the values only need to stay distinct.
        Focus,       // the control takes the keyboard
        Query,       // the control's query goes to the server
        SaveDialog,  // a save dialog opens (detail: its name)
        PrintDialog, // the print dialog opens
        TabShown,    // the tab clicked becomes the current one
        Message,     // the mating tab's message line says why nothing happened
        Cancel,      // the ranking under way stops after its current request
    };

    // The window as a member finds it, active: at its login size ("login"),
    // or logged in with one animal of their own and the named tab shown
    // ("search", "owned", "analysis", "mating"); "mating ready" has a cow
    // and a bull to rank, "mating running" is ranking them, its answers slow
    // to come; "steps": on the search tab after three subjects and a step
    // back, so that both ways between them are open and a pedigree is shown.
    static bool OpenInState(WindowUnderTest& w, const QString& state)
    {
        // Focus and click checks need an active window. If it never becomes active, the function
        // returns false and the caller's QVERIFY fails before any check runs.
        w.window->activateWindow();
        if (!QTest::qWaitForWindowActive(w.window.get()))
            return false;
        // "login" returns before any login answer or login, so the window keeps its small login
        // size.
        if (state == QLatin1String("login"))
            return true;
        // This is the server's answer to the login: a member line, a data line and one SOG row for
        // the animal of the member's own that the states promise. It has to be set before logIn
        // sends the query.
        w.setLoginAnswer(QStringLiteral(
            "UTE;Az. Agricola Esempio<br>DTX;2016-05-31<br>"
            "SOG;IT001234567890;F;PR;2010-03-15;105;98;101;110;3;2;4;3;4;3<br>EOF<br>"));
        // Everything below needs the logged-in window with its tab control.
        w.logIn();
        // Every state that starts with "mating" picks the mating tab, "mating ready" and "mating
        // running" included.
        const bool mating = state.startsWith(QLatin1String("mating"));
        // Any state not named in the chain, such as "search" and "steps", falls through to the
        // search tab.
        w.control<QTabWidget>("SSTab1")->setCurrentIndex(
            mating                               ? frmLG1::MatingTab
            : state == QLatin1String("owned")    ? frmLG1::OwnedTab
            : state == QLatin1String("analysis") ? frmLG1::AnalysisTab
                                                 : frmLG1::SearchTab);
        if (state == QLatin1String("steps")) {
            // All three searches get this same one-row answer; only the numbers asked differ. That
            // builds a history of three subjects.
            w.setSubjectAnswer(
                QStringLiteral("PAR;1;IT;000000000001;UNO;20100101;03;LG;100;2<br>EOF<br>"));
            // The search is run three times so that one step back still leaves a step on either
            // side.
            w.search(QStringLiteral("IT"), QStringLiteral("000000000001"));
            w.search(QStringLiteral("IT"), QStringLiteral("000000000002"));
            w.search(QStringLiteral("IT"), QStringLiteral("000000000003"));
            // After one step back from the third subject, both the back and the forward button
            // must be enabled. If either is not, the state cannot be reached and the caller fails
            // at once.
            QTest::mouseClick(w.control<QAbstractButton>("cmdIndietro"), Qt::LeftButton);
            // This is the state's only check beyond the login; every "steps" row depends on it.
            if (!w.control("cmdIndietro")->isEnabled() || !w.control("cmdAvanti")->isEnabled())
                return false;
        }
        if (state == QLatin1String("mating ready") || state == QLatin1String("mating running")) {
            // Sets the cow and one candidate bull straight on the page rather than through its
            // boxes. This gives cmdCalcola what it needs to send a query instead of writing a
            // message.
            w.window->matingPage().setCow(QStringLiteral("IT"), QStringLiteral("001234567890"));
            w.window->matingPage().addBull(QStringLiteral("IT"), QStringLiteral("000000000021"));
        }
        if (state == QLatin1String("mating running")) {
            // The 1500 ms delay keeps the ranking under way long enough for a click on cmdAnnulla
            // to find it running.
            LoopbackServer::Reply slow;
            slow.body = LoopbackServer::soapResponse("EOF<br>");
            slow.delayMs = 1500;
            // The reply and the handler are set before the run starts, so its first request
            // already meets the slow answer.
            w.server().setReply(slow);
            w.server().setHandler({});
            // Starts the ranking through the click handler directly. If the run is not running
            // right after, the state counts as not reached.
            w.window->matingPage().cmdCalcola_Click();
            if (!w.window->matingPage().run().isRunning())
                return false;
        }
        // In every logged-in state, success ends with the login frame hidden, which is how a
        // completed login shows in the window.
        return w.control("frame1Login")->isHidden();
    }

    // True when a widget is the control or a part of it.
    static bool Within(const QWidget* widget, const QWidget* control)
    {
        // A null widget gives false, since childAt and focusWidget can both return null.
        // isAncestorOf makes inner parts, such as a tab widget's bar, count as the control.
        return widget && (widget == control || control->isAncestorOf(widget));
    }

    // Used only in failure messages. A null widget reads "(nothing)", and an unnamed widget is
    // named by its class so the message still says what was hit.
    static QString Name(const QWidget* widget)
    {
        if (!widget)
            return QStringLiteral("(nothing)");
        return widget->objectName().isEmpty()
                   ? QString::fromLatin1(widget->metaObject()->className())
                   : widget->objectName();
    }

    // A focused tab bar is reported under its tab widget's object name, so tab orders list
    // "SSTab1" where the bar takes the focus. An unnamed focus widget gives an empty string, and
    // no focus gives "(none)".
    static QString FocusName()
    {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            return QStringLiteral("(none)");
        if (qobject_cast<QTabBar*>(focus))
            return focus->parentWidget()->objectName();
        return focus->objectName();
    }

private slots:
    void initTestCase()
    {
        // The translations go in before any window is built, because the expected texts below are
        // Italian.
        AppSetup::InstallItalianTranslations(*qApp);
        // Every design rectangle assumes 15 twips per pixel. On a screen at another DPI all
        // geometry checks would be off, so the whole run stops here.
        QCOMPARE(QApplication::primaryScreen()->logicalDotsPerInchX(), 96.0);
    }

    void startsSmallWithLoginOnly()
    {
        WindowUnderTest w;
        frmLG1& window = *w.window;
        // The login size, before logIn has been called at all.
        QCOMPARE(window.size(), QSize(431, 141));
        QCOMPARE(window.windowTitle(), QStringLiteral("Brenvale Consultazione Libro Genealogico"));
        QVERIFY(window.windowIcon().availableSizes().contains(QSize(32, 32)));
        // 105 pixels is the 1575-twip square that Pixels gives for Picture1.
        QCOMPARE(w.control<QLabel>("Picture1")->pixmap().size(), QSize(105, 105));

        QCOMPARE(w.box("txtUser")->text(), QString());
        QCOMPARE(w.box("txtPass")->text(), QString());
        // The country box starts filled with "IT"; the number box starts empty.
        QCOMPARE(w.box("txtMatri1")->text(), QStringLiteral("IT"));
        QCOMPARE(w.box("txtMatri2")->text(), QString());
        QCOMPARE(w.control<QTabWidget>("SSTab1")->currentIndex(), 0);
        // "-" stands in the date label until login data arrives.
        QCOMPARE(w.control<QLabel>("lblDtAgg")->text(), QStringLiteral("-"));
        QCOMPARE(w.control<QLabel>("lblLG1")->text(), QString());

        // Both are direct children of the window, so their geometry is already in window
        // coordinates.
        for (const char* name : {"Picture1", "frame1Login"}) {
            QWidget* control = w.control(name);
            QVERIFY2(control->isVisible() && window.rect().contains(control->geometry()), name);
        }
        // The tab control and the member lines stay hidden until the login.
        for (const char* name : {"SSTab1", "Label3", "lblSocio"})
            QVERIFY2(!w.control(name)->isVisible(), name);
        // The frame lies over the contact lines.
        for (const char* name : {"Label4_0", "Label5", "Label4_1", "Label4_2"}) {
            // childAt at each contact line's centre must return the frame or one of its children,
            // which shows the frame is stacked above the line.
            QWidget* atLabel = window.childAt(w.control(name)->geometry().center());
            QVERIFY2(atLabel == w.control("frame1Login") ||
                         w.control("frame1Login")->isAncestorOf(atLabel),
                     name);
        }

        // Password and user boxes take ten characters; the password shows stars.
        QTest::keyClicks(w.box("txtPass"), QStringLiteral("abcdefghijkl"));
        // Twelve characters typed, ten kept: the box stops at ten.
        QCOMPARE(w.box("txtPass")->text(), QStringLiteral("abcdefghij"));
        // The display text shows one star for each of the ten kept characters while text() keeps
        // the real ones.
        QCOMPARE(w.box("txtPass")->displayText(), QStringLiteral("**********"));
        QTest::keyClicks(w.box("txtUser"), QStringLiteral("abcdefghijkl"));
        // The user box has the same ten-character limit but shows its text as typed.
        QCOMPARE(w.box("txtUser")->displayText(), QStringLiteral("abcdefghij"));
    }

    void loggedInShowsEverything()
    {
        WindowUnderTest w;
        w.logIn();
        frmLG1& window = *w.window;
        // Logging in grows the window from 431×141 to its full size.
        QCOMPARE(window.size(), QSize(1002, 742));
        QVERIFY(!w.control("frame1Login")->isVisible());
        for (const char* name :
             {"Picture1", "SSTab1", "Label3", "lblSocio", "Label4_0", "Label4_1", "Label4_2",
              "Label5", "Label1", "lblLG1", "txtMatri1", "txtMatri2", "cmdELB", "fg", "fg2"}) {
            QWidget* control = w.control(name);
            QVERIFY2(control->isVisible(), name);
            // Some of these controls sit on tab pages, so their origin is mapped into window
            // coordinates rather than read from geometry(), which is relative to the parent.
            const QRect onWindow(control->mapTo(&window, QPoint(0, 0)), control->size());
            QVERIFY2(window.rect().contains(onWindow), name);
        }
    }

    // Where a member clicks. In each state of the window (the login size,
    // then logged in on each tab), the point at the centre of every control
    // a member clicks belongs to that control, and a click sent to the
    // window there does what the control is for. A control that a later
    // change adds to the window joins this table with a row.
    void everyControlTakesItsClick_data()
    {
        QTest::addColumn<QString>("state");   // "login", or the tab shown (see OpenInState)
        QTest::addColumn<QString>("control"); // object name, or "tab N" for a tab of SSTab1
        QTest::addColumn<int>("reaction");
        // Query: the script the click asks; SaveDialog: the dialog's name;
        // Message: the start of the message.
        QTest::addColumn<QString>("detail");

        // Each row is named "state: control", for example "mating: cmdCalcola". detail is empty
        // for reactions that need none.
        const auto row = [](const char* state, const char* control, Reaction reaction,
                            const char* detail = "") {
            QTest::addRow("%s: %s", state, control)
                << QString::fromLatin1(state) << QString::fromLatin1(control) << int(reaction)
                << QString::fromLatin1(detail);
        };
        row("login", "txtUser", Reaction::Focus);
        row("login", "txtPass", Reaction::Focus);
        // In the login state the login button sends the login script.
        row("login", "cmdElbSoggInProp", Reaction::Query, "/_lg1024p.php");
        row("search", "tab 1", Reaction::TabShown);
        row("search", "tab 2", Reaction::TabShown);
        row("search", "txtMatri1", Reaction::Focus);
        row("search", "txtMatri2", Reaction::Focus);
        // "!" sends the subject script.
        row("search", "cmdELB", Reaction::Query, "/_lg1024.php");
        row("search", "fg", Reaction::Focus);
        row("search", "fg2", Reaction::Focus);
        // Back and forward send the same subject script as a search.
        row("steps", "cmdIndietro", Reaction::Query, "/_lg1024.php");
        row("steps", "cmdAvanti", Reaction::Query, "/_lg1024.php");
        row("steps", "cmdStampa", Reaction::PrintDialog);
        row("steps", "cmdEsportaPDF", Reaction::SaveDialog, "dlgPdf");
        row("owned", "tab 0", Reaction::TabShown);
        row("owned", "tab 3", Reaction::TabShown);
        // The owned list's export opens a save dialog named "dlg".
        row("owned", "Command3", Reaction::SaveDialog, "dlg");
        row("owned", "txtFiltra", Reaction::Focus);
        row("owned", "fgSogProp", Reaction::Focus);
        row("analysis", "tab 0", Reaction::TabShown);
        row("analysis", "fgAnaGen", Reaction::Focus);
        row("analysis", "fgAnaAntenati", Reaction::Focus);
        row("analysis", "lstAnaAvvisi", Reaction::Focus);
        row("mating", "tab 1", Reaction::TabShown);
        row("mating", "txtVacca1", Reaction::Focus);
        row("mating", "txtVacca2", Reaction::Focus);
        row("mating", "txtToro1", Reaction::Focus);
        row("mating", "txtToro2", Reaction::Focus);
        // With the bull boxes empty, the add button writes this message instead of adding
        // anything.
        row("mating", "cmdAggiungiToro", Reaction::Message, "Indicare la matricola del toro.");
        row("mating", "lstTori", Reaction::Focus);
        // With nothing chosen in lstTori, the remove button explains in a message.
        row("mating", "cmdRimuoviToro", Reaction::Message, "Scegliere nell'elenco");
        // In "mating" no cow is set, so Calcola only writes a message. In "mating ready" the same
        // button sends a query.
        row("mating", "cmdCalcola", Reaction::Message, "Indicare sigla e matricola");
        row("mating", "fgAccoppiamenti", Reaction::Focus);
        row("mating", "cmdEsportaAccoppiamenti", Reaction::SaveDialog, "dlgAccoppiamenti");
        row("mating ready", "cmdCalcola", Reaction::Query, "/_lg1024.php");
        // Only while a ranking runs is cmdAnnulla visible and able to stop it.
        row("mating running", "cmdAnnulla", Reaction::Cancel);
    }

    void everyControlTakesItsClick()
    {
        QFETCH(QString, state);
        QFETCH(QString, control);
        QFETCH(int, reaction);
        QFETCH(QString, detail);

        WindowUnderTest w;
        QVERIFY(OpenInState(w, state));
        frmLG1& window = *w.window;
        auto* tabs = w.control<QTabWidget>("SSTab1");

        QWidget* target = nullptr;
        QRect area; // in the window's coordinates
        int tab = -1;
        // A "tab N" row targets the tab bar. The clicked area is tab N's rect, moved from bar
        // coordinates into window coordinates; for example, "tab 2" parses N = 2 from the text
        // after "tab ".
        if (control.startsWith(QLatin1String("tab "))) {
            tab = control.mid(4).toInt();
            target = tabs->tabBar();
            area = tabs->tabBar()->tabRect(tab).translated(target->mapTo(&window, QPoint(0, 0)));
        } else {
            // findChild searches every descendant, so controls on tab pages and inside the login
            // frame are found by name.
            target = window.findChild<QWidget*>(control);
            QVERIFY(target);
            area = QRect(target->mapTo(&window, QPoint(0, 0)), target->size());
        }
        QVERIFY(target->isVisible());
        const QPoint centre = area.center();
        // A centre outside the window fails here, rather than as a confusing childAt result.
        QVERIFY(window.rect().contains(centre));
        QWidget* hit = window.childAt(centre);
        // The topmost widget at the centre must be the target or a part of it. Otherwise the
        // message names what lies over it.
        QVERIFY2(Within(hit, target), qPrintable(QStringLiteral("%1 lies over it").arg(Name(hit))));

        // Nothing of what the click should do has happened before it.
        window.setFocus();
        QVERIFY(!Within(QApplication::focusWidget(), target));
        // Tab rows are placed in states where another tab is current, so TabShown shows a change.
        QVERIFY(tab < 0 || tabs->currentIndex() != tab);
        // Requests from the login and from setting up the state are dropped, so the Query check
        // counts only what the click sent.
        w.server().clearRequests();

        QString dialogOpened;
        // Records the kind and object name of any modal widget that opens during the test, then
        // rejects it, or closes it if it is not a QDialog. This returns control to the test
        // instead of blocking.
        ModalDriver driver({[&dialogOpened](QWidget* widget) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            if (qobject_cast<QFileDialog*>(widget))
                dialogOpened = QStringLiteral("save:") + widget->objectName();
            else if (qobject_cast<QPrintDialog*>(widget))
                dialogOpened = QStringLiteral("print:") + widget->objectName();
            if (dialog)
                dialog->reject();
            else
                widget->close();
        }});
        // The click goes to the window's handle at window coordinates, so Qt's own hit test
        // decides which widget receives it, as with a real click.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);

        switch (Reaction(reaction)) {
        case Reaction::Focus:
            // Every Focus and TabShown row also requires that no dialog opened.
            QVERIFY2(Within(QApplication::focusWidget(), target),
                     qPrintable(Name(QApplication::focusWidget())));
            QCOMPARE(driver.handled(), 0);
            break;
        case Reaction::Query: {
            // The ranking's request goes out once the click has returned.
            QTRY_VERIFY(!w.server().requests().empty());
            const auto requests = w.server().requests();
            // Exactly one request: a second request would mean the click also triggered something
            // else.
            QCOMPARE(requests.size(), std::size_t(1));
            QCOMPARE(QString::fromStdString(requests.front().path), detail);
            QCOMPARE(driver.handled(), 0);
            break;
        }
        case Reaction::Message: {
            const QString message = w.control<QLabel>("lblMessaggio")->text();
            QVERIFY2(message.startsWith(detail), qPrintable(message));
            QCOMPARE(driver.handled(), 0);
            break;
        }
        case Reaction::Cancel:
            // Cancelling is checked straight after the click, while the slow reply is still
            // pending.
            QVERIFY(w.window->matingPage().run().isCancelling());
            QCOMPARE(driver.handled(), 0);
            break;
        case Reaction::SaveDialog:
            // The dialog may open only after the click has returned, hence the wait until the
            // driver has handled one.
            QTRY_COMPARE(driver.handled(), 1);
            QCOMPARE(dialogOpened, QStringLiteral("save:") + detail);
            break;
        case Reaction::PrintDialog:
            QTRY_COMPARE(driver.handled(), 1);
            // The print dialog must carry the name "dlgStampa".
            QCOMPARE(dialogOpened, QStringLiteral("print:dlgStampa"));
            break;
        case Reaction::TabShown:
            QCOMPARE(tabs->currentIndex(), tab);
            QCOMPARE(driver.handled(), 0);
            break;
        }
        // The driver must not report a timeout; this holds for every reaction.
        QVERIFY(!driver.timedOut());
    }

    // Labels lie beneath every button, box, grid and tab they overlap, so
    // that those take the clicks at every point of what shows of them. The
    // login frame lies over the contact lines (and hides them) while it is
    // shown; its boxes and button take the clicks there.
    void labelsLieBeneathControls_data()
    {
        QTest::addColumn<QString>("state");
        // When true, the state's design has at least one label over a clickable control; when
        // false it has none.
        QTest::addColumn<bool>("overlapping"); // the design lays labels over controls
        QTest::newRow("login") << "login" << true;
        QTest::newRow("search") << "search" << true;
        QTest::newRow("owned") << "owned" << true;
        QTest::newRow("steps") << "steps" << true;
        // Laid out: every label beside what it names.
        QTest::newRow("analysis") << "analysis" << false;
    }

    void labelsLieBeneathControls()
    {
        QFETCH(QString, state);
        QFETCH(bool, overlapping);

        WindowUnderTest w;
        QVERIFY(OpenInState(w, state));
        frmLG1& window = *w.window;
        // The area is clipped to the window, so parts of a control outside the window are never
        // probed.
        const auto onWindow = [&window](const QWidget* widget) {
            return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size())
                .intersected(window.rect());
        };
        // The kinds that count as taking clicks are buttons, line edits, item views, tab bars and
        // tab widgets. Plain frames and other labels do not count.
        const auto clickable = [](const QWidget* widget) {
            return qobject_cast<const QAbstractButton*>(widget) ||
                   qobject_cast<const QLineEdit*>(widget) ||
                   qobject_cast<const QAbstractItemView*>(widget) ||
                   qobject_cast<const QTabBar*>(widget) || qobject_cast<const QTabWidget*>(widget);
        };

        int overlaps = 0;
        // findChildren is recursive, so it also returns labels inside tab pages and inside the
        // login frame.
        for (QLabel* label : window.findChildren<QLabel*>()) {
            if (!label->isVisible())
                continue;
            for (QWidget* control : window.findChildren<QWidget*>()) {
                // A control that contains the label, such as a tab widget holding a page's label,
                // is the label's container rather than something it overlaps, so it is skipped.
                if (!clickable(control) || !control->isVisible() || control->isAncestorOf(label))
                    continue;
                // Only the pixels that the label and the control both cover are probed.
                const QRect shared = onWindow(label).intersected(onWindow(control));
                if (shared.isEmpty())
                    continue;
                ++overlaps;
                // Every shared pixel is tested, not just the centre, so a label that covers only a
                // corner or an edge strip is caught.
                for (int y = shared.top(); y <= shared.bottom(); ++y) {
                    for (int x = shared.left(); x <= shared.right(); ++x) {
                        QWidget* hit = window.childAt(x, y);
                        // The first pixel not owned by the control ends the test with the covering
                        // widget, the point and the control's name.
                        if (!Within(hit, control))
                            QFAIL(qPrintable(QStringLiteral("%1 at (%2, %3) of %4")
                                                 .arg(Name(hit))
                                                 .arg(x)
                                                 .arg(y)
                                                 .arg(control->objectName())));
                    }
                }
            }
        }
        // The overlaps the design has: the login boxes over the contact
        // lines; Label1 and the country box; lblDtAgg and the export button.
        QCOMPARE(overlaps > 0, overlapping);
    }

    // The controls added beside the design's (back and forward, printing,
    // the owned list's filter and count) cover no text a member reads, not
    // even the longest a query writes, and no label's text runs under them.
    void addedControlsCoverNoText_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("steps") << "steps";
        QTest::newRow("owned") << "owned";
    }

    void addedControlsCoverNoText()
    {
        QFETCH(QString, state);

        WindowUnderTest w;
        QVERIFY(OpenInState(w, state));
        frmLG1& window = *w.window;
        // The longest texts a query writes are set first, so each label's text area is at its
        // widest when it is compared.
        w.control<QLabel>("lblLG1")->setText(QStringLiteral("Soggetti in genealogia: 1022"));
        w.control<QLabel>("lblDtAgg")->setText(QStringLiteral("Dati aggiornati al:31-12-2016"));
        w.control<QLabel>("lblFiltrati")->setText(QStringLiteral("10000 di 10000 soggetti"));
        const auto onWindow = [&window](const QWidget* widget, QRect rect) {
            return rect.translated(widget->mapTo(&window, QPoint(0, 0)));
        };
        // The text's area is its single-line size placed in the label's contents rect by the
        // label's alignment, in window coordinates. A right-aligned label's text therefore lies at
        // the right of its box, not across the whole box.
        const auto textRect = [&](const QLabel* label) {
            const QSize size = label->fontMetrics().size(Qt::TextSingleLine, label->text());
            return onWindow(label, QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                                       size, label->contentsRect()));
        };
        const QStringList added = {"cmdIndietro",   "cmdAvanti", "cmdStampa",
                                   "cmdEsportaPDF", "txtFiltra", "lblFiltrati"};
        int checked = 0;
        for (const QString& name : added) {
            QWidget* control = window.findChild<QWidget*>(name);
            QVERIFY(control);
            if (!control->isVisible())
                continue;
            auto* ownLabel = qobject_cast<QLabel*>(control);
            // For lblFiltrati, a label itself, only its text area matters; for the other added
            // controls it is their whole rect.
            const QRect area = ownLabel ? textRect(ownLabel) : onWindow(control, control->rect());
            for (QLabel* label : window.findChildren<QLabel*>()) {
                // Skips the control itself, hidden or empty labels, unnamed ones and labels named
                // "qt_…", which Qt creates inside its own widgets.
                if (label == control || !label->isVisible() || label->text().isEmpty() ||
                    label->objectName().isEmpty() ||
                    label->objectName().startsWith(QLatin1String("qt_")))
                    continue;
                QVERIFY2(!textRect(label).intersects(area),
                         qPrintable(name + QStringLiteral(" over ") + label->objectName()));
            }
            // For the count, the reverse is checked too: no named, visible, non-label widget may
            // cover its text. Its ancestors, such as its page, are exempt.
            if (ownLabel) {
                // Nothing covers the count's own text either.
                for (QWidget* other : window.findChildren<QWidget*>()) {
                    if (qobject_cast<QLabel*>(other) || !other->isVisible() ||
                        other->isAncestorOf(control) || other->objectName().isEmpty() ||
                        other->objectName().startsWith(QLatin1String("qt_")))
                        continue;
                    QVERIFY2(!onWindow(other, other->rect()).intersects(area),
                             qPrintable(other->objectName() + QStringLiteral(" over ") + name));
                }
            }
            ++checked;
        }
        // On the search tab ("steps"), the two owned-tab controls are hidden, which leaves the
        // four buttons. On the owned tab only the filter and the count are visible, which leaves
        // 2.
        QCOMPARE(checked, state == QLatin1String("steps") ? 4 : 2);
    }

    // A member text longer than lblSocio: the label keeps its design place
    // and ends the text in "…"; the tooltip and the screen reader give it
    // whole, as plain text.
    void longMemberText_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<bool>("cut");
        QTest::newRow("fits") << "Az. Agricola Valfiorita" << false;
        QTest::newRow("longer than the label")
            << "Az. Agricola Monteverde di Ferrari Anna (socio dimostrativo)" << true;
        // With plain text, "<b>" is shown as three characters rather than applied. That adds to
        // the length, and text() must return it unchanged.
        QTest::newRow("markup is text") << "<b>Az. Agricola Belvedere di Rossi Giovanni" << true;
    }

    void longMemberText()
    {
        QFETCH(QString, member);
        QFETCH(bool, cut);

        WindowUnderTest w;
        // The login answer carries only the member line, so lblSocio gets exactly the row's text.
        w.setLoginAnswer(QStringLiteral("UTE;") + member + QStringLiteral("<br>EOF<br>"));
        w.logIn();
        auto* label = w.control<ElidingLabel>("lblSocio");
        QVERIFY(label);
        QCOMPARE(label->text(), member);
        // The design place must not move with the text: 9480, 600, 5415, 375 twips is 632, 40, 361
        // × 25 pixels.
        QCOMPARE(label->geometry(), Pixels(9480, 600, 5415, 375));
        QCOMPARE(label->isElided(), cut);
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), member);
        // The tooltip appears only when the text is cut; for a text that fits, it is empty.
        QCOMPARE(ToolTipProbe::RestPointer(label, label->rect().center()),
                 cut ? member : QString());

        // What it paints stays inside the label, "…" included: nothing is
        // drawn in its last pixels, where a cut glyph would show.
        QImage shown(label->size(), QImage::Format_ARGB32);
        // A white background makes painted text stand out; only pixels of exactly the text colour
        // count, so antialiased edges are left out.
        shown.fill(Qt::white);
        label->render(&shown);
        const QRgb text = label->palette().color(QPalette::WindowText).rgb();
        // The rightmost column holding a text-coloured pixel; it stays -1 if nothing is drawn.
        int rightmost = -1;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) == text)
                    rightmost = std::max(rightmost, x);
        // Something must have been painted, or the next check would pass trivially.
        QVERIFY(rightmost > 0);
        // The last two columns must stay clear: in the 361-pixel label, text may reach column 358
        // at most.
        QVERIFY2(rightmost < shown.width() - 2, qPrintable(QString::number(rightmost)));
    }

    void controlsAtDesignPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("container"); // window, frame1Login, or the tab page
        QTest::addColumn<QRect>("twips");

        // l, t, wd and h are in twips, relative to the container: the window, the login frame or
        // the whole tab control.
        const auto row = [](const char* name, const char* cls, const char* container, int l, int t,
                            int wd, int h) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(cls)
                                << QString::fromLatin1(container) << QRect(l, t, wd, h);
        };
        row("frame1Login", "QGroupBox", "window", 1800, 120, 4575, 1575);
        row("txtUser", "QLineEdit", "frame1Login", 1680, 0, 2655, 390);
        row("txtPass", "QLineEdit", "frame1Login", 1680, 480, 2655, 390);
        row("cmdElbSoggInProp", "QPushButton", "frame1Login", 2040, 960, 2295, 495);
        row("lblUtente", "QLabel", "frame1Login", 240, 0, 1335, 375);
        row("lblPass", "QLabel", "frame1Login", 0, 480, 1575, 375);
        row("Picture1", "QLabel", "window", 120, 60, 1575, 1575);
        row("SSTab1", "QTabWidget", "window", 120, 1770, 14775, 8895);
        row("Command3", "QPushButton", "SSTab1Page1", 12480, 480, 1935, 255);
        row("cmdELB", "QPushButton", "SSTab1Page0", 6240, 480, 735, 495);
        row("txtMatri1", "QLineEdit", "SSTab1Page0", 2760, 480, 585, 465);
        row("txtMatri2", "QLineEdit", "SSTab1Page0", 3360, 480, 2760, 465);
        row("fgSogProp", "TextGridView", "SSTab1Page1", 120, 840, 14490, 7845);
        row("fg", "TextGridView", "SSTab1Page0", 120, 1060, 14475, 3720);
        row("fg2", "TextGridView", "SSTab1Page0", 120, 4920, 14475, 3840);
        row("lblDtAgg", "QLabel", "SSTab1Page1", 240, 480, 13335, 375);
        row("lblLG1", "QLabel", "SSTab1Page0", 7320, 600, 4575, 255);
        row("Label1", "QLabel", "SSTab1Page0", 120, 480, 3495, 375);
        row("Label4_2", "QLabel", "window", 1800, 1080, 2775, 375);
        row("Label4_1", "QLabel", "window", 1800, 765, 2775, 375);
        row("Label5", "QLabel", "window", 1800, 435, 2775, 375);
        row("Label4_0", "QLabel", "window", 1800, 120, 2775, 375);
        row("Label3", "QLabel", "window", 9480, 120, 5415, 375);
        row("lblSocio", "ElidingLabel", "window", 9480, 600, 5415, 375);
    }

    void controlsAtDesignPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, container);
        QFETCH(QRect, twips);

        WindowUnderTest w;
        w.logIn();
        QWidget* control = w.window->findChild<QWidget*>(name);
        QVERIFY(control);
        // The exact class is compared, so a subclass such as ElidingLabel must be named as such in
        // its row.
        QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
        // "window" stands for the window's own object name, "frmLG1".
        QCOMPARE(control->parentWidget()->objectName(),
                 container == QLatin1String("window") ? QStringLiteral("frmLG1") : container);
        const QRect expected = Pixels(twips.x(), twips.y(), twips.width(), twips.height());
        // A page control's design place is measured from the tab control's corner, not the page's.
        // For example, cmdELB at 6240, 480, 735, 495 must sit at 416, 32 in the tab control with a
        // size of 49 × 33.
        if (container.startsWith(QLatin1String("SSTab1Page"))) {
            // Placed on the tab control as a whole, and wholly inside its page.
            auto* tabs = w.control<QTabWidget>("SSTab1");
            QCOMPARE(QRect(control->mapTo(tabs, QPoint(0, 0)), control->size()), expected);
            // It must also fit wholly inside its page, so no part of it is clipped by the page.
            QVERIFY(control->parentWidget()->rect().contains(control->geometry()));
        } else {
            QCOMPARE(control->geometry(), expected);
        }
    }

    void fontsColoursTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("points");
        QTest::addColumn<QString>("style"); // b: bold, i: italic, u: underline
        QTest::addColumn<QColor>("foreground");
        // An invalid QColor means the design sets no colour there, and that check is skipped.
        QTest::addColumn<QColor>("background"); // invalid: not set by the design

        const QColor none;
        const QColor black(0, 0, 0);
        const QColor red(255, 0, 0);
        const QColor yellowish(255, 255, 192);
        QTest::newRow("txtUser") << "txtUser"
                                 << "" << 12.0 << "b" << none << none;
        QTest::newRow("txtPass") << "txtPass"
                                 << "" << 12.0 << "b" << none << QColor(255, 255, 255);
        QTest::newRow("cmdElbSoggInProp") << "cmdElbSoggInProp"
                                          << "[Conferma]" << 12.0 << "b" << none << none;
        QTest::newRow("lblUtente") << "lblUtente"
                                   << "Utente:" << 12.0 << "" << none << none;
        QTest::newRow("lblPass") << "lblPass"
                                 << "Password:" << 12.0 << "" << none << none;
        QTest::newRow("Picture1") << "Picture1"
                                  << "" << 9.75 << "" << none << QColor(255, 255, 255);
        QTest::newRow("SSTab1") << "SSTab1"
                                << "" << 9.75 << "" << none << none;
        QTest::newRow("Command3") << "Command3"
                                  << "Export in excel..." << 9.75 << "" << none << none;
        QTest::newRow("cmdELB") << "cmdELB"
                                << "!" << 12.0 << "b" << none << none;
        // Both identifier boxes have black text on the same light background.
        QTest::newRow("txtMatri1") << "txtMatri1"
                                   << "IT" << 14.25 << "b" << black << yellowish;
        QTest::newRow("txtMatri2") << "txtMatri2"
                                   << "" << 14.25 << "b" << black << yellowish;
        QTest::newRow("lblDtAgg") << "lblDtAgg"
                                  << "-" << 12.0 << "b" << red << none;
        QTest::newRow("lblLG1") << "lblLG1"
                                << "" << 9.75 << "" << red << none;
        QTest::newRow("Label1") << "Label1"
                                << "Sigla / Matricola" << 14.25 << "i" << QColor(0, 0, 192) << none;
        QTest::newRow("Label4_2") << "Label4_2"
                                  << "info@brenvale.it" << 9.75 << "b" << none << none;
        QTest::newRow("Label4_1") << "Label4_1"
                                  << "39030 Val Brena (BZ)" << 9.75 << "bu" << none << none;
        QTest::newRow("Label5") << "Label5"
                                << "Via dei Pascoli, 12" << 9.75 << "b" << none << none;
        QTest::newRow("Label4_0") << "Label4_0"
                                  << "Brenvale" << 12.0 << "b" << none << none;
        // Label3 shares its text with lblUtente but differs in font, style and colour.
        QTest::newRow("Label3") << "Label3"
                                << "Utente:" << 9.75 << "bu" << black << none;
        QTest::newRow("lblSocio") << "lblSocio"
                                  << "" << 12.0 << "b" << QColor(0, 0, 255) << none;
    }

    void fontsColoursTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(double, points);
        QFETCH(QString, style);
        QFETCH(QColor, foreground);
        QFETCH(QColor, background);

        WindowUnderTest w;
        QWidget* control = w.window->findChild<QWidget*>(name);
        QVERIFY(control);
        // Labels must show their text as plain text, so data from a query is never read as markup.
        if (auto* label = qobject_cast<QLabel*>(control)) {
            QCOMPARE(label->text(), text);
            QCOMPARE(label->textFormat(), Qt::PlainText);
        } else if (auto* box = qobject_cast<QLineEdit*>(control)) {
            QCOMPARE(box->text(), text);
        } else if (auto* button = qobject_cast<QPushButton*>(control)) {
            QCOMPARE(button->text(), text);
        }
        const QFont font = control->font();
        // font() holds the family that was asked for, which is what is compared here even on a
        // system that substitutes another family.
        QCOMPARE(font.family(), QStringLiteral("Verdana"));
        // QCOMPARE on doubles is fuzzy, so design sizes such as 9.75 and 14.25 compare as given.
        QCOMPARE(font.pointSizeF(), points);
        QCOMPARE(font.bold(), style.contains(QLatin1Char('b')));
        QCOMPARE(font.italic(), style.contains(QLatin1Char('i')));
        QCOMPARE(font.underline(), style.contains(QLatin1Char('u')));
        // Line edits draw their text and background with the Text and Base roles; other widgets
        // use WindowText and Window.
        const bool isBox = qobject_cast<QLineEdit*>(control) != nullptr;
        if (foreground.isValid())
            QCOMPARE(control->palette().color(isBox ? QPalette::Text : QPalette::WindowText),
                     foreground);
        if (background.isValid())
            QCOMPARE(control->palette().color(isBox ? QPalette::Base : QPalette::Window),
                     background);
    }

    // Verdana may be missing; whatever stands in for it must not cut a text
    // at 96 DPI, neither the design's texts nor the longest a query writes.
    void textsFit()
    {
        WindowUnderTest w;
        // A subject answer with no rows, so logging in leaves the grids empty.
        w.setSubjectAnswer(QStringLiteral("EOF<br>"));
        w.logIn();
        w.control<QLabel>("lblLG1")->setText(QStringLiteral("Soggetti in genealogia: 1022"));
        // The widest country and number values go into the boxes, and the longest user code into
        // the user box.
        w.box("txtMatri1")->setText(QStringLiteral("DE"));
        w.box("txtMatri2")->setText(QStringLiteral("000000000000"));
        w.box("txtUser")->setText(QStringLiteral("socio12345"));
        // The analysis tab's figures at their longest; its page lays itself
        // out once shown.
        w.control<QTabWidget>("SSTab1")->setCurrentIndex(frmLG1::AnalysisTab);
        w.control<QLabel>("lblAnaF")->setText(QStringLiteral("F = 100,00 % su 9 generazioni"));
        w.control<QLabel>("lblAnaColl")->setText(QStringLiteral("1022 posizioni, 1022 animali"));
        w.control<QLabel>("lblAnaStato")->setText(QStringLiteral("Nessun dato"));
        w.control<QLabel>("lblAnaSogg")
            ->setText(QStringLiteral("DE 000000000000 VALFIORITA STELLA DELLA VAL BRENA"));
        QCoreApplication::processEvents();

        for (QLabel* label : w.window->findChildren<QLabel*>()) {
            const QFontMetrics metrics(label->font());
            // The whole text's advance must fit the label's contents width; no eliding is taken
            // into account here.
            QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->contentsRect().width(),
                     qPrintable(label->objectName()));
            // Height is checked only for labels with text, since an empty label may be smaller
            // than one line.
            if (!label->text().isEmpty())
                QVERIFY2(metrics.height() <= label->contentsRect().height(),
                         qPrintable(label->objectName()));
        }
        for (QPushButton* button : w.window->findChildren<QPushButton*>()) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            // The room is the style's contents rect for this button, which leaves out the style's
            // frame and padding rather than the whole button.
            const QRect room =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            const QFontMetrics metrics(button->font());
            QVERIFY2(metrics.horizontalAdvance(button->text()) <= room.width(),
                     qPrintable(button->objectName()));
            QVERIFY2(metrics.height() <= button->height(), qPrintable(button->objectName()));
        }
        for (QLineEdit* box : w.window->findChildren<QLineEdit*>()) {
            QStyleOptionFrame option;
            option.initFrom(box);
            option.lineWidth =
                box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
            const QMargins margins = box->textMargins();
            const QRect room = box->style()
                                   ->subElementRect(QStyle::SE_LineEditContents, &option, box)
                                   .marginsRemoved(margins)
                                   .adjusted(2, 0, -2, 0); // the line edit's own inner margin
            const QFontMetrics metrics(box->font());
            // displayText is measured, so the password box counts its stars, not the hidden
            // characters.
            QVERIFY2(metrics.horizontalAdvance(box->displayText()) <= room.width(),
                     qPrintable(box->objectName()));
            QVERIFY2(metrics.height() <= room.height(), qPrintable(box->objectName()));
        }
    }

    void screenReaderNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("spoken");

        const auto row = [](const char* name, const char* spoken) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(spoken);
        };
        row("frame1Login", "Accesso del socio");
        row("txtUser", "Codice utente");
        row("txtPass", "Password");
        row("cmdElbSoggInProp", "Conferma");
        row("Picture1", "Stemma dell'associazione Brenvale");
        row("Command3", "Esporta in Excel");
        row("cmdELB", "Cerca soggetto");
        row("cmdIndietro", "Indietro");
        row("cmdAvanti", "Avanti");
        row("cmdStampa", "Stampa");
        row("cmdEsportaPDF", "Esporta PDF");
        row("txtMatri1", "Sigla del paese");
        row("txtMatri2", "Matricola");
        row("fg", "Genealogia");
        row("fg2", "Indici del soggetto");
        row("fgSogProp", "Soggetti in propriet\u00e0");
        row("txtVacca1", "Sigla del paese della vacca");
        row("txtVacca2", "Matricola della vacca");
        row("txtToro1", "Sigla del paese del toro candidato");
        row("txtToro2", "Matricola del toro candidato");
        row("cmdAggiungiToro", "Aggiungi toro candidato");
        row("lstTori", "Tori candidati");
        row("cmdRimuoviToro", "Rimuovi toro candidato");
        row("cmdCalcola", "Calcola");
        row("cmdAnnulla", "Annulla");
        row("fgAccoppiamenti", "Risultati dell'accoppiamento virtuale");
        row("cmdEsportaAccoppiamenti", "Esporta i risultati in Excel");
        row("lblVacca", "Vacca (sigla / matricola):");
        row("lblUtente", "Utente:");
        row("Label1", "Sigla / Matricola");
        row("Label4_0", "Brenvale");
        // Labels that show data are read as their data.
        row("lblDtAgg", "Dati aggiornati al:31-05-2016");
        row("lblSocio", "Az. Agricola Esempio");
        row("lblLG1", "Soggetti in genealogia: 0");
        row("fgAnaGen", "Completezza per generazione");
        row("fgAnaAntenati", "Antenati comuni e ripetuti");
        row("lstAnaAvvisi", "Avvisi sulla genealogia");
        row("lblAnaTitF", "Consanguineit\u00e0 (Wright):");
        row("lblAnaSogg", "IT 000000000001");
        row("lblAnaStato", "Nessun dato");
        row("lblFiltrati", "0 di 0 soggetti");
        row("txtFiltra", "Filtra");
    }

    void screenReaderNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, spoken);

        WindowUnderTest w;
        w.logIn();
        // A search fills the subject-dependent labels, which have spoken names that depend on the
        // data.
        w.search(QStringLiteral("IT"), QStringLiteral("000000000001"));
        // The analysis tab's figures, as a member reaches them.
        if (name.startsWith(QLatin1String("lblAna")))
            w.control<QTabWidget>("SSTab1")->setCurrentIndex(frmLG1::AnalysisTab);
        QWidget* control = w.window->findChild<QWidget*>(name);
        QVERIFY(control);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), spoken);
        // && binds before ||, so the last clause means "starts with lblAna but not lblAnaTit".
        // Title labels such as lblAnaTitF are left out, while lblAnaSogg and lblAnaStato are
        // included.
        if (name == QLatin1String("lblDtAgg") || name == QLatin1String("lblSocio") ||
            name == QLatin1String("lblLG1") || name == QLatin1String("lblFiltrati") ||
            name.startsWith(QLatin1String("lblAna")) &&
                !name.startsWith(QLatin1String("lblAnaTit"))) {
            // Data labels are read through their text, with no accessible name set on the widget,
            // and they must also carry a description.
            QVERIFY(control->accessibleName().isEmpty());
            QVERIFY(!accessible->text(QAccessible::Description).isEmpty());
        }
    }

    void keyboardOrder()
    {
        WindowUnderTest w;
        w.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        // The user box must hold the focus at the start without any click; QTRY_COMPARE waits
        // until it does.
        QTRY_COMPARE(FocusName(), QStringLiteral("txtUser"));
        QStringList walked;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << FocusName();
        }
        // Three stops bring the focus back to txtUser: the login frame has only these three stops.
        QCOMPARE(walked, (QStringList{"txtPass", "cmdElbSoggInProp", "txtUser"}));

        w.logIn();
        // Each walk starts from the tab bar and must come back to it ("SSTab1") after the page's
        // stops.
        w.control<QTabWidget>("SSTab1")->tabBar()->setFocus();
        walked.clear();
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << FocusName();
        }
        QCOMPARE(walked, (QStringList{"txtMatri1", "txtMatri2", "cmdELB", "fg", "fg2", "SSTab1"}));

        // With ways back and forward open and a pedigree shown, their
        // buttons follow "!".
        w.setSubjectAnswer(
            QStringLiteral("PAR;1;IT;000000000001;UNO;20100101;03;LG;100;2<br>EOF<br>"));
        w.search(QStringLiteral("IT"), QStringLiteral("000000000001"));
        w.search(QStringLiteral("IT"), QStringLiteral("000000000002"));
        w.search(QStringLiteral("IT"), QStringLiteral("000000000003"));
        // These are the same steps as the "steps" state: after one step back, both ways are open
        // and a pedigree is shown.
        QTest::mouseClick(w.control<QAbstractButton>("cmdIndietro"), Qt::LeftButton);
        w.control<QTabWidget>("SSTab1")->tabBar()->setFocus();
        walked.clear();
        for (int i = 0; i < 10; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << FocusName();
        }
        QCOMPARE(walked,
                 (QStringList{"txtMatri1", "txtMatri2", "cmdELB", "cmdIndietro", "cmdAvanti",
                              "cmdStampa", "cmdEsportaPDF", "fg", "fg2", "SSTab1"}));

        w.control<QTabWidget>("SSTab1")->setCurrentIndex(frmLG1::AnalysisTab);
        w.control<QTabWidget>("SSTab1")->tabBar()->setFocus();
        walked.clear();
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << FocusName();
        }
        QCOMPARE(walked, (QStringList{"fgAnaGen", "fgAnaAntenati", "lstAnaAvvisi", "SSTab1"}));

        // The mating tab: the cow, the bull and his list, the run's buttons
        // ("Annulla" only while a ranking runs), the results and their export.
        w.control<QTabWidget>("SSTab1")->setCurrentIndex(frmLG1::MatingTab);
        w.control<QTabWidget>("SSTab1")->tabBar()->setFocus();
        walked.clear();
        for (int i = 0; i < 11; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << FocusName();
        }
        QCOMPARE(walked, (QStringList{"txtVacca1", "txtVacca2", "txtToro1", "txtToro2",
                                      "cmdAggiungiToro", "lstTori", "cmdRimuoviToro", "cmdCalcola",
                                      "fgAccoppiamenti", "cmdEsportaAccoppiamenti", "SSTab1"}));
    }

    // Enter in a box does what finishing it means: the user code leads to
    // the password, the password logs in, either identifier box runs "!".
    // The keys are typed into the box a click in the window gave the focus.
    void enterFinishesEachBox_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("focusAfter");
        QTest::addColumn<QString>("script"); // the query sent; empty: none

        QTest::newRow("user code") << "login"
                                   << "txtUser" << int(Qt::Key_Return) << "txtPass"
                                   << "";
        QTest::newRow("password") << "login"
                                  << "txtPass" << int(Qt::Key_Return) << "txtPass"
                                  << "/_lg1024p.php";
        QTest::newRow("password, keypad Enter") << "login"
                                                << "txtPass" << int(Qt::Key_Enter) << "txtPass"
                                                << "/_lg1024p.php";
        QTest::newRow("country code") << "search"
                                      << "txtMatri1" << int(Qt::Key_Return) << "txtMatri1"
                                      << "/_lg1024.php";
        QTest::newRow("number") << "search"
                                << "txtMatri2" << int(Qt::Key_Return) << "txtMatri2"
                                << "/_lg1024.php";
        QTest::newRow("number, keypad Enter") << "search"
                                              << "txtMatri2" << int(Qt::Key_Enter) << "txtMatri2"
                                              << "/_lg1024.php";
    }

    void enterFinishesEachBox()
    {
        QFETCH(QString, state);
        QFETCH(QString, box);
        QFETCH(int, key);
        QFETCH(QString, focusAfter);
        QFETCH(QString, script);

        WindowUnderTest w;
        QVERIFY(OpenInState(w, state));
        QLineEdit* edit = w.box(qPrintable(box));
        // The focus comes from a click at the box's centre in window coordinates, as a member
        // would give it.
        QTest::mouseClick(w.window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          edit->mapTo(w.window.get(), edit->rect().center()));
        // The click must have given the focus to the box named in the row.
        QCOMPARE(FocusName(), box);
        // The country box keeps its preset "IT"; the others get "12", so Enter acts on a box with
        // text in it.
        QTest::keyClicks(edit, box == QLatin1String("txtMatri1") ? "" : "12");
        const QString before = edit->text();
        w.server().clearRequests();
        ModalDriver driver;
        // Keypad Enter is sent with KeypadModifier, the way a real keypad key arrives.
        QTest::keyClick(edit, Qt::Key(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

        // Enter must neither add to nor clear the box's text.
        QCOMPARE(edit->text(), before);
        const auto requests = w.server().requests();
        // No request for the user box; exactly one request for the password and identifier boxes.
        QCOMPARE(requests.size(), std::size_t(script.isEmpty() ? 0 : 1));
        if (!script.isEmpty())
            QCOMPARE(QString::fromStdString(requests.front().path), script);
        // After a login, the frame is hidden and its boxes no longer hold the focus, so the
        // frame's state is checked instead of the focus.
        if (state == QLatin1String("login") && !script.isEmpty())
            QVERIFY(w.control("frame1Login")->isHidden());
        else
            QCOMPARE(FocusName(), focusAfter);
        QVERIFY(!driver.timedOut());
    }

    void gridsAtStart()
    {
        WindowUnderTest w;
        // The grids exist before the login; only their views come with the tab control.
        const TextGrid& fg = w.window->fg();
        QCOMPARE(fg.rowCount(), 1);
        QCOMPARE(fg.columnCount(), 9);
        QCOMPARE(fg.fixedRows(), 1);
        const QStringList titles = {"Relazione", "NN",    "Sigla", "Matricola", "Nome",
                                    "Nasc.",     "Razza", "Libro", "IRCM"};
        // These widths are the ones the grid stores; the NN column's width is 0.
        const QList<int> widths = {3300, 0, 885, 2200, 1800, 1900, 900, 1100, 1470};
        for (int column = 0; column < 9; ++column) {
            QCOMPARE(fg.text(0, column), titles[column]);
            QCOMPARE(fg.columnWidth(column), widths[column]);
        }
        QCOMPARE(fg.fontPointSize(), 12.0);
        QVERIFY(fg.fontBold());
        // The pedigree preset ran after the grid's own settings.
        QCOMPARE(fg.tag(), QStringLiteral("1"));
        QCOMPARE(fg.setting(GridSetting::RowPadding).toInt(), 6);
        QCOMPARE(fg.setting(GridSetting::AnimateOutline).toBool(), false);
        QCOMPARE(fg.setting(GridSetting::OutlineLines).toInt(), 0);
        QCOMPARE(fg.setting(GridSetting::CellAlignment).toInt(), 0);
        QCOMPARE(w.window->fgSogProp().tag(), QString());
        QCOMPARE(w.window->fg2().tag(), QString());

        const TextGrid& fg2 = w.window->fg2();
        QCOMPARE(fg2.rowCount(), 13);
        QCOMPARE(fg2.columnCount(), 10);
        QCOMPARE(fg2.fixedRows(), 0);
        QCOMPARE(fg2.fontPointSize(), 12.0);
        QVERIFY(!fg2.fontBold());
        // Entries missing from an inner initializer are null pointers; the comparison below reads
        // them as "". For example, every cell of rows 0 and 11 must be empty.
        const char* const sheet[13][10] = {
            {},
            {"", "", "", "Indici Produttivi:", "", "", "Punteggi:"},
            {"INDICE GENETICO", "", "", "Indice Resa casearia", "", "", "Giud. comp.:"},
            {"Indice IRCM-C"},
            {"", "", "", "Indice KG latte", "", "", "Giud. comp.esp:"},
            {"Indici Morfologici:"},
            {"Indice muscolosit\u00e0", "", "", "Indice KG grasso", "", "", "Mole :"},
            {"Indice mammella", "", "", "Indice % grasso ", "", "", "Muscolosit\u00e0"},
            {"", "", "", "", "", "", "Forma"},
            {"", "", "", "Indice KG proteine", "", "", "Mammella"},
            {"", "", "", "Indice % proteine"},
            {},
            {"", "", "", "Accuratezza"},
        };
        const QColor red(255, 0, 0);
        // These four cells are the titles: only they are red, and they are bold along with row 0's
        // first two columns.
        const QList<QPair<int, int>> titlesAt = {{2, 0}, {5, 0}, {1, 3}, {1, 6}};
        for (int row = 0; row < 13; ++row) {
            for (int column = 0; column < 10; ++column) {
                const QString where = QStringLiteral("%1,%2").arg(row).arg(column);
                const char* text = sheet[row][column];
                QCOMPARE(fg2.text(row, column), QString::fromUtf8(text ? text : ""));
                const bool title = titlesAt.contains({row, column});
                // For example, (2,0) must be bold, and so must (0,1) because it lies in row 0,
                // while (2,3) must not be.
                QVERIFY2(fg2.cellBold(row, column) == (title || (row == 0 && column <= 1)),
                         qPrintable(where));
                QVERIFY2((fg2.cellForeColor(row, column) == red) == title, qPrintable(where));
                QColor back;
                // The first matching band wins, and a cell in no band must have no background (an
                // invalid colour). For example, (2,1) is in the yellow band, (6,0) is in the green
                // band, (4,3) is in the band of columns 3 and 4, (9,7) is grey, and (0,3) has none
                // because the bands start at row 1.
                if (row >= 2 && row <= 3 && column <= 1)
                    back = QColor(255, 255, 0);
                else if (row >= 5 && row <= 7 && column <= 1)
                    back = QColor(128, 255, 128);
                else if (row >= 1 && (column == 3 || column == 4))
                    back = QColor(200, 251, 245);
                else if (row >= 1 && (column == 6 || column == 7))
                    back = QColor(204, 204, 204);
                QVERIFY2(fg2.cellBackColor(row, column) == back, qPrintable(where));
            }
        }
        // Three panels of 2700, 1800 and 200 are followed by a last column of -1.
        const QList<int> panelWidths = {2700, 1800, 200, 2700, 1800, 200, 2700, 1800, 200, -1};
        for (int column = 0; column < 10; ++column)
            QCOMPARE(fg2.columnWidth(column), panelWidths[column]);

        // The views come with the tab control: a window at its login size
        // has none. Once it shows, the pedigree's view shows the titles and
        // hides the position column.
        for (const char* name : {"fg", "fg2", "fgSogProp"})
            QVERIFY2(!w.view(name), name);
        w.logIn();
        for (int column = 0; column < 9; ++column)
            QCOMPARE(w.view("fg")->model()->headerData(column, Qt::Horizontal).toString(),
                     titles[column]);
        // The position column, ColPosition, is hidden in the pedigree's view.
        QVERIFY(w.view("fg")->isColumnHidden(ColPosition));
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_frmLG1)
#include "tst_frmLG1.moc"
