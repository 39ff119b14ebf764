// The floor for the client's start-up: a bare Qt window of the login
// window's size, shown and ended at its first picture, as startup_probe ends
// the client. Compare the two as whole processes, in the same run:
//
//   startup_probe            (the client: command line, window, login frame)
//   bare_window_probe        (QApplication and one empty QWidget)
#include "QuitWhenShown.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    // The client's login size: 6465 x 2115 twips, 1440 twips to the inch.
    window.resize(qRound(6465 * window.logicalDpiX() / 1440.0),
                  qRound(2115 * window.logicalDpiY() / 1440.0));
    window.show();
    new QuitWhenShown(window);
    return app.exec();
}
