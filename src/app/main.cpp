#include "AppSetup.h"
#include "CommandLine.h"
#include "frmLG1.h"

#include <QApplication>

#include <cstdio>

#ifdef BRENVALE_STARTUP_PROBE
// The start-up benchmark builds this very file and ends at the first picture.
#include "QuitWhenShown.h"
#endif

int main(int argc, char* argv[])
{
    // Read before QApplication exists: --help and --version need no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = CommandLine::parse(arguments);
    if (!commandLine.opensWindow) {
        std::fputs(commandLine.standardOutput.toLocal8Bit().constData(), stdout);
        std::fputs(commandLine.standardError.toLocal8Bit().constData(), stderr);
        return commandLine.exitStatus;
    }

    QApplication app(argc, argv);
    // Lets the desktop match the window with the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("it.brenvale.LibroGenealogico"));
    AppSetup::InstallItalianTranslations(app);
    frmLG1 window(commandLine.endpoint);
    window.show();
#ifdef BRENVALE_STARTUP_PROBE
    new QuitWhenShown(window);
#endif
    return app.exec();
}
