#pragma once

#include <QString>

class QCoreApplication;

namespace AppSetup {

// Loads Qt's own Italian texts (the buttons of message boxes and the file
// dialog) from Qt's translations folder. False when they are not installed.
bool InstallItalianTranslations(QCoreApplication& app);

// The window asks for Verdana and Tahoma. Where they are missing, Verdana
// resolves to DejaVu Sans (close metrics) and Tahoma to Wine's free
// look-alike, or DejaVu Sans Condensed without it. Safe to call again.
void InstallFontSubstitutes();

// The face for a control whose design text only just fits in the design
// face: the face itself when installed, else DejaVu Sans Condensed.
QString NarrowFace(const QString& family);

} // namespace AppSetup
