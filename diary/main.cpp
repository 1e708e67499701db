// quorvant: the password-guarded diary "Tellavo".

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "platform/Application.h"

#include <QIcon>

int main(int argc, char** argv)
{
    platform::Application app(argc, argv);
    app.Title = QStringLiteral("VYX Tellavo");
    diary::useArt();
    app.setWindowIcon(QIcon(QStringLiteral(":/diary/icon32.png")));

    // The windows are made in this order; only the diary window is shown. The about box is made
    // when it is first shown (Unit2).
    Form1 = new TForm1;
    Form3 = new TForm3;

    Form1->show();
    const int result = app.exec();

    delete Form3;
    delete InfoBox;
    delete Form1;
    return result;
}
