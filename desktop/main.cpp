// zt: the picture desktop.

#include "Forms.h"
#include "platform/Application.h"

int main(int argc, char** argv)
{
    platform::Application app(argc, argv);
    app.Title = QStringLiteral("Zentaro");
    app.HelpFile = QStringLiteral("ZT.HLP");
    app.loadGermanTranslations();
    app.setProgramIcon(QStringLiteral("zt"));

    desktop::DesktopForms forms(app.arguments().mid(1));
    forms.form1->show();
    return app.exec();
}
