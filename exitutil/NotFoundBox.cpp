// The module ztexit loads to show its error box: the box through the programs' own dialogs.

#include "NotFoundBox.h"

#include "platform/app/Application.h"
#include "platform/dialogs/Dialogs.h"

#include <type_traits>

namespace {

const QString kNotFoundTitle = QStringLiteral("Fehler");

void (*connectionLost)() = nullptr;

// Qt's diagnostics would reach the console of whoever started ztexit. Its platform plugin
// reports a broken display connection this way, and then ends the program with exit code 1.
void discardQtMessages(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (message.startsWith(QLatin1String("The X11 connection broke")))
        connectionLost();
}

} // namespace

extern "C" __attribute__((visibility("default"))) void ztexit_show_not_found(void (*displayLost)())
{
    static_assert(std::is_same_v<decltype(&ztexit_show_not_found), ztexit::ShowNotFound>);
    connectionLost = displayLost;
    qInstallMessageHandler(discardQtMessages);
    // The arguments are not ours to give to Qt: "-display" or "-platform" would change where
    // the box goes. And the box belongs on the display that was searched.
    int argc = 1;
    char name[] = "ztexit";
    char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "xcb");
    platform::Application app(argc, argv);
    platform::MessageRequest request;
    request.icon = platform::MessageIcon::Stop;
    request.title = kNotFoundTitle;
    request.text = QString::fromUtf8(ztexit::kNotFoundText);
    request.buttons = {platform::Button::Ok};
    platform::dialogs().message(request);
}
