#pragma once
// End-to-end tests run the real programs on an X server of their own: Xvfb on a free display
// number, optionally with a window manager, and drive them with xdotool as a person would.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <sys/types.h>

namespace testing_support {

// A child process with its own environment; killed when the object goes. What it writes to
// stdout and stderr is kept and shown when the test fails.
class Process
{
public:
    Process(const QString& program, const QStringList& args, const QStringList& extraEnv = {},
            const QString& workingDir = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // The exit code once it ended within `timeout`, else nothing.
    std::optional<int> waitFor(std::chrono::milliseconds timeout);
    void kill();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

struct CommandResult
{
    int exitCode = -1;
    QString out;
};

class X11Session
{
public:
    explicit X11Session(int width = 1024, int height = 768, bool windowManager = false);
    ~X11Session();

    QString display() const { return display_; }
    // The environment entries a program needs to use this display and the session's bus.
    QStringList env() const;

    // Runs a command (xdotool, xclip...) on this display and gives back its output.
    CommandResult run(const QString& program, const QStringList& args, int timeoutMs = 10000) const;
    CommandResult xdotool(const QStringList& args) const { return run(QStringLiteral("xdotool"), args); }
    // One property of a window as xprop prints it, whole (xprop cuts long values short by default).
    QString windowProperty(const QString& window, const char* name) const;

    // A person's input through xdotool. `keys` as xdotool names them, one after the other when
    // there are several ("ctrl+l", "Down Return").
    void key(const QString& keys) const;
    // Types `text` with a pause between the keys, as a person types.
    void type(const QString& text) const;
    void moveTo(QPoint p) const;
    void click(int button = 1) const;
    void clickAt(QPoint p, int button = 1) const;
    // A click at a point given in `window`'s client coordinates.
    void clickIn(const QString& window, QPoint p) const;
    void mouseDown() const;
    void mouseUp() const;
    // Presses the left button at `from`, moves through the middle to `to` and lets go.
    void drag(QPoint from, QPoint to) const;
    // Gives the characters of `text` that no key types a key of their own before a program
    // starts: xdotool maps such a key only while it types, and a program that reads the map a
    // moment later takes another character or none.
    void addKeysFor(const QString& text) const;

    // Ids of the windows whose name is exactly `name` (visible or not).
    QStringList windowsNamed(const QString& name, bool onlyVisible = false) const;
    // Waits until a window named exactly `name` exists; gives back its id.
    QString waitForWindow(const QString& name, int timeoutMs = 15000, bool onlyVisible = true) const;
    // Waits until no program holds the mouse: a popup (a file name completion, a menu) still
    // on the screen takes the next click for itself, so a person waits for it to go too.
    bool waitUntilMouseFree(int timeoutMs = 15000) const;

    // Waits until the program that owns `window` has read all input sent before: it answers a
    // ping (_NET_WM_PING) only after the events queued ahead of it. False when no answer comes.
    bool inputTaken(const QString& window, int timeoutMs = 10000) const;

    // The window manager's close button on `window`: the request goes to the window manager
    // (_NET_CLOSE_WINDOW), which asks the window to close.
    void pressCloseButton(const QString& window) const;

    // Where `window` lies on the screen, as xdotool gives it.
    QRect geometryOf(const QString& window) const;

    QImage screenshot() const;
    // Ends the X server at once, as a crash or a lost connection would.
    void killServer();

private:
    void startSessionBus();

    QString display_;
    pid_t xvfb_ = -1;
    pid_t wm_ = -1;
    // The session's own message bus, as a desktop session has one. Without it every Qt program
    // would launch a bus of its own for the display on its way to its first window (its menu
    // bar and accessibility ask for one), waiting for that launch, and leave the bus behind.
    QString busAddress_;
    pid_t bus_ = -1;
};

// The smallest rectangle holding every pixel of `colour` on `screen` (a wallpaper of one colour).
QRect areaOfColour(const QImage& screen, QRgb colour);

// Polls `condition` until it holds or `timeoutMs` passes.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);
// Alive and not merely waiting to be reaped (a detached program's parent is whoever adopts it).
bool processAlive(pid_t pid);

} // namespace testing_support
