#include "tests/support/RunningZt.h"

namespace testing_support {

namespace {
const QString kCaption = QStringLiteral("Zentaro");
}

RunningZt::RunningZt(const X11Session& x, const QString& dir, const Start& start)
    : x_(x), process_(start.program, start.arguments, x.env() + start.extraEnv, dir)
{
}

RunningZt::RunningZt(const X11Session& x, const QString& dir, const QStringList& arguments)
    : RunningZt(x, dir, Start{arguments, {}})
{
}

QString RunningZt::waitForWindow(int timeoutMs) const
{
    // zt's message boxes bear the desktop's caption too, and a failed load at start shows one
    // right after the desktop: which of the two a search lists first depends on how the window
    // manager stacks them at that moment. The desktop is the one that is no dialog (Qt marks
    // every window as normal too, and a box as a dialog before that).
    QString desktop;
    waitUntil(
        [&] {
            for (const QString& window : x_.windowsNamed(kCaption, true)) {
                const QString type = x_.windowProperty(window, "_NET_WM_WINDOW_TYPE");
                if (type.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_NORMAL")) &&
                    !type.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG"))) {
                    desktop = window;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return desktop;
}

bool RunningZt::waitUntilStarted(const std::function<bool(const QImage&)>& started, int timeoutMs) const
{
    return !waitForWindow(timeoutMs).isEmpty() && waitUntil(
                                                      [&] {
                                                          const QImage shot = screenshot();
                                                          return !shot.isNull() && started(shot);
                                                      },
                                                      timeoutMs);
}

bool RunningZt::menuBarShown(const QImage& screen)
{
    // The top row lies inside the menu bar at any scale; 60 pixels down lies below it.
    return !screen.isNull() && screen.pixel(1, 3) != screen.pixel(1, 60);
}

QString RunningZt::enterDirectorMode(int attempts) const
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        x_.key(QStringLiteral("F3"));
        const QString director = x_.waitForWindow(QStringLiteral("Regie Dialog"), 1000);
        if (!director.isEmpty())
            return director;
    }
    return {};
}

bool RunningZt::stop(int timeoutMs)
{
    process_.kill();
    return waitUntil([&] { return x_.windowsNamed(kCaption).isEmpty(); }, timeoutMs);
}

int runZtexit(const X11Session& x, int timeoutMs)
{
    Process ztexit(QStringLiteral(ZT_BIN_DIR "/ztexit"), {}, x.env());
    return ztexit.waitFor(std::chrono::milliseconds(timeoutMs)).value_or(-1);
}

} // namespace testing_support
