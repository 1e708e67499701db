/*
 * Drives quorvant through an X11Session as a person would. start launches it with a C locale and
 * the scale factor, and attach then finds its window by caption, activates it and waits until the
 * picture is drawn; this sets window_, which every later call needs. Inputs go through
 * clickPicture, type and key, and each ends in taken, so the next input waits for the last one.
 * Checks read pixels from picture, which samples a screenshot at the scale.
 */
#include "tests/support/DiaryDriver.h"

#include <gtest/gtest.h>

// After googletest: Xlib defines None, a name googletest uses.
#include <QRegularExpression>
#include <X11/Xlib.h>

namespace testing_support {
namespace {

using namespace std::chrono_literals;

const QString kProgram = QStringLiteral(ZT_BIN_DIR "/quorvant");
const QString kCaption = QStringLiteral("Tellavo");
const QColor kTeal(0, 128, 128);
// The panel's place in the window plus the picture's in the panel.
constexpr int kPictureOffset = 9 + 2;

} // namespace

DiaryDriver::DiaryDriver(const X11Session& x, QString dir, int scale)
    : x_(x), dir_(std::move(dir)), scale_(scale)
{
}

std::unique_ptr<Process> DiaryDriver::start(const QStringList& extraEnv)
{
    QStringList env = x_.env();
    env << QStringLiteral("LC_ALL=C") << QStringLiteral("LANG=C")
        << QStringLiteral("QT_SCALE_FACTOR=%1").arg(scale_);
    // The last entry of a name counts: the test's own come last.
    env += extraEnv;
    // The process is made before attach waits and is given back even when that wait failed, so the
    // caller still owns it and can end it.
    auto process = std::make_unique<Process>(kProgram, QStringList{}, env, dir_);
    attach();
    return process;
}

void DiaryDriver::attach()
{
    window_ = x_.waitForWindow(kCaption);
    // With no window found, the activation and the wait for drawing are skipped, and waited has
    // already recorded the failure.
    if (!waited(!window_.isEmpty(), "a window captioned " + kCaption.toStdString()))
        return;
    x_.xdotool({"windowactivate", "--sync", window_});
    // Until the window is drawn, a click could reach nothing.
    waited(waitUntil([&] { return inkIn(QRect(16, 103, 56, 122), QColor(132, 132, 255)) > 1000; }, 10000),
           "the picture drawn in the window");
}

bool DiaryDriver::waited(bool done, const std::string& what) const
{
    if (!done)
        ADD_FAILURE() << "quorvant: waited in vain for " << what;
    return done;
}

void DiaryDriver::taken(const std::string& input) const
{
    waited(x_.inputTaken(window_), "the diary to take " + input);
}

QPoint DiaryDriver::pictureOrigin() const
{
    const QString out = x_.run(QStringLiteral("xwininfo"), {"-id", window_}).out;
    const auto m = QRegularExpression(
                       QStringLiteral("Absolute upper-left X: +(-?\\d+)\\s+Absolute upper-left Y: +(-?\\d+)"))
                       .match(out);
    // When xwininfo's output lacks the two lines, the client corner falls back to (0,0). At scale
    // 2 with the client at (100,50), the picture starts at (100,50) + (11,11)*2 = (122,72).
    const QPoint client = m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint();
    return client + QPoint(kPictureOffset, kPictureOffset) * scale_;
}

void DiaryDriver::clickPicture(int x, int y)
{
    // Picture coordinates are at scale 1, so at scale 2 a click at (20,60) lands 40,120 screen
    // pixels from the origin.
    const QPoint at = pictureOrigin() + QPoint(x, y) * scale_;
    x_.xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    x_.click();
    taken("a click at " + std::to_string(x) + "," + std::to_string(y));
}

void DiaryDriver::type(const QString& text)
{
    // One character for each call, each taken before the next: xdotool maps a key for a
    // character beyond the keyboard's and would map the next one onto the same key before the
    // first was taken.
    for (char32_t c : text.toUcs4()) {
        // toUcs4 keeps a character outside the Basic Multilingual Plane as one value, so it is
        // sent whole and not as two surrogate halves.
        const QString typed = QString::fromUcs4(&c, 1);
        x_.xdotool({"type", typed});
        taken("the typed \"" + typed.toStdString() + "\"");
    }
}

void DiaryDriver::addKeysFor(const QString& text) const
{
    x_.addKeysFor(text);
}

void DiaryDriver::key(const QString& name)
{
    x_.key(name);
    taken("the key " + name.toStdString());
}

bool DiaryDriver::openLog(const QString& password)
{
    x_.xdotool({"windowactivate", "--sync", window_});
    clickPicture(20, 60); // FILE
    // The prompt counts as shown once more than 20 teal pixels lie in its area; if it never shows,
    // the password is not typed.
    if (!waited(waitUntil([&] { return inkIn(QRect(97, 52, 122, 13), kTeal) > 20; }, 10000),
                "the password prompt after a click on FILE"))
        return false;
    type(password);
    key(QStringLiteral("Return"));
    // The memo's teal letters show once the password was taken; there are none before.
    return waited(waitUntil([&] { return memoInk() > 20; }, 10000), "the memo to open after the password");
}

QImage DiaryDriver::picture() const
{
    const QImage shot = x_.screenshot();
    const QPoint origin = pictureOrigin();
    // Each picture pixel is read from the screen at the origin plus its position times the scale,
    // so at scale 2 every second screen pixel is taken, and any that fall off the screen become 0.
    QImage result(375, 456, QImage::Format_RGB32);
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x) {
            const QPoint at = origin + QPoint(x, y) * scale_;
            result.setPixel(x, y, shot.rect().contains(at) ? shot.pixel(at) : 0);
        }
    return result;
}

int DiaryDriver::inkIn(QRect area, const QColor& colour) const
{
    const QImage shown = picture();
    int ink = 0;
    // Only an exact colour match counts, and QRect's right and bottom are inclusive:
    // QRect(88,151,212,100) covers x 88 to 299 and y 151 to 250.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (QColor(shown.pixel(x, y)) == colour)
                ++ink;
    return ink;
}

int DiaryDriver::memoInk() const
{
    return inkIn(QRect(88, 151, 212, 100), kTeal);
}

int DiaryDriver::statusInk() const
{
    const QImage shown = picture();
    int ink = 0;
    // A pixel counts as dark when its qGray level, a weighted mix of red, green and blue, is under
    // 60, over a band 237 pixels wide and 9 high.
    for (int y = 131; y <= 139; ++y)
        for (int x = 104; x <= 340; ++x)
            if (qGray(shown.pixel(x, y)) < 60)
                ++ink;
    return ink;
}

void DiaryDriver::askToClose() const
{
    // Opens a separate Xlib connection to the session's display; if that fails, nothing is sent
    // and close waits out its time.
    Display* x = XOpenDisplay(x_.display().toLatin1().constData());
    if (!x)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(window_.toULong());
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, event.xclient.window, False, NoEventMask, &event);
    XFlush(x);
    XCloseDisplay(x);
}

bool DiaryDriver::close(Process& process) const
{
    askToClose();
    // waitFor gives back no value when the process has not ended within ten seconds.
    return waited(process.waitFor(10s).has_value(), "the diary to end after the close button's request");
}

} // namespace testing_support
