// quorvant: the password-guarded diary "Tellavo".

#include "DiaryLog.h"
#include "TerminationSignals.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "platform/Application.h"
#include "platform/X11Platform.h"

#include <QSessionManager>
#include <cstdlib>
#include <optional>

namespace {

// Qt ends the process with exit() when the connection to the display breaks; this is the
// last moment to keep what was typed.
void saveAtExit()
{
    if (Form1)
        Form1->saveAtExit();
}

} // namespace

int main(int argc, char** argv)
{
    platform::useX11();
    platform::Application app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvant"));
    app.Title = QStringLiteral("VYX Tellavo");
    diary::useArt();
    app.setProgramIcon(QStringLiteral("quorvant"));

    // Held until the process ends, however it ends.
    std::optional<diary::LogLock> lock;
    platform::Application::handle([&] { lock.emplace(); });
    if (!lock)
        return EXIT_FAILURE;

    // The windows are made in this order; only the diary window is shown. The about box is made
    // when it is first shown (Unit2).
    Form1 = new TForm1;
    Form3 = new TForm3;

    diary::TerminationSignals termination(platform::Application::handler(Form1, &TForm1::endSession));
    QObject::connect(&app, &QGuiApplication::commitDataRequest, Form1,
                     [](QSessionManager&) { Form1->commitData(); });
    std::atexit(saveAtExit);

    Form1->show();
    const int result = app.exec();
    // Also when the loop ended without a close, as at the session manager's end.
    Form1->saveAtExit();

    delete Form3;
    delete InfoBox;
    delete Form1;
    Form1 = nullptr;
    return result;
}
