// ztexit: finds the running desktop by its window caption and asks it to close, or tells the
// user that none runs. It has no window of its own, takes no arguments, writes nothing and
// always ends with exit code 0.

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/WindowLookup.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

const QString DesktopCaption = QStringLiteral("Zentaro");
const QString NotFoundText = QStringLiteral("Zentaro konnte nicht gefunden werden!");
const QString NotFoundTitle = QStringLiteral("Fehler");

// The desktop ends at once on the request; a window that ignores it must not keep us here.
constexpr std::chrono::seconds CloseBound{5};

// The display went away while we were at work: nothing is left to do or show but this line.
[[noreturn]] void displayLost(const QString& displayName)
{
    std::fprintf(stderr, "ztexit: Verbindung zum X-Display \"%s\" verloren\n",
                 displayName.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(0);
}

QString boxDisplayName;

// Qt's diagnostics would reach the console of whoever started us. Its platform plugin reports
// a broken display connection this way, and then ends the program with exit code 1.
void discardQtMessages(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (message.startsWith(QLatin1String("The X11 connection broke")))
        displayLost(boxDisplayName);
}

void showNotFound()
{
    // The arguments are not ours to give to Qt: "-display" or "-platform" would change where
    // the box goes. And the box belongs on the display that was searched.
    int argc = 1;
    char name[] = "ztexit";
    char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "xcb");
    platform::Application app(argc, argv);
    platform::MessageRequest request;
    request.icon = platform::MessageIcon::Stop;
    request.title = NotFoundTitle;
    request.text = NotFoundText;
    request.buttons = {platform::Button::Ok};
    platform::dialogs().message(request);
}

} // namespace

int main()
{
    qInstallMessageHandler(discardQtMessages);
    platform::WindowLookup::onDisplayLost(displayLost);
    platform::WindowLookup windows;
    if (!windows.isOpen()) {
        // Without a display not even the error box can be shown; this line is all there is.
        const QString name = platform::WindowLookup::requestedDisplayName();
        if (name.isEmpty())
            std::fputs("ztexit: Kann kein X-Display öffnen, DISPLAY ist nicht gesetzt\n", stderr);
        else
            std::fprintf(stderr, "ztexit: Kann X-Display \"%s\" nicht öffnen\n",
                         name.toLocal8Bit().constData());
        return 0;
    }
    if (!windows.findTopLevel(DesktopCaption)) {
        boxDisplayName = windows.displayName();
        showNotFound();
        return 0;
    }
    // The first lookup only decides between the box and the request; the request goes to
    // whatever window bears the caption now. If none does any more, the desktop just ended.
    if (const auto window = windows.findTopLevel(DesktopCaption))
        windows.requestClose(*window, CloseBound);
    return 0;
}
