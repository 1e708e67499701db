// zt: the picture desktop.

#include "desktop/Forms.h"
#include "platform/app/Application.h"
#include "platform/app/FontWarmUp.h"
#include "platform/files/FileNames.h"
#include "platform/help/HelpEngine.h"
#include "platform/x11/X11Platform.h"
#include "resources/SharedNames.h"

int main(int argc, char** argv)
{
    platform::FontWarmUp fonts;
    platform::useX11();
    platform::Application app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("zt"));
    app.title = QStringLiteral("Zentaro");
    // ztexit and a session's logout close zt through whichever of its windows bears this
    // caption: its message boxes carry it too.
    app.endOnCloseRequestToTitle();
    app.helpFile = QStringLiteral("ZT.HLP");
    platform::setHelpNames(programs::helpNames());
    app.loadGermanTranslations();
    app.setProgramIcon(QStringLiteral(":/icons/zt"));

    // The theme file's name keeps its bytes, whatever the locale: Qt's own list would turn
    // bytes that are no UTF-8 into replacement characters. Qt's options are gone from argv.
    fonts.wait();
    desktop::DesktopForms forms(platform::commandLineArguments(argc, argv));
    forms.form1->show();
    return app.exec();
}
