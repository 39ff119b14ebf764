/*
 * Drives the logged-in window's identifier fields with real key and mouse events and checks the
 * text each event leaves. The number field takes digits and one decimal separator, written as the
 * locale's whichever of "." or "," is typed. It allows at most two decimals, no digit past a full
 * twelve, and drops everything else, including shortcuts that would paste, cut or undo. The
 * country field takes any two characters. One window is built and logged in by initTestCase and
 * shared by every test, so each test sets the locale, text and focus it needs before pressing
 * keys.
 */
#include "AppSetup.h"
#include "ModalDriver.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTest>

// The identifier fields as a member types into them: real key events on the
// real window, under a locale that writes 1,1 or one that writes 1.1.
class tst_KeyFilter final : public QObject
{
    Q_OBJECT

private:
    // The window and its log-in live here until cleanupTestCase; the raw pointers below point into
    // it.
    std::unique_ptr<WindowUnderTest> m_w;
    frmLG1* m_window = nullptr;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_country = nullptr;

    // One key as the table names it: a character, or <Name> for a key.
    void press(QWidget* target, const QString& key)
    {
        // The shortcut entries let the table check that no paste, cut or undo reaches the number's
        // text.
        static const QMap<QString, QPair<Qt::Key, Qt::KeyboardModifiers>> named = {
            {"<BS>", {Qt::Key_Backspace, Qt::NoModifier}},
            {"<Enter>", {Qt::Key_Return, Qt::NoModifier}},
            {"<Del>", {Qt::Key_Delete, Qt::NoModifier}},
            {"<Left>", {Qt::Key_Left, Qt::NoModifier}},
            {"<ShiftLeft>", {Qt::Key_Left, Qt::ShiftModifier}},
            {"<End>", {Qt::Key_End, Qt::NoModifier}},
            {"<CtrlV>", {Qt::Key_V, Qt::ControlModifier}},
            {"<ShiftIns>", {Qt::Key_Insert, Qt::ShiftModifier}},
            {"<CtrlX>", {Qt::Key_X, Qt::ControlModifier}},
            {"<CtrlZ>", {Qt::Key_Z, Qt::ControlModifier}},
            {"<CtrlC>", {Qt::Key_C, Qt::ControlModifier}},
            {"<CtrlA>", {Qt::Key_A, Qt::ControlModifier}},
        };
        // Any other string is sent as the event's text with no key code.
        const auto found = named.find(key);
        if (found != named.end())
            QTest::keyClick(target, found->first, found->second);
        else // not ASCII-only: keyClicks would refuse "à"
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, key, Qt::NoModifier);
    }

private slots:
    void initTestCase()
    {
        // Installed before the window is built; the context-menu test looks up the Paste action by
        // its translated text.
        AppSetup::InstallItalianTranslations(*qApp);
        m_w = std::make_unique<WindowUnderTest>();
        m_w->logIn(); // the identifier fields are in view from then on
        m_window = m_w->window.get();
        // txtMatri2 is the number field and txtMatri1 the country code, as the tests use them.
        m_number = m_window->findChild<QLineEdit*>(QStringLiteral("txtMatri2"));
        m_country = m_window->findChild<QLineEdit*>(QStringLiteral("txtMatri1"));
        QVERIFY(m_number && m_country);
    }

    void cleanupTestCase()
    {
        m_w.reset();
        // The default locale is put back to C once the window is gone.
        QLocale::setDefault(QLocale::c());
    }

    // Each row sets up the text and a caret or selection, presses one key under the row's locale,
    // and expects the text and the caret after it.
    void numberField_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("selectionStart"); // -1: nothing selected
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expectedText");
        QTest::addColumn<int>("expectedCaret");

        // Digits go in at the caret and the caret jumps to the end.
        QTest::newRow("first digit") << "it"
                                     << "" << 0 << -1 << 0 << "1"
                                     << "1" << 1;
        QTest::newRow("digit at the end") << "it"
                                          << "12" << 2 << -1 << 0 << "3"
                                          << "123" << 3;
        // The caret goes to the end, 4, not to just after the new digit.
        QTest::newRow("digit in the middle") << "it"
                                             << "123" << 1 << -1 << 0 << "4"
                                             << "1423" << 4;
        // The selection "34" gives way to 9: "12" + "9" + "5", with the caret at the end.
        QTest::newRow("digit replaces selection") << "it"
                                                  << "12345" << 0 << 2 << 2 << "9"
                                                  << "1295" << 4;
        // Twelve digits fill the field, so the digit is dropped, but the caret still jumps to 12.
        QTest::newRow("thirteenth digit") << "it"
                                          << "123456789012" << 3 << -1 << 0 << "5"
                                          << "123456789012" << 12;
        // With one digit selected, the new one replaces it and the length stays twelve.
        QTest::newRow("full field, selection replaced") << "it"
                                                        << "123456789012" << 0 << 0 << 1 << "9"
                                                        << "923456789012" << 12;

        // The separator of the locale, whichever of "." and "," is typed.
        QTest::newRow("point under 1,1") << "it"
                                         << "5" << 1 << -1 << 0 << "."
                                         << "5," << 2;
        QTest::newRow("comma under 1,1") << "it"
                                         << "5" << 1 << -1 << 0 << ","
                                         << "5," << 2;
        QTest::newRow("comma under 1.1") << "en"
                                         << "5" << 1 << -1 << 0 << ","
                                         << "5." << 2;
        QTest::newRow("digit after separator") << "it"
                                               << "5," << 2 << -1 << 0 << "2"
                                               << "5,2" << 3;
        // A second separator is dropped whether "," or "." is typed.
        QTest::newRow("second separator") << "it"
                                          << "5,2" << 3 << -1 << 0 << ","
                                          << "5,2" << 3;
        QTest::newRow("second separator, point") << "en"
                                                 << "5.2" << 3 << -1 << 0 << "."
                                                 << "5.2" << 3;
        QTest::newRow("two decimals") << "it"
                                      << "5,2" << 3 << -1 << 0 << "5"
                                      << "5,25" << 4;
        QTest::newRow("third decimal") << "it"
                                       << "5,25" << 4 << -1 << 0 << "1"
                                       << "5,25" << 4;
        // With two decimals present, no digit goes in anywhere, not even before the separator.
        QTest::newRow("digit before full decimals") << "it"
                                                    << "5,25" << 0 << -1 << 0 << "9"
                                                    << "5,25" << 0;
        // A separator typed over the whole selected text leaves just the separator.
        QTest::newRow("separator over selected separator") << "it"
                                                           << "1,5" << 3 << 0 << 3 << ","
                                                           << "," << 1;

        // Everything else is discarded.
        QTest::newRow("letter") << "it"
                                << "12" << 1 << -1 << 0 << "a"
                                << "12" << 1;
        QTest::newRow("capital") << "it"
                                 << "12" << 2 << -1 << 0 << "E"
                                 << "12" << 2;
        QTest::newRow("minus at start") << "it"
                                        << "12" << 0 << -1 << 0 << "-"
                                        << "12" << 0;
        QTest::newRow("blank") << "it"
                               << "12" << 2 << -1 << 0 << " "
                               << "12" << 2;
        QTest::newRow("accented letter") << "it"
                                         << "12" << 2 << -1 << 0 << "\u00e0"
                                         << "12" << 2;
        QTest::newRow("enter") << "it"
                               << "12" << 2 << -1 << 0 << "<Enter>"
                               << "12" << 2;
        QTest::newRow("paste shortcut") << "it"
                                        << "12" << 2 << -1 << 0 << "<CtrlV>"
                                        << "12" << 2;
        QTest::newRow("paste, other shortcut") << "it"
                                               << "12" << 2 << -1 << 0 << "<ShiftIns>"
                                               << "12" << 2;
        // Cut leaves the text unchanged, with the caret at the selection's end, 2.
        QTest::newRow("cut shortcut") << "it"
                                      << "123" << 0 << 0 << 2 << "<CtrlX>"
                                      << "123" << 2;
        QTest::newRow("undo shortcut") << "it"
                                       << "123" << 3 << -1 << 0 << "<CtrlZ>"
                                       << "123" << 3;
        QTest::newRow("copy shortcut") << "it"
                                       << "123" << 0 << 0 << 2 << "<CtrlC>"
                                       << "123" << 2;

        // Select-all changes no text: the field selects, the caret goes to the end.
        QTest::newRow("select all") << "it"
                                    << "5,25" << 1 << -1 << 0 << "<CtrlA>"
                                    << "5,25" << 4;

        // Backspace: the selection, then the character before the caret.
        QTest::newRow("backspace at end") << "it"
                                          << "123" << 3 << -1 << 0 << "<BS>"
                                          << "12" << 2;
        QTest::newRow("backspace in the middle") << "it"
                                                 << "123" << 2 << -1 << 0 << "<BS>"
                                                 << "13" << 1;
        QTest::newRow("backspace after first") << "it"
                                               << "123" << 1 << -1 << 0 << "<BS>"
                                               << "23" << 0;
        QTest::newRow("backspace at start") << "it"
                                            << "123" << 0 << -1 << 0 << "<BS>"
                                            << "123" << 0;
        QTest::newRow("backspace empties") << "it"
                                           << "1" << 1 << -1 << 0 << "<BS>"
                                           << "" << 0;
        // The selection "34" goes first, leaving "125" with the caret at 2; then the "2" before
        // the caret goes, giving "15" with the caret at 1.
        QTest::newRow("backspace over selection") << "it"
                                                  << "12345" << 4 << 2 << 2 << "<BS>"
                                                  << "15" << 1;
        // The separator is removed like any other character, joining the digits.
        QTest::newRow("backspace over separator") << "it"
                                                  << "5,2" << 2 << -1 << 0 << "<BS>"
                                                  << "52" << 1;

        // Keys that only move the caret or take text away work as usual.
        QTest::newRow("left") << "it"
                              << "123" << 2 << -1 << 0 << "<Left>"
                              << "123" << 1;
        QTest::newRow("end") << "it"
                             << "123" << 0 << -1 << 0 << "<End>"
                             << "123" << 3;
        QTest::newRow("delete") << "it"
                                << "123" << 1 << -1 << 0 << "<Del>"
                                << "13" << 1;
        QTest::newRow("shift left") << "it"
                                    << "123" << 3 << -1 << 0 << "<ShiftLeft>"
                                    << "123" << 2;
    }

    void numberField()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QFETCH(QString, key);
        QFETCH(QString, expectedText);
        QFETCH(int, expectedCaret);

        // The row's locale becomes the default before the key, so the separator the field writes
        // follows it.
        QLocale::setDefault(QLocale(locale));
        // "99" on the clipboard would show up in the text if a paste shortcut got through.
        QGuiApplication::clipboard()->setText(QStringLiteral("99"));
        m_number->setText(text);
        // setSelection leaves the caret at the selection's end, which is the caret the cut and
        // copy rows expect.
        if (selectionStart >= 0)
            m_number->setSelection(selectionStart, selectionLength);
        else
            m_number->setCursorPosition(caret);
        m_number->setFocus();

        press(m_number, key);
        QCOMPARE(m_number->text(), expectedText);
        QCOMPARE(m_number->cursorPosition(), expectedCaret);
    }

    // What select-all is for: the next digit replaces the whole number.
    void selectAllThenType()
    {
        QLocale::setDefault(QLocale(QStringLiteral("it")));
        m_number->setText(QStringLiteral("123456"));
        m_number->setCursorPosition(2);
        m_number->setFocus();
        QTest::keyClick(m_number, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m_number->selectedText(), QStringLiteral("123456"));
        QTest::keyClicks(m_number, QStringLiteral("7"));
        QCOMPARE(m_number->text(), QStringLiteral("7"));
    }

    void typingSequence()
    {
        QLocale::setDefault(QLocale(QStringLiteral("it")));
        m_number->clear();
        // 1 goes in, a is dropped, 2 goes in, "." becomes ",", 3 goes in, the second "," is
        // dropped, and 4 goes in. Then 5 would be a third decimal and is dropped, "-" is dropped
        // and 6 is dropped, leaving "12,34".
        QTest::keyClicks(m_number, QStringLiteral("1a2.3,45-6"));
        QCOMPARE(m_number->text(), QStringLiteral("12,34"));
    }

    // Text pasted with the mouse goes through the same filter as typed text.
    // The text goes on the clipboard through QClipboard, in the mode the
    // gesture reads: the context menu's "Incolla" pastes the clipboard, a
    // middle click the selection. Where the platform has no selection
    // (offscreen, Windows) the clipboard holds the text instead and a middle
    // click must paste nothing; under X the selection's text comes in
    // filtered. Both gestures reach the field through the window, as the
    // window system delivers them.
    void mousePasteIsFiltered_data()
    {
        QTest::addColumn<QString>("gesture"); // "menu" or "middle"
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("expected");

        // The letters and the blank are dropped, "." becomes ",", and 5 and 7 are the two
        // decimals.
        QTest::newRow("context menu") << "menu"
                                      << "IT 12.5x7"
                                      << "12,57";
        QTest::newRow("middle click") << "middle"
                                      << "4x4"
                                      << "44";
    }

    void mousePasteIsFiltered()
    {
        QFETCH(QString, gesture);
        QFETCH(QString, pasted);
        QFETCH(QString, expected);

        QLocale::setDefault(QLocale(QStringLiteral("it")));
        QClipboard* clipboard = QGuiApplication::clipboard();
        const bool middle = gesture == QLatin1String("middle");
        // The selection is used only for a middle click, and only where the platform has one.
        const bool selection = middle && clipboard->supportsSelection();
        const QClipboard::Mode mode = selection ? QClipboard::Selection : QClipboard::Clipboard;
        clipboard->setText(pasted, mode);
        // The text must be readable in that mode before the click, or the test would check
        // nothing.
        QCOMPARE(clipboard->text(mode), pasted);
        if (middle && !selection)
            expected.clear();
        m_number->clear();
        m_number->setFocus();

        bool pastedFromMenu = false;
        // The driver handles each modal widget or menu that comes up. A menu gets a left click on
        // its Paste action, found by the translated text as a prefix since the action's text may
        // go on after it. Any other widget, or a menu without Paste, is closed.
        ModalDriver driver({[&pastedFromMenu](QWidget* widget) {
                               auto* menu = qobject_cast<QMenu*>(widget);
                               if (!menu) {
                                   widget->close();
                                   return;
                               }
                               const QString paste =
                                   QCoreApplication::translate("QLineEdit", "&Paste");
                               for (QAction* action : menu->actions()) {
                                   if (action->text().startsWith(paste)) {
                                       QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                                                         menu->actionGeometry(action).center());
                                       pastedFromMenu = true;
                                       return;
                                   }
                               }
                               menu->close();
                           }},
                           ModalDriver::Watch::ModalWidgetsAndMenus);
        // The click goes to the window's handle, so the field's centre is first mapped into window
        // coordinates.
        const QPoint inField = m_number->mapTo(m_window, m_number->rect().center());
        QTest::mouseClick(m_window->windowHandle(), middle ? Qt::MiddleButton : Qt::RightButton,
                          Qt::NoModifier, inField);
        // Paste from the menu may come after the click, so the flag is polled until it is set.
        if (!middle)
            QTRY_VERIFY(pastedFromMenu);
        QVERIFY(!driver.timedOut());
        // A right click brings up just the menu; a middle click brings up nothing.
        QCOMPARE(driver.handled(), middle ? 0 : 1);
        QCOMPARE(driver.unexpected.size(), 0);
        QCOMPARE(m_number->text(), expected);
    }

    // The country code takes any character up to two; text put there by
    // navigation is not cut.
    void countryField()
    {
        m_country->clear();
        // Both letter cases are kept; a third character is dropped, even "à", until a backspace
        // makes room for it.
        QTest::keyClicks(m_country, QStringLiteral("dE"));
        QCOMPARE(m_country->text(), QStringLiteral("dE"));
        QTest::keyClicks(m_country, QStringLiteral("x"));
        QCOMPARE(m_country->text(), QStringLiteral("dE"));
        QTest::sendKeyEvent(QTest::Click, m_country, Qt::Key_unknown, QStringLiteral("\u00e0"),
                            Qt::NoModifier);
        QCOMPARE(m_country->text(), QStringLiteral("dE"));
        QTest::keyClick(m_country, Qt::Key_Backspace);
        QTest::sendKeyEvent(QTest::Click, m_country, Qt::Key_unknown, QStringLiteral("\u00e0"),
                            Qt::NoModifier);
        QCOMPARE(m_country->text(), QStringLiteral("d\u00e0"));

        // Choosing an ancestor whose code is longer than two characters.
        TextGrid& fg = m_window->fg();
        // Row 1 gets a three-character code and a number; choosing the number cell carries the
        // code over into the field.
        fg.setRowCount(2);
        fg.setText(1, 2, QStringLiteral("ITA"));
        fg.setText(1, 3, QStringLiteral("000000000001"));
        fg.chooseCell(1, 3);
        QCOMPARE(m_country->text(), QStringLiteral("ITA"));
        QTest::keyClicks(m_country, QStringLiteral("B"));
        QCOMPARE(m_country->text(), QStringLiteral("ITA"));
        // Backspace still works on text longer than two characters; "TA" is then full, so "B" is
        // still refused.
        m_country->setCursorPosition(1);
        QTest::keyClick(m_country, Qt::Key_Backspace);
        QCOMPARE(m_country->text(), QStringLiteral("TA"));
        QCOMPARE(m_country->cursorPosition(), 0);
        QTest::keyClicks(m_country, QStringLiteral("B"));
        QCOMPARE(m_country->text(), QStringLiteral("TA"));
        // maxLength is 2 even though the field held three characters above.
        QCOMPARE(m_country->maxLength(), 2);
    }
};

// QTEST_MAIN rather than the appless form, since the fields and window need a QApplication.
QTEST_MAIN(tst_KeyFilter)
#include "tst_KeyFilter.moc"
