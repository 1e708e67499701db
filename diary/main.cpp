// quorvant: the password-guarded diary "Tellavo".

#include "diary/DiaryLog.h"
#include "diary/Forms.h"
#include "diary/TerminationSignals.h"
#include "platform/app/Application.h"
#include "platform/app/FontWarmUp.h"
#include "platform/x11/WindowFrame.h"
#include "platform/x11/X11Platform.h"

#include <QSessionManager>
#include <cstdlib>
#include <optional>

namespace {

// Qt ends the process with exit() when the connection to the display breaks; this is the
// last moment to keep what was typed.
void saveAtExit()
{
    if (diary::Form1)
        diary::Form1->saveAtExit();
}

// SIGTERM, SIGHUP. Until the log is loaded there is nothing to save, and the program ends at
// once, whatever box is open: a box at start-up runs an event loop of its own, before the
// program's loop, which a quit would not end.
void endSession()
{
    if (!diary::Form1 || !diary::Form1->logLoaded())
        std::exit(EXIT_SUCCESS);
    platform::Application::handle([] { diary::Form1->endSession(); });
}

} // namespace

int main(int argc, char** argv)
{
    platform::FontWarmUp fonts;
    platform::useX11();
    platform::Application app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvant"));
    app.title = QStringLiteral("VYX Tellavo");
    diary::useArt();
    app.setProgramIcon(QStringLiteral(":/icons/quorvant"));
    // Message boxes as the program's dialogs: no minimise or maximise that would leave the
    // diary blocked behind a box out of sight.
    platform::frameEveryDialog(platform::BorderIcons::SystemMenu);

    // From the start: a session may end while a box at start-up waits for an answer.
    diary::TerminationSignals termination(endSession);

    fonts.wait();
    // Held until the process ends, however it ends.
    std::optional<diary::LogLock> lock;
    platform::Application::handle([&] { lock.emplace(); });
    if (!lock)
        return EXIT_FAILURE;

    diary::DiaryForms forms;
    diary::TForm1* form1 = forms.form1.get();

    QObject::connect(&app, &QGuiApplication::commitDataRequest, form1,
                     [form1](QSessionManager&) { form1->commitData(); });
    std::atexit(saveAtExit);

    form1->show();
    const int result = app.exec();
    // Also when the loop ended without a close, as at the session manager's end.
    form1->saveAtExit();
    return result;
}
