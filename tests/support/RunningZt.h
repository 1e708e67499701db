#pragma once
// zt as the X11 tests run it: started in a folder on a test's display, found by its window,
// looked at through screenshots, stopped.

#include "tests/support/X11Session.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

namespace testing_support {

class RunningZt
{
public:
    struct Start
    {
        QStringList arguments; // as on the command line, e.g. the theme file
        QStringList extraEnv;  // added to the session's environment
        QString program = QStringLiteral(ZT_BIN_DIR "/zt");
    };

    // Starts zt in `dir`; does not wait for its window (see `waitForWindow`).
    RunningZt(const X11Session& x, const QString& dir, const Start& start);
    RunningZt(const X11Session& x, const QString& dir, const QStringList& arguments = {});

    // Waits until the desktop's window shows (not one of its message boxes, which bear the same
    // caption); gives back its id, or nothing after `timeoutMs`.
    QString waitForWindow(int timeoutMs = 15000) const;
    // Waits for the window, then until the screen shows that the start-up load, which runs right
    // after the first show, has run: `started` looks at a screenshot for it (the menu bar for a
    // start without a theme, the wallpaper without the menu bar for one with a theme).
    bool waitUntilStarted(const std::function<bool(const QImage&)>& started, int timeoutMs = 15000) const;
    // The menu bar is on the screen: its row at the top differs from the desktop below it.
    // Assumes no wallpaper reaches the screen's left edge.
    static bool menuBarShown(const QImage& screen);
    // F3 until the desktop takes keys (pressed again while on, it only brings the dialog
    // forward); gives back the director dialog's window, or nothing after `attempts`.
    QString enterDirectorMode(int attempts = 20) const;
    QImage screenshot() const { return x_.screenshot(); }

    Process& process() { return process_; }
    pid_t pid() const { return process_.pid(); }
    bool running() { return process_.running(); }
    // Ends zt at once and waits until its windows are gone.
    bool stop(int timeoutMs = 20000);

private:
    const X11Session& x_;
    Process process_;
};

// Runs ztexit on the session to its end; gives back its exit code, or -1 after `timeoutMs`.
int runZtexit(const X11Session& x, int timeoutMs = 60000);

} // namespace testing_support
