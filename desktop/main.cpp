// zt: the picture desktop.

#include "Forms.h"
#include "platform/Application.h"
#include "platform/X11Platform.h"

int main(int argc, char** argv)
{
    platform::useX11();
    platform::Application app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("zt"));
    app.Title = QStringLiteral("Zentaro");
    app.HelpFile = QStringLiteral("ZT.HLP");
    app.loadGermanTranslations();

    desktop::DesktopForms forms(app.arguments().mid(1));
    forms.form1->show();
    return app.exec();
}
