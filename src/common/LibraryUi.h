#pragma once

#include <QString>

namespace Library {

// Modal warning box over the active window: the text as plain text, the
// exclamation icon, one OK button and the program's title as caption.
// Returns when the user has closed it.
void ShowWarning(const QString& message);
// The same box with SaveFailureText.
void ShowSaveFailure(const QString& fileName, const QString& reason);

} // namespace Library
