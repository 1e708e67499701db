/*
 * Every event passes through notify, which runs it inside handle, so a thrown Failure or
 * std::exception becomes an error box instead of unwinding through Qt. A native event filter, made
 * on first need from Qt's X11 display, catches WM_DELETE_WINDOW messages to watched windows, or to
 * windows captioned with the title, and calls endNow. endNow exits the event loops and sets the
 * flag that ending reports. setProgramIcon only stores the stem; notify queues the icon's loading
 * at the first paint event. The constructor installs the masking style and registers this object
 * as the dialogs' host for the title and the handler wrapper.
 */
#include "platform/app/Application.h"

#include "platform/core/Failure.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/MaskStyle.h"
#include "platform/x11/X11Platform.h"

#include <QAbstractNativeEventFilter>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QWidget>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <utility>

namespace platform {

// Watches the X events for a close request (WM_DELETE_WINDOW) to the windows that end the
// program, before Qt's modality check can drop it.
class Application::CloseRequestFilter final : public QAbstractNativeEventFilter
{
public:
    // The atoms are fetched once, when the filter is made; with False, XInternAtom creates them if
    // the server lacks them.
    explicit CloseRequestFilter(Display* display)
        : protocols_(XInternAtom(display, "WM_PROTOCOLS", False)),
          deleteWindow_(XInternAtom(display, "WM_DELETE_WINDOW", False))
    {
    }

    void watch(QWidget& window) { windows_.emplace_back(&window); }
    void watchTitle(const QString& title) { title_ = title; }

    // Qt hands xcb events through here under the type name checked below; returning true swallows
    // the close request, so Qt's modality check never sees it.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit of response_type marks an event sent by another client with SendEvent, which
        // is how window managers deliver close requests; it is masked off so those match too.
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* request = static_cast<const xcb_client_message_event_t*>(message);
        // A close request is a WM_PROTOCOLS message whose first data word is WM_DELETE_WINDOW;
        // every other client message passes on to Qt.
        if (request->type != protocols_ || request->data.data32[0] != deleteWindow_ ||
            !watched(request->window))
            return false;
        // Whatever the open dialogs were asked gets "cancelled" as an answer and no new dialog
        // waits any more.
        Application::endNow();
        return true;
    }

private:
    bool watched(xcb_window_t window) const
    {
        // A QPointer turns null once its widget is destroyed, so a deleted window is skipped
        // rather than dereferenced.
        for (const QPointer<QWidget>& w : windows_)
            if (w && w->internalWinId() == window)
                return true;
        // With no title set, only the explicitly watched windows count.
        if (title_.isEmpty())
            return false;
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w->internalWinId() == window && w->windowTitle() == title_)
                return true;
        return false;
    }

    unsigned long protocols_;
    unsigned long deleteWindow_;
    std::vector<QPointer<QWidget>> windows_;
    QString title_;
};

namespace {
// Set once by endNow and never cleared.
bool endRequested = false;
} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // Entry lines that hide what is typed show '*' for each character.
    setStyle(new MaskStyle('*'));
    restoreGivenPlatform();
    setDialogHost({[this] { return title; }, &Application::handle});
}

Application::~Application()
{
    // The host's title getter captures this, so the host is cleared before the object goes away.
    setDialogHost({});
    if (closeRequests_)
        removeNativeEventFilter(closeRequests_.get());
}

Application::CloseRequestFilter* Application::closeRequests()
{
    if (!closeRequests_) {
        // Qt offers the X11 interface only on the xcb platform; elsewhere no filter is made and
        // both watch calls do nothing.
        const auto* x11 = nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->display())
            return nullptr; // no X server: no window system to ask for a close
        closeRequests_ = std::make_unique<CloseRequestFilter>(x11->display());
        installNativeEventFilter(closeRequests_.get());
    }
    return closeRequests_.get();
}

void Application::endOnCloseRequest(QWidget& window)
{
    if (CloseRequestFilter* filter = closeRequests())
        filter->watch(window);
}

// The title is copied now, so a later change to Application::title is not seen by the filter.
void Application::endOnCloseRequestToTitle()
{
    if (CloseRequestFilter* filter = closeRequests())
        filter->watchTitle(title);
}

void Application::endNow()
{
    // The flag is set before the loops are told to stop, so handlers returning from nested dialogs
    // already see ending() as true.
    endRequested = true;
    QCoreApplication::exit(0);
}

bool Application::ending()
{
    return endRequested;
}

void Application::setProgramIcon(const QString& stem)
{
    pendingIcon_ = stem;
}

void Application::applyProgramIcon(const QString& stem)
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral("%1-%2.png").arg(stem).arg(size), QSize(size, size));
    setWindowIcon(icon);
}

Application* Application::instance()
{
    return qobject_cast<Application*>(QCoreApplication::instance());
}

// Every event of every object passes here. std::exchange empties pendingIcon_ as the call is
// queued, so only the first paint schedules the icon.
bool Application::notify(QObject* receiver, QEvent* event)
{
    // Queued, the icon follows once the first paint has been handed to the window system.
    if (!pendingIcon_.isEmpty() && event->type() == QEvent::Paint)
        QMetaObject::invokeMethod(
            this, [this, stem = std::exchange(pendingIcon_, {})] { applyProgramIcon(stem); },
            Qt::QueuedConnection);
    bool result = false;
    // A failure in any handler is shown inside handle; the event then counts as unhandled (false)
    // and the loop goes on.
    handle([&] { result = QApplication::notify(receiver, event); });
    return result;
}

void Application::handle(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const Failure& failure) {
        // A Failure's text goes out as is; showFailure adds the full stop.
        showFailure(QString::fromStdString(failure.message()));
    } catch (const std::exception& error) {
        // The what() text of other exceptions is read as local 8-bit text.
        showFailure(QString::fromLocal8Bit(error.what()));
    }
}

void Application::showFailure(const QString& message)
{
    MessageRequest request;
    request.type = DialogType::Custom;
    request.icon = MessageIcon::Stop;
    // instance() is null when the application object is not an Application; the box then has an
    // empty title.
    const Application* app = instance();
    request.title = app ? app->title : QString();
    request.text = message + QLatin1Char('.');
    request.buttons = {Button::Ok};
    // Goes through dialogs(), so an installed driver receives the box instead of Qt.
    dialogs().message(request);
}

void Application::loadGermanTranslations()
{
    // With the prefix '_', Qt looks for names such as qtbase_de_DE and then qtbase_de in its
    // translations directory. Parented to the application, a loaded translator lives as long as
    // the application; one that fails to load is deleted at once.
    auto* translator = new QTranslator(this);
    if (translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
    else
        delete translator;
}

} // namespace platform
