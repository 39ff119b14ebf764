#include "LibraryUi.h"

#include "Library.h"

#include <QApplication>
#include <QMessageBox>

namespace Library {

void ShowWarning(const QString& message)
{
    QMessageBox box(QMessageBox::Warning, AppTitle(), message, QMessageBox::Ok,
                    QApplication::activeWindow());
    // The text comes from the server or from a file name: it is shown as it
    // stands, never interpreted as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void ShowSaveFailure(const QString& fileName, const QString& reason)
{
    ShowWarning(SaveFailureText(fileName, reason));
}

} // namespace Library
