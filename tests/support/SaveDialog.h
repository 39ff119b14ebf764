#pragma once

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The program's own (not the desktop's) save dialog, answered as a member
// answers it: the name typed into its name box, then a click on its button.
struct SaveDialogAnswer
{
    bool nameFocused = false; // the name box had the keyboard when typed into
    bool accepted = false;    // the dialog took the name and closed
};

// Types path into the dialog's name box and clicks "Salva" (or "Annulla"
// when path is empty). A name the dialog refuses leaves it open: it is then
// cancelled, so that the call that opened it returns.
inline SaveDialogAnswer AnswerSaveDialog(QFileDialog* dialog, const QString& path)
{
    SaveDialogAnswer answer;
    auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!nameEdit || !buttons) {
        dialog->reject();
        return answer;
    }
    if (path.isEmpty()) {
        QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        return answer;
    }
    // The dialog follows what is typed only while the name box has the
    // keyboard focus, as it has for a user.
    dialog->activateWindow();
    nameEdit->setFocus();
    answer.nameFocused = QTest::qWaitFor([&] { return nameEdit->hasFocus(); });
    nameEdit->selectAll();
    QTest::keyClick(nameEdit, Qt::Key_Delete);
    QTest::keyClicks(nameEdit, path);
    // The name completer's list eats the next click outside it, as it
    // would a user's.
    if (QWidget* popup = QApplication::activePopupWidget())
        QTest::keyClick(popup, Qt::Key_Escape);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
    answer.accepted = !dialog->isVisible();
    if (!answer.accepted)
        dialog->reject();
    return answer;
}
