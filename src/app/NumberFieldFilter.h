#pragma once

#include <QObject>

class QContextMenuEvent;
class QKeyEvent;
class QLineEdit;

// The key filter of the identifier number field: every typed character goes
// through Library::FilterKeyPress (digits and one decimal separator of the
// user's locale) and never reaches the field by itself.
//
// Editing keys that only move the caret or remove text (arrows, Home, End,
// Tab, Delete, with or without Shift) and select-all work as usual; Enter
// ends the entry as in any field (returnPressed) without reaching the text. The
// clipboard and undo shortcuts are discarded like any other control
// character. Text pasted with the mouse (the context menu's Paste, a middle
// click) is typed into the filter one character at a time; dropping text is
// refused.
class NumberFieldFilter final : public QObject
{
    Q_OBJECT
public:
    // Installs itself on the field and lives as long as it.
    explicit NumberFieldFilter(QLineEdit* field);

    // One character code as a key press delivers it; 8 is backspace.
    void type(char16_t key);
    void typeText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyPress(const QKeyEvent& event);
    void contextMenu(const QContextMenuEvent& event);

    QLineEdit* m_field;
};
