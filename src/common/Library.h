#pragma once

#include <QString>

class TextGrid;

// The shared routines of the client: date conversions, the generation of a
// pedigree position, the key filter of the number fields and the two grid
// presets. Nothing here needs a screen; the warning box lives in
// LibraryUi.h.
namespace Library {

// The association's name as the program's title, with its trailing blank.
QString AppTitle();

// What the member reads when a file the client writes for them (a
// spreadsheet, a PDF) could not be written: the file's name and the reason,
// one line each. No file is left behind in that case.
QString SaveFailureText(const QString& fileName, const QString& reason);

// yyyymmdd -> dd-mm-yyyy, by position only (see the .cpp for the clipping).
QString FormatDateYmd(const QString& date);
// yyyy-mm-dd -> dd-mm-yyyy, by position only.
QString FormatDateIso(const QString& date);

// Generation of a pedigree position: "" below 2, "1" for 2..3, ..., "9" for
// 512..1023 and "10" from 1024 on.
QString GenerationOf(qint16 position);

// The editable state of a text field as the key filter sees it.
struct TextFieldState
{
    QString text;
    int caret = 0;          // characters before the caret
    int selectionStart = 0; // first selected character
    int selectionLength = 0;
    int maxLength = 32767;
};

// Applies one typed character to a field. numeric: digits and one decimal
// separator (and a leading "-" when minusAllowed); otherwise only the
// characters of allowed. Key 8 is backspace. decimalSeparator is the locale's.
void FilterKeyPress(TextFieldState& field, char16_t key, bool numeric, bool minusAllowed,
                    const QString& allowed, QChar decimalSeparator);
// The separator of the user's locale: the second character of 1.1 as text.
QChar LocaleDecimalSeparator();

// Grid presets; each styles a grid once and marks it with the Tag "1".
void ApplyOwnedGridStyle(TextGrid& grid);
void ApplyPedigreeGridStyle(TextGrid& grid);

} // namespace Library
