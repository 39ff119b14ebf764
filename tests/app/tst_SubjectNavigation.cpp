// Back and forward between the subjects of the search tab, as a member
// moves: real clicks at the buttons' places in the window, Alt+Left and
// Alt+Right on the keyboard, the mouse's side buttons, against a loopback
// server whose request log shows that every step asks the server again.
#include "AppSetup.h"
#include "ModalDriver.h"
#include "PedigreeLayout.h"
#include "WindowTestSupport.h"

#include <QTabWidget>
#include <QToolButton>

using namespace PedigreeLayout;

class tst_SubjectNavigation final : public QObject
{
    Q_OBJECT

private:
    // Subjects 1 to 4 of the herd: 1 has the parents 2 and 3; the owned
    // list holds 4.
    static QString Number(int n) { return QStringLiteral("%1").arg(n, 12, 10, QLatin1Char('0')); }
    // One PAR record for a tree position, with the animal's identifier padded to twelve digits and
    // the name ANIMALE followed by its number. For example, Par(2, 2) gives identifier
    // IT000000000002 and name ANIMALE 2.
    static QString Par(int position, int animal)
    {
        return QStringLiteral("PAR;%1;IT;%2;ANIMALE %3;20100315;03;LG;100;2<br>")
            .arg(position)
            .arg(Number(animal))
            .arg(animal);
    }

    static void Serve(WindowUnderTest& w)
    {
        // The login answer lists animal 4 as the member's own, which fills the owned tab used by
        // the o action.
        w.setLoginAnswer(
            QStringLiteral("UTE;Socio<br>SOG;IT%1;F;PR;2010-03-15<br>EOF<br>").arg(Number(4)));
        // Each identifier gets its own answer, so a step back or forward is answered for whichever
        // subject it asks for. Only subject 1 has ancestors, at positions 2 and 3.
        w.setSubjectAnswerFor(QStringLiteral("IT") + Number(1),
                              Par(1, 1) + Par(2, 2) + Par(3, 3) + QStringLiteral("EOF<br>"));
        for (int n : {2, 3, 4})
            w.setSubjectAnswerFor(QStringLiteral("IT") + Number(n),
                                  Par(1, n) + QStringLiteral("EOF<br>"));
    }

    static QPoint CentreInWindow(QWidget* window, QWidget* control)
    {
        return control->mapTo(window, control->rect().center());
    }

    // One action of a member, as the table spells it:
    //   "!N"   types subject N into the number box and clicks "!";
    //   "aN"   clicks the "Matricola" cell of the ancestor at position N;
    //   "o"    double-clicks the owned animal (on its tab);
    //   "<" ">"  clicks "Indietro" / "Avanti";
    //   "A<" "A>"  Alt+Left / Alt+Right;
    //   "M<" "M>"  the mouse's back / forward button over the pedigree.
    static void Act(WindowUnderTest& w, const QString& action)
    {
        frmLG1& window = *w.window;
        QWindow* handle = window.windowHandle();
        auto* tabs = w.control<QTabWidget>("SSTab1");
        if (action.startsWith(QLatin1Char('!'))) {
            QLineEdit* number = w.box("txtMatri2");
            QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier,
                              CentreInWindow(&window, number));
            // Selecting all first makes the typed digits replace the number already shown rather
            // than append to it, as in !1 !1.
            number->selectAll();
            // The short number is padded, so !4 types 000000000004.
            QTest::keyClicks(number, Number(action.mid(1).toInt()));
            QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier,
                              CentreInWindow(&window, w.control("cmdELB")));
        } else if (action.startsWith(QLatin1Char('a'))) {
            TextGridView* view = w.view("fg");
            const TextGrid& fg = *view->grid();
            int row = -1;
            // Row 0 is the header. The loop keeps the last row whose position matches, and a row
            // that is not found fails through QVERIFY2, which returns only from Act.
            for (int r = 1; r < fg.rowCount(); ++r) {
                if (fg.text(r, ColPosition) == action.mid(1))
                    row = r;
            }
            QVERIFY2(row > 0, qPrintable(action));
            // The click lands on the identifier cell, the one that opens an ancestor's own
            // pedigree.
            const QPoint cell = CellRect(view, row, ColNumber).center();
            QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier,
                              view->viewport()->mapTo(&window, cell));
        } else if (action == QLatin1String("o")) {
            // The owned list is on tab 1, so that tab is shown first. A double-click on its first
            // row must bring the window back to the search tab with that animal, as the checks on
            // the tab index expect.
            QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier,
                              tabs->tabBar()->mapTo(&window, tabs->tabBar()->tabRect(1).center()));
            TextGridView* view = w.view("fgSogProp");
            const QPoint cell = view->viewport()->mapTo(&window, CellRect(view, 1, 0).center());
            QTest::mouseDClick(handle, Qt::LeftButton, Qt::NoModifier, cell);
        } else if (action == QLatin1String("<") || action == QLatin1String(">")) {
            QWidget* button = w.control(action == QLatin1String("<") ? "cmdIndietro" : "cmdAvanti");
            QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier,
                              CentreInWindow(&window, button));
        } else if (action.startsWith(QLatin1Char('A'))) {
            // Alt+arrows go to the focused widget, which after the earlier clicks is inside the
            // window; with no focus widget the step fails here instead of silently doing nothing.
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            QTest::keyClick(focus, action.endsWith(QLatin1Char('<')) ? Qt::Key_Left : Qt::Key_Right,
                            Qt::AltModifier);
        } else if (action.startsWith(QLatin1Char('M'))) {
            // The side buttons are pressed over the pedigree grid, where a member's pointer would
            // rest.
            QTest::mouseClick(
                handle, action.endsWith(QLatin1Char('<')) ? Qt::BackButton : Qt::ForwardButton,
                Qt::NoModifier, CentreInWindow(&window, w.control("fg")));
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown action ") + action));
        }
    }

    static std::vector<std::string> SubjectRequests(WindowUnderTest& w)
    {
        std::vector<std::string> asked;
        for (const LoopbackServer::Request& request : w.server().requests()) {
            // Only requests to the subject query path count. Each one's p parameter holds country
            // and number joined, such as IT000000000001.
            if (request.path == "/_lg1024.php")
                asked.push_back(request.params.find("p")->second);
        }
        return asked;
    }

    static bool Open(WindowUnderTest& w)
    {
        w.window->activateWindow();
        if (!QTest::qWaitForWindowActive(w.window.get()))
            return false;
        w.logIn();
        // The login shows the owned animal's tab; the member turns to the search.
        auto* tabs = w.control<QTabWidget>("SSTab1");
        // Tab 0 is the search tab. Opening succeeds only if the login frame is hidden and that tab
        // is current.
        QTest::mouseClick(
            w.window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
            tabs->tabBar()->mapTo(w.window.get(), tabs->tabBar()->tabRect(0).center()));
        return w.control("frame1Login")->isHidden() && tabs->currentIndex() == frmLG1::SearchTab;
    }

private slots:
    void initTestCase() { AppSetup::InstallItalianTranslations(*qApp); }

    void stepsThroughTheWindow_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<int>("shown");        // the subject in the boxes and the grids
        QTest::addColumn<bool>("backOpen");    // "Indietro" enabled
        QTest::addColumn<bool>("forwardOpen"); // "Avanti" enabled
        QTest::addColumn<QString>("asked");    // every subject the server was asked for

        // Actions split on spaces, so an empty string gives no actions. asked lists, as short
        // numbers and in order, every subject queried.
        const auto row = [](const char* name, const char* actions, int shown, bool back,
                            bool forward, const char* asked) {
            QTest::newRow(name) << QString::fromLatin1(actions).split(QLatin1Char(' '),
                                                                      Qt::SkipEmptyParts)
                                << shown << back << forward << QString::fromLatin1(asked);
        };
        row("nothing shown yet", "", 0, false, false, "");
        row("one subject", "!1", 1, false, false, "1");
        row("an ancestor", "!1 a2", 2, true, false, "1 2");
        // Going back asks the server again for subject 1, so the log reads 1 2 1 and only forward
        // stays open.
        row("back by the button", "!1 a2 <", 1, false, true, "1 2 1");
        row("forward by the button", "!1 a2 < >", 2, true, false, "1 2 1 2");
        row("back and forward by the keys", "!1 a3 A< A>", 3, true, false, "1 3 1 3");
        row("back and forward by the mouse", "!1 a3 M< M> M<", 1, false, true, "1 3 1 3 1");
        // Back and forward while they are disabled send nothing. The log holds only the query for
        // 1 and the click on ancestor 2, and the later forward attempts leave 2 shown.
        row("a closed way does nothing", "!1 A< M< < a2 > M> A>", 2, true, false, "1 2");
        row("the owned animal is a step", "!1 o <", 1, false, true, "1 4 1");
        // Opening ancestor 3 after going back to 1 drops the step to 2, so A> finds no way forward
        // and the log ends at 3.
        row("a new query after going back drops the steps ahead", "!1 a2 < a3 A>", 3, true, false,
            "1 2 1 3");
        // Querying the shown subject again still asks the server but adds no step, so one back
        // from 2 reaches 1 with back closed.
        row("the same subject again is no step", "!1 !1 a2 <", 1, false, true, "1 1 2 1");
        // Returning to 1 by a new query adds a step. The history is 1, 2, 1, and two backs pass
        // through 2 to the first 1.
        row("an earlier subject again is a step", "!1 a2 !1 < <", 1, false, true, "1 2 1 2 1");
    }

    void stepsThroughTheWindow()
    {
        QFETCH(QStringList, actions);
        QFETCH(int, shown);
        QFETCH(bool, backOpen);
        QFETCH(bool, forwardOpen);
        QFETCH(QString, asked);

        WindowUnderTest w;
        Serve(w);
        QVERIFY(Open(w));
        ModalDriver driver;
        for (const QString& action : actions) {
            Act(w, action);
            // A failed check inside Act returns only from Act, so the loop checks for a failure
            // and stops before acting on a broken state.
            if (QTest::currentTestFailed())
                return;
        }

        std::vector<std::string> expected;
        for (const QString& n : asked.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            expected.push_back((QStringLiteral("IT") + Number(n.toInt())).toStdString());
        QCOMPARE(SubjectRequests(w), expected);
        QCOMPARE(driver.unexpected.size(), 0);

        auto* back = w.control<QToolButton>("cmdIndietro");
        auto* forward = w.control<QToolButton>("cmdAvanti");
        QCOMPARE(back->isEnabled(), backOpen);
        QCOMPARE(forward->isEnabled(), forwardOpen);
        // Every sequence, o included, must end on the search tab.
        QCOMPARE(w.control<QTabWidget>("SSTab1")->currentIndex(), int(frmLG1::SearchTab));
        // With nothing queried, the number box stays empty and the grids are not checked.
        if (shown == 0) {
            QCOMPARE(w.box("txtMatri2")->text(), QString());
            return;
        }
        QCOMPARE(w.box("txtMatri1")->text(), QStringLiteral("IT"));
        QCOMPARE(w.box("txtMatri2")->text(), Number(shown));
        const TextGrid& fg = w.window->fg();
        QVERIFY(fg.rowCount() > 1);
        // Row 1 of the pedigree grid holds the shown subject, and the panel's corner names it with
        // a space between country and number.
        QCOMPARE(fg.text(1, ColNumber), Number(shown));
        QCOMPARE(w.window->fg2().text(0, 0), QStringLiteral("IT ") + Number(shown));
    }

    // The buttons say what they are and which key does the same.
    void buttonsSayWhatTheyDo()
    {
        WindowUnderTest w;
        // Each button needs its spoken name, a tooltip that starts with that name and names its
        // shortcut, and must be disabled before any query.
        for (const auto& [name, spoken, key] :
             {std::tuple{"cmdIndietro", "Indietro", "Alt+Freccia sinistra"},
              std::tuple{"cmdAvanti", "Avanti", "Alt+Freccia destra"}}) {
            auto* button = w.control<QToolButton>(name);
            QVERIFY(button);
            QCOMPARE(button->accessibleName(), QString::fromLatin1(spoken));
            QVERIFY2(button->toolTip().startsWith(QString::fromLatin1(spoken)), name);
            QVERIFY2(button->toolTip().contains(QString::fromLatin1(key)), name);
            QVERIFY(!button->isEnabled());
        }
    }

    // The animal of a step has gone from the herd book since it was shown:
    // going back shows what a query that finds nothing shows, without a
    // box, and the way forward stays open.
    void stepToAnAnimalTheServerNoLongerKnows()
    {
        WindowUnderTest w;
        Serve(w);
        QVERIFY(Open(w));
        ModalDriver driver;
        Act(w, QStringLiteral("!1"));
        Act(w, QStringLiteral("a2"));
        // Subject 1's answer is emptied after it was shown, so the step back queries again and
        // finds nothing.
        w.setSubjectAnswerFor(QStringLiteral("IT") + Number(1), QStringLiteral("EOF<br>"));
        Act(w, QStringLiteral("<"));

        QCOMPARE(driver.unexpected.size(), 0);
        // Three requests: 1, 2 and the repeat of 1. The empty lookup must still raise no message
        // box.
        QCOMPARE(SubjectRequests(w).size(), std::size_t(3));
        QCOMPARE(w.box("txtMatri2")->text(), Number(1));
        // Only the header row is left, yet the number box and the panel's corner still show
        // subject 1.
        QCOMPARE(w.window->fg().rowCount(), 1);
        QCOMPARE(w.window->fg2().text(0, 0), QStringLiteral("IT ") + Number(1));
        QCOMPARE(w.control<QLabel>("lblLG1")->text(), QStringLiteral("Soggetti in genealogia: 0"));
        // The empty step back leaves the forward step to 2 in place, and taking it shows 2's
        // pedigree again.
        QVERIFY(w.control<QToolButton>("cmdAvanti")->isEnabled());
        Act(w, QStringLiteral(">"));
        QCOMPARE(w.window->fg().text(1, ColNumber), Number(2));
    }
};

QTEST_MAIN(tst_SubjectNavigation)
#include "tst_SubjectNavigation.moc"
