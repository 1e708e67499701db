// quorvant: the password-guarded diary "Tellavo".

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "platform/Application.h"

int main(int argc, char** argv)
{
    platform::Application app(argc, argv);
    app.Title = QStringLiteral("VYX Tellavo");
    diary::useArt();
    app.setProgramIcon(QStringLiteral("quorvant"));

    // The windows are made in this order; only the diary window is shown.
    Form1 = new TForm1;
    InfoBox = new TInfoBox;
    Form3 = new TForm3;

    Form1->show();
    const int result = app.exec();

    delete Form3;
    delete InfoBox;
    delete Form1;
    return result;
}
