/*
 * Unit tests for the helpers in Library: the title, the two date reformatters, the generation of a
 * pedigree position, the key filter for text fields and the locale's decimal separator. Each test
 * slot has a _data slot that fills a row table, and QTest runs the slot once per row, fetching the
 * columns by name. The key-filter tests fill a TextFieldState by hand and pass it to
 * FilterKeyPress one key at a time. They then read text, caret and selection back from the same
 * object, so the filter is expected to change the state in place.
 */
#include "Library.h"

#include <QLocale>
#include <QTest>

using Library::TextFieldState;

class TestLibrary final : public QObject
{
    Q_OBJECT

private slots:
    void appTitle();
    void formatDates_data();
    void formatDates();
    void generationOf_data();
    void generationOf();
    void filterKeyPress_data();
    void filterKeyPress();
    void typingSequences_data();
    void typingSequences();
    void localeDecimalSeparator_data();
    void localeDecimalSeparator();
};

void TestLibrary::appTitle()
{
    QCOMPARE(Library::AppTitle(), QStringLiteral("Brenvale "));
}

void TestLibrary::formatDates_data()
{
    // Only texts whose result the conversion rules fix: the two forms the
    // server sends, the empty text, a longer text (the day is the last two
    // characters of the whole text), a one-character text (a piece that
    // starts past the end is empty, a text shorter than a piece is the whole
    // piece) and a text of the right shape that is not digits (nothing is
    // checked). What other malformed texts give (a date of one form handed to
    // the other routine, texts of three or five characters) only follows
    // from where the pieces happen to be cut, so it is left open here.
    QTest::addColumn<QString>("routine"); // "ymd": FormatDateYmd, "iso": FormatDateIso
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("shown");

    for (const char* routine : {"ymd", "iso"}) {
        // Both a null and an empty text must give the empty text, not the dashes that empty pieces
        // leave in the one-character row.
        QTest::addRow("%s, null", routine) << routine << QString() << "";
        QTest::addRow("%s, empty", routine) << routine << ""
                                            << "";
        // For "7" the day is the last two characters, "7". The month piece starts past the end and
        // is empty, and the year piece is longer than the text and so is the whole "7", giving
        // 7--7.
        QTest::addRow("%s, one character", routine) << routine << "7"
                                                    << "7--7";
    }
    // Year from characters 0-3, month from 4-5, day from the last two: 19990731 gives 31-07-1999.
    QTest::newRow("ymd, compact date") << "ymd"
                                       << "19990731"
                                       << "31-07-1999";
    QTest::newRow("ymd, not digits") << "ymd"
                                     << "abcdefgh"
                                     << "gh-ef-abcd";
    QTest::newRow("iso, iso date") << "iso"
                                   << "1999-07-31"
                                   << "31-07-1999";
    // The last two characters are now the seconds, 30, so the day shown is 30 while month and year
    // still come from the front of the text.
    QTest::newRow("iso, with time, day from the end") << "iso"
                                                      << "1999-07-31 10:20:30"
                                                      << "30-07-1999";
    QTest::newRow("iso, not digits") << "iso"
                                     << "abcd-ef-gh"
                                     << "gh-ef-abcd";
}

void TestLibrary::formatDates()
{
    QFETCH(QString, routine);
    QFETCH(QString, date);
    QFETCH(QString, shown);
    QCOMPARE(routine == QLatin1String("ymd") ? Library::FormatDateYmd(date)
                                             : Library::FormatDateIso(date),
             shown);
}

void TestLibrary::generationOf_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("generation");

    // The expected generation is the number of times the position halves before reaching 1: 8
    // gives 3, 511 gives 8, 512 gives 9. Positions of 1 and below give the empty text, and
    // everything from 1024 up, 2048 and the qint16 maximum 32767 included, stays at 10.
    const QList<QPair<int, QString>> rows = {
        {-32768, ""}, {-1, ""},    {0, ""},      {1, ""},      {2, "1"},
        {3, "1"},     {4, "2"},    {7, "2"},     {8, "3"},     {511, "8"},
        {512, "9"},   {1023, "9"}, {1024, "10"}, {2048, "10"}, {32767, "10"},
    };
    for (const auto& row : rows)
        QTest::addRow("%d", row.first) << row.first << row.second;
}

void TestLibrary::generationOf()
{
    QFETCH(int, position);
    QFETCH(QString, generation);
    // The column is int but the function takes qint16; every row lies within -32768..32767, so the
    // cast keeps each value.
    QCOMPARE(Library::GenerationOf(qint16(position)), generation);
}

void TestLibrary::filterKeyPress_data()
{
    // One key on a number field in numeric mode, no minus sign, unless the
    // row says otherwise. Selection is (start, length).
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    // The key is a UTF-16 code held as an int, so the control codes 8 (backspace), 13 and 22 go in
    // as plain numbers.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("minus");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<int>("expectedCaret");

    // clang-format off
    QTest::newRow("digit at end")                 << "12" << 2 << 0 << 0 << int('3') << "," << false << 12 << "123" << 3;
    QTest::newRow("digit in middle, caret to end") << "123" << 1 << 0 << 0 << int('4') << "," << false << 12 << "1423" << 4;
    // Selection (2, 2) covers 34 in 12345; the 9 replaces it, giving 1295, and the caret ends at
    // the text's end, 4, not right after the 9.
    QTest::newRow("digit replaces selection")     << "12345" << 4 << 2 << 2 << int('9') << "," << false << 12 << "1295" << 4;
    QTest::newRow("dot becomes comma")            << "5" << 1 << 0 << 0 << int('.') << "," << false << 12 << "5," << 2;
    QTest::newRow("comma becomes dot")            << "5" << 1 << 0 << 0 << int(',') << "." << false << 12 << "5." << 2;
    QTest::newRow("second separator refused")     << "5,2" << 3 << 0 << 0 << int(',') << "," << false << 12 << "5,2" << 3;
    // Typing a separator over the selected one is refused: the text stays 5,2, but the caret still
    // moves to the end and the selection is dropped.
    QTest::newRow("separator replacing selected one") << "5,2" << 2 << 1 << 1 << int('.') << "," << false << 12 << "5,2" << 3;
    QTest::newRow("second decimal taken")         << "5,2" << 3 << 0 << 0 << int('5') << "," << false << 12 << "5,25" << 4;
    QTest::newRow("third decimal refused")        << "5,25" << 4 << 0 << 0 << int('1') << "," << false << 12 << "5,25" << 4;
    // A refused key need not move the caret: here it stays at 0, while the full-field rows send it
    // to the end.
    QTest::newRow("digit before separator refused") << "5,25" << 0 << 0 << 0 << int('1') << "," << false << 12 << "5,25" << 0;
    QTest::newRow("letter refused")               << "12" << 2 << 0 << 0 << int('a') << "," << false << 12 << "12" << 2;
    QTest::newRow("blank refused")                << "12" << 1 << 0 << 0 << int(' ') << "," << false << 12 << "12" << 1;
    QTest::newRow("enter refused")                << "12" << 2 << 0 << 0 << 13 << "," << false << 12 << "12" << 2;
    QTest::newRow("paste shortcut refused")       << "12" << 2 << 0 << 0 << 22 << "," << false << 12 << "12" << 2;
    QTest::newRow("minus refused without sign")   << "" << 0 << 0 << 0 << int('-') << "," << false << 12 << "" << 0;
    QTest::newRow("minus at start when allowed")  << "12" << 0 << 0 << 0 << int('-') << "," << true << 12 << "-12" << 3;
    QTest::newRow("minus not at start")           << "12" << 1 << 0 << 0 << int('-') << "," << true << 12 << "12" << 1;
    QTest::newRow("second minus refused")         << "-12" << 0 << 0 << 0 << int('-') << "," << true << 12 << "-12" << 0;
    QTest::newRow("full field takes nothing, caret to end") << "123456789012" << 3 << 0 << 0 << int('5') << "," << false << 12 << "123456789012" << 12;
    QTest::newRow("full field, selection replaced") << "123456789012" << 3 << 2 << 1 << int('5') << "," << false << 12 << "125456789012" << 12;
    QTest::newRow("backspace at end")             << "123" << 3 << 0 << 0 << 8 << "," << false << 12 << "12" << 2;
    QTest::newRow("backspace in middle")          << "123" << 2 << 0 << 0 << 8 << "," << false << 12 << "13" << 1;
    QTest::newRow("backspace after first")        << "123" << 1 << 0 << 0 << 8 << "," << false << 12 << "23" << 0;
    QTest::newRow("backspace at start")           << "123" << 0 << 0 << 0 << 8 << "," << false << 12 << "123" << 0;
    QTest::newRow("backspace single character")   << "1" << 1 << 0 << 0 << 8 << "," << false << 12 << "" << 0;
    QTest::newRow("backspace on empty")           << "" << 0 << 0 << 0 << 8 << "," << false << 12 << "" << 0;
    // Backspace with a selection removes it and then the character before it: 34 goes from 12345,
    // then the 2, leaving 15 with the caret at 1.
    QTest::newRow("backspace removes selection and one more") << "12345" << 4 << 2 << 2 << 8 << "," << false << 12 << "15" << 1;
    QTest::newRow("backspace on selection at start") << "12345" << 2 << 0 << 2 << 8 << "," << false << 12 << "345" << 0;
    // clang-format on
}

void TestLibrary::filterKeyPress()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(int, key);
    QFETCH(QString, separator);
    QFETCH(bool, minus);
    QFETCH(int, maxLength);
    QFETCH(QString, expectedText);
    QFETCH(int, expectedCaret);

    TextFieldState field;
    field.text = text;
    field.caret = caret;
    field.selectionStart = selStart;
    field.selectionLength = selLength;
    field.maxLength = maxLength;
    // Numeric mode is always on here and the allowed list is empty; separator.at(0) needs a
    // non-empty separator column, which each row has.
    Library::FilterKeyPress(field, char16_t(key), true, minus, QString(), separator.at(0));
    QCOMPARE(field.text, expectedText);
    QCOMPARE(field.caret, expectedCaret);
    QCOMPARE(field.selectionLength, 0);
}

void TestLibrary::typingSequences_data()
{
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<QString>("allowed");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");

    QTest::newRow("digits") << true << ""
                            << "123"
                            << "123";
    // The dot is turned into the comma separator, the 2 is taken as a decimal, and the last comma
    // is refused as a second separator.
    QTest::newRow("comma locale: 5.2 then comma") << true << ""
                                                  << "5.2,"
                                                  << "5,2";
    QTest::newRow("letters and signs dropped") << true << ""
                                               << "1a-2 B3"
                                               << "123";
    QTest::newRow("thirteen digits") << true << ""
                                     << "1234567890123"
                                     << "123456789012";
    // In list mode only characters in allowed pass, case included: x, the comma and the lower-case
    // b are dropped.
    QTest::newRow("list mode keeps allowed only") << false << "AB."
                                                  << "AxB.,b"
                                                  << "AB.";
    // List mode keeps repeated separators and does not swap dot and comma, unlike numeric mode.
    QTest::newRow("list mode no separator rule") << false << "1.,"
                                                 << "1..,,"
                                                 << "1..,,";
}

void TestLibrary::typingSequences()
{
    QFETCH(bool, numeric);
    QFETCH(QString, allowed);
    QFETCH(QString, keys);
    QFETCH(QString, expected);

    TextFieldState field;
    field.maxLength = 12;
    for (QChar key : keys) {
        Library::FilterKeyPress(field, key.unicode(), numeric, false, allowed, QLatin1Char(','));
        // Checked after every key rather than once at the end, so a caret left short of the end
        // shows up at the key that caused it.
        QCOMPARE(field.caret, int(field.text.size()));
    }
    QCOMPARE(field.text, expected);
}

void TestLibrary::localeDecimalSeparator_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("separator");

    QTest::newRow("Italian") << "it_IT"
                             << ",";
    QTest::newRow("English") << "en_US"
                             << ".";
    QTest::newRow("German") << "de_DE"
                            << ",";
}

void TestLibrary::localeDecimalSeparator()
{
    QFETCH(QString, locale);
    QFETCH(QString, separator);

    // The default locale is process-wide. It is restored before each comparison, since a failing
    // QCOMPARE returns from the slot and would otherwise leave the test locale set for later
    // tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(locale));
    const QChar found = Library::LocaleDecimalSeparator();
    QLocale::setDefault(saved);
    QCOMPARE(QString(found), separator);

    // The filter works out the separator itself when asked for the locale's.
    QLocale::setDefault(QLocale(locale));
    TextFieldState field;
    field.text = QStringLiteral("5");
    field.caret = 1;
    // The separator is worked out after the default is set again, so for it_IT a dot typed after 5
    // must come out as 5,.
    Library::FilterKeyPress(field, u'.', true, false, QString(), Library::LocaleDecimalSeparator());
    QLocale::setDefault(saved);
    QCOMPARE(field.text, QStringLiteral("5") + separator);
}

QTEST_GUILESS_MAIN(TestLibrary)
#include "tst_Library.moc"
