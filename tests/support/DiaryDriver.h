#pragma once
// Drives quorvant on a test's X server as a person does: clicks on the picture's zones, keys
// typed one at a time, the close button's request, and looks at the window's pixels. Each wait
// of the driver that runs out fails the test, saying what it waited for.

#include "tests/support/X11Session.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

namespace testing_support {

class DiaryDriver
{
public:
    // `scale` is the QT_SCALE_FACTOR the diary runs with.
    DiaryDriver(const X11Session& x, QString dir, int scale = 1);

    // Starts quorvant in the folder with the C locale (plus `extraEnv`) and waits for its
    // window; with a window manager the window is activated as a click would.
    std::unique_ptr<Process> start(const QStringList& extraEnv = {});
    // Takes the window that is already there (after a start that showed a box first).
    void attach();
    QString window() const { return window_; }

    // Each of these returns once the diary has taken the input (what it draws may follow).
    void clickPicture(int x, int y);
    // One key at a time, as a person types.
    void type(const QString& text);
    // Gives the keyboard a key for each character of `text`, as a keyboard layout with those
    // letters would. Called before the start: xdotool would otherwise map a key for a moment
    // only, and a busy program may read the key after the mapping is gone.
    void addKeysFor(const QString& text) const;
    void key(const QString& name);
    // FILE, the password, Enter; waits until the memo shows.
    bool openLog(const QString& password);

    // Pixels of `colour` in a rectangle given in picture coordinates.
    int inkIn(QRect area, const QColor& colour) const;
    int memoInk() const;
    // Dark pixels on the upper gold bar: the status line's letters.
    int statusInk() const;
    // The picture as the screen shows it, one pixel for each picture pixel at scale 1.
    QImage picture() const;

    // The close button's request as the window manager delivers it (WM_DELETE_WINDOW).
    void askToClose() const;
    // Asks to close and waits for the process to end.
    bool close(Process& process) const;

private:
    QPoint pictureOrigin() const;
    // A wait that ran out fails the test, saying what it waited for; gives back `done`.
    bool waited(bool done, const std::string& what) const;
    // Waits until the diary has taken the input sent before.
    void taken(const std::string& input) const;

    const X11Session& x_;
    QString dir_;
    int scale_;
    QString window_;
};

} // namespace testing_support
