#include "AppSetup.h"
#include "frmLG1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    AppSetup::InstallItalianTranslations(app);
    frmLG1 window;
    window.show();
    return app.exec();
}
