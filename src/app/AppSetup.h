#pragma once

#include <QString>

class QCoreApplication;

namespace AppSetup {

// Loads Qt's own Italian texts (the buttons of message boxes and the file
// dialog) from Qt's translations folder. False when they are not installed.
bool InstallItalianTranslations(QCoreApplication& app);

// The window asks for Verdana. Where it is missing it resolves to DejaVu
// Sans (close metrics). Safe to call again.
void InstallFontSubstitutes();

// The owned-subjects grid asks for Tahoma. Where it is missing it resolves
// to Wine's free look-alike, or DejaVu Sans Condensed without it. Called
// when the grid first gets animals to show: registering font files costs
// memory that a member without animals need not pay. Safe to call again.
void InstallOwnedGridFaces();

// The face for a control whose design text only just fits in the design
// face: the face itself when installed, else DejaVu Sans Condensed.
QString NarrowFace(const QString& family);

} // namespace AppSetup
