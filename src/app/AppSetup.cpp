/*
 * Sets up process-wide presentation before the window opens: it loads Qt's own Italian texts, and
 * it makes font families the window asks for resolve to installed faces through Qt's substitution
 * table. Where the Tahoma family is missing, it first registers Wine's Tahoma files. Both install
 * functions keep a function-local flag, so only the first call does any work. Every family check
 * goes through one case-insensitive lookup of the font database.
 */
#include "AppSetup.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace AppSetup {

namespace {

// Where Debian's fonts-wine puts its Tahoma; fontconfig does not index it.
constexpr const char* WineTahomaFiles[] = {
    "/usr/share/wine/fonts/tahoma.ttf",
    "/usr/share/wine/fonts/tahomabd.ttf",
};

bool HasFamily(const QString& family)
{
    // The check ignores case, so a family that a registered file names in other letters still
    // counts as present.
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

} // namespace

bool InstallItalianTranslations(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    // If loading fails, the translator is deleted at once rather than left as a child of app until
    // the program ends.
    if (!translator->load(QLocale(QLocale::Italian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void InstallFontSubstitutes()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;

    if (!HasFamily(QStringLiteral("Verdana")))
        QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
}

void InstallOwnedGridFaces()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;

    if (!HasFamily(QStringLiteral("Tahoma"))) {
        for (const char* file : WineTahomaFiles) {
            if (QFile::exists(QString::fromLatin1(file)))
                QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        }
        // The family is checked again after the files are added. If a file is missing or adds no
        // Tahoma family, the family is still absent, and only then is the condensed substitute
        // set.
        if (!HasFamily(QStringLiteral("Tahoma")))
            QFont::insertSubstitution(QStringLiteral("Tahoma"),
                                      QStringLiteral("DejaVu Sans Condensed"));
    }
}

QString NarrowFace(const QString& family)
{
    return HasFamily(family) ? family : QStringLiteral("DejaVu Sans Condensed");
}

} // namespace AppSetup
