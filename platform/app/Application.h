#pragma once
// The application object: title, help file, and the one place where failures are caught.
// Every event handler runs inside `notify`; a failure that leaves a handler ends it there and
// is shown in the error box (stop icon, one OK button, the application title as its title,
// the message followed by a full stop), and the message loop goes on.
//
// Which way in to use where: a method connected to a signal is wrapped in `handler`; a handler
// called directly (from an event method a form overrides, a lambda, `main`) runs inside
// `handle`; `notify` is the net under both and needs no call.

#include <QApplication>
#include <QString>
#include <functional>
#include <memory>

namespace platform {

class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;

    static Application* instance();

    QString title;
    QString helpFile;

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs `handler` as an event handler runs: a failure is shown and does not leave here.
    static void handle(const std::function<void()>& handler);
    // The error box of the failure handler.
    static void showFailure(const QString& message);

    // Wraps `method` of `object` as an event handler: a failure in it ends it and is shown by
    // `handle` right there, before it could unwind through Qt's own signal and event code,
    // which is not made to be unwound.
    template <class Object> static auto handler(Object* object, void (Object::*method)())
    {
        return [object, method] { handle([&] { (object->*method)(); }); };
    }

    // Loads Qt's own German texts, so that the standard dialogs and the shortcut names
    // ("Strg+N") speak German.
    void loadGermanTranslations();

    // Ends the program at once when the window system asks `window` to close, whatever modal
    // dialog is open: Qt drops a close request to a window that a modal one blocks, before
    // any close event.
    void endOnCloseRequest(QWidget& window);
    // The same for every window of the program that bears the application title as its
    // caption, its message boxes among them: whoever closes a window by that caption means
    // the program.
    void endOnCloseRequestToTitle();

    // Ends every event loop, the modal dialogs' own ones included, so the program ends once
    // the handlers running now return. From here on `ending` is true: what those handlers
    // would still start (a program, a theme) is left alone.
    static void endNow();
    static bool ending();
    // Gives every window the program's icon in all the sizes it is installed in, once the first
    // window has been painted: decoding the sizes and handing them to the window system takes
    // milliseconds that the first frame does not need. The sizes are the files
    // "<stem>-<size>.png", as ":/icons/name-16.png" for the stem ":/icons/name"; the program
    // brings them, in its own resource.
    void setProgramIcon(const QString& stem);

private:
    void applyProgramIcon(const QString& stem);
    class CloseRequestFilter;
    CloseRequestFilter* closeRequests();

    std::unique_ptr<CloseRequestFilter> closeRequests_;
    QString pendingIcon_;
};

} // namespace platform
