// zt in the states next to its everyday journeys, run for real on an X server of its own and
// worked with xdotool: its own message boxes, its own minimise, the moment it ends, a program
// it starts, the name box and the context menu opened from the keyboard.

#include "tests/support/RunningZt.h"
#include "tests/support/TestApp.h"
#include "tests/support/ThemeFixtures.h"
#include "tests/support/X11Session.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;
using testing_support::Process;
using testing_support::RunningZt;
using testing_support::runZtexit;
using testing_support::waitUntil;
using testing_support::X11Session;

constexpr int kPatienceMs = 60000;
// How long something that must NOT happen is given to happen anyway.
constexpr int kQuietMs = 3000;
const QRgb kWallpaper = qRgb(10, 200, 30);
const QSize kPictureSize(400, 300);
// The hotfield of the themes below, in picture coordinates.
const QRect kHotfield(QPoint(50, 50), QPoint(150, 150));

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

// Holds for the whole of `ms` (polled), or gives up as soon as it does not.
bool staysTrue(const std::function<bool()>& condition, int ms)
{
    return !waitUntil([&] { return !condition(); }, ms);
}

// A shell script in `dir` that the desktop can start; it leaves what it saw in `dir`/`output`.
void writeScript(const QString& dir, const QString& name, const std::string& body)
{
    const QString path = dir + QLatin1Char('/') + name;
    testing_support::writeFile(path, "#!/bin/sh\n" + body + "\n");
    ::chmod(QFile::encodeName(path).constData(), 0755);
}

// A folder with a one-colour wallpaper and the theme X11.DSK with one hotfield starting
// `target`; further themes as given.
QString themeFolder(const std::string& target, const std::string& password = {})
{
    const QString dir = testing_support::makeTempDir();
    QImage wallpaper(kPictureSize, QImage::Format_RGB32);
    wallpaper.fill(kWallpaper);
    testing_support::writeFile(dir + "/WALL.BMP", testing_support::bitmapBytes(wallpaper));
    testing_support::ThemeLines lines;
    lines.name = "X11";
    lines.wallpaper = "WALL.BMP";
    lines.password = password;
    lines.hotfields = {"50,50,150,150,Feld," + target};
    testing_support::writeFile(dir + "/X11.DSK", testing_support::themeBytes(lines));
    return dir;
}

// The real zt on a session of its own.
class Desktop
{
public:
    explicit Desktop(const X11Session& session, const QString& dir, QStringList arguments = {},
                     QStringList env = {})
        : x_(session), dir_(dir), zt_(session, dir, RunningZt::Start{arguments, env})
    {
    }

    QString window() const { return zt_.waitForWindow(kPatienceMs); }
    QString dir() const { return dir_; }
    Process& process() { return zt_.process(); }
    const RunningZt& zt() const { return zt_; }
    bool ends() { return zt_.process().waitFor(std::chrono::milliseconds(kPatienceMs)).has_value(); }

    QString shown(const char* caption, int timeoutMs = kPatienceMs) const
    {
        return x_.waitForWindow(QString::fromUtf8(caption), timeoutMs);
    }
    bool gone(const char* caption) const
    {
        return waitUntil([&] { return x_.windowsNamed(QString::fromUtf8(caption), true).isEmpty(); },
                         kPatienceMs);
    }
    // Presses `keys` until the window `caption` shows (the first keys may reach zt before its
    // window takes them).
    QString keyUntilShown(const char* keys, const char* caption) const
    {
        for (int attempt = 0; attempt < 30; ++attempt) {
            x_.key(QString::fromUtf8(keys));
            const QString window = shown(caption, 1000);
            if (!window.isEmpty())
                return window;
        }
        return {};
    }
    // Where the picture's point `p` lies on the screen: the wallpaper is centred.
    QPoint onScreen(QPoint p) const
    {
        return testing_support::areaOfColour(x_.screenshot(), kWallpaper).topLeft() + p;
    }
    bool wallpaperShown() const
    {
        return waitUntil(
            [&] { return testing_support::areaOfColour(x_.screenshot(), kWallpaper).size() == kPictureSize; },
            kPatienceMs);
    }

private:
    const X11Session& x_;
    QString dir_;
    RunningZt zt_;
};

TEST(DesktopStatesX11, ZtexitEndsZtThroughItsErrorBox)
{
    for (const bool windowManager : {true, false}) {
        SCOPED_TRACE(windowManager ? "openbox" : "no window manager");
        const X11Session session(1024, 768, windowManager);
        // Started with a theme that is not there: the error box, captioned as the desktop, opens
        // over it.
        Desktop zt(session, testing_support::makeTempDir(), {QStringLiteral("FEHLT.DSK")});
        ASSERT_FALSE(zt.window().isEmpty());
        ASSERT_TRUE(waitUntil(
            [&] { return session.windowsNamed(QStringLiteral("Zentaro"), true).size() == 2; }, kPatienceMs));
        EXPECT_EQ(runZtexit(session), 0);
        EXPECT_TRUE(zt.ends());
    }
}

// A failed load at start shows its error box over the desktop. The box gets the keyboard
// without anybody clicking it, so the Escape a person presses once it shows closes it, and the
// desktop goes on: whatever failed, with a window manager or none.
TEST(DesktopStatesX11, TheStartUpErrorBoxHasTheKeyboardAndClosesOnEscape)
{
    struct Case
    {
        const char* failure;
        const char* theme;
    };
    const Case cases[] = {{"a theme that is not there", "FEHLT.DSK"},
                          {"a theme whose wallpaper is not there", "X11.DSK"}};
    for (const bool windowManager : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << c.failure << (windowManager ? ", openbox" : ", no window manager"));
            const X11Session session(1024, 768, windowManager);
            const QString dir = testing_support::makeTempDir();
            testing_support::ThemeLines lines;
            lines.wallpaper = "FEHLT.BMP";
            testing_support::writeFile(dir + "/X11.DSK", testing_support::themeBytes(lines));
            Desktop zt(session, dir, {QString::fromUtf8(c.theme)});
            const QString desktop = zt.window();
            ASSERT_FALSE(desktop.isEmpty());
            QString box;
            ASSERT_TRUE(waitUntil(
                [&] {
                    for (const QString& w : session.windowsNamed(QStringLiteral("Zentaro"), true))
                        if (w != desktop)
                            box = w;
                    return !box.isEmpty();
                },
                kPatienceMs));
            const auto focused = [&] {
                return session.xdotool({QStringLiteral("getwindowfocus")}).out.trimmed() == box;
            };
            ASSERT_TRUE(waitUntil(focused, kPatienceMs)) << "the box never got the keyboard";
            ASSERT_TRUE(session.inputTaken(box));
            session.key("Escape");
            const auto viewable = [&](const QString& window) {
                return session.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window})
                    .out.contains(QStringLiteral("IsViewable"));
            };
            EXPECT_TRUE(waitUntil([&] { return !viewable(box); }, kPatienceMs)) << "the box stays";
            EXPECT_TRUE(zt.process().running());
            EXPECT_TRUE(viewable(desktop));
        }
    }
}

TEST(DesktopStatesX11, EndingZtDuringTheDeletionQuestionStartsNothing)
{
    const X11Session session(1024, 768, true);
    Desktop zt(session, themeFolder("touch GESTARTET"));
    ASSERT_FALSE(zt.window().isEmpty());
    ASSERT_FALSE(zt.keyUntilShown("ctrl+l", "Desktop Thema öffnen").isEmpty());
    session.type(QStringLiteral("X11.DSK"));
    session.key("Return");
    ASSERT_TRUE(zt.wallpaperShown());
    const QPoint hotfield = zt.onScreen(kHotfield.center());
    const QString director = zt.zt().enterDirectorMode(30);
    ASSERT_FALSE(director.isEmpty());
    session.clickIn(director, {76, 44}); // "Hotfield &Löschen"
    session.clickAt(hotfield);
    ASSERT_FALSE(zt.shown("Bestätigen").isEmpty());

    EXPECT_EQ(runZtexit(session), 0);
    EXPECT_TRUE(zt.ends());
    EXPECT_TRUE(staysTrue([&] { return !QFile::exists(zt.dir() + "/GESTARTET"); }, kQuietMs));
}

TEST(DesktopStatesX11, TheMinimiseTheUserAsksForStays)
{
    const X11Session session(1024, 768, true);
    // Started without a theme; the protected X11.DSK is loaded for the last way.
    Desktop zt(session, themeFolder("nichts", "GEHEIM"));
    const QString window = zt.window();
    ASSERT_FALSE(window.isEmpty());
    const auto hidden = [&] { return session.windowProperty(window, "_NET_WM_STATE").contains("HIDDEN"); };
    const auto restore = [&] {
        return waitUntil(
                   [&] {
                       if (!hidden())
                           return true;
                       session.xdotool({QStringLiteral("windowactivate"), window});
                       return false;
                   },
                   kPatienceMs) &&
               session.inputTaken(window);
    };
    struct Way
    {
        const char* name;
        QStringList keys;
    };
    const Way ways[] = {{"F2", {"F2"}}, {"Desktop › Minimieren", {"alt+d", "m"}}};
    for (const Way& way : ways) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            SCOPED_TRACE(::testing::Message() << way.name << ", try " << attempt + 1);
            ASSERT_TRUE(restore());
            for (const QString& key : way.keys)
                session.key(key);
            ASSERT_TRUE(waitUntil(hidden, kPatienceMs));
            EXPECT_TRUE(staysTrue(hidden, kQuietMs));
        }
    }

    // Behind the password: the gate's box closes and gives the keyboard back to the desktop
    // on the way to the minimise.
    ASSERT_TRUE(restore());
    ASSERT_FALSE(zt.keyUntilShown("ctrl+l", "Desktop Thema öffnen").isEmpty());
    session.type(QStringLiteral("X11.DSK"));
    session.key("Return");
    ASSERT_TRUE(zt.wallpaperShown());
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(::testing::Message() << "F2 with the password, try " << attempt + 1);
        ASSERT_TRUE(restore());
        ASSERT_FALSE(zt.keyUntilShown("F2", "Passwort abfrage:").isEmpty());
        session.type(QStringLiteral("GEHEIM"));
        session.key("Return");
        ASSERT_TRUE(waitUntil(hidden, kPatienceMs));
        EXPECT_TRUE(staysTrue(hidden, kQuietMs));
    }
}

TEST(DesktopStatesX11, StartedProgramsGetTheEnvironmentZtWasGiven)
{
    for (const char* given : {"", "wayland"}) {
        SCOPED_TRACE(given);
        const X11Session session(1024, 768, true);
        const QString dir = themeFolder("./UMGEBUNG.SH");
        writeScript(dir, QStringLiteral("UMGEBUNG.SH"), "env > UMGEBUNG.TXT");
        Desktop zt(session, dir, {QStringLiteral("X11.DSK")},
                   {QStringLiteral("QT_QPA_PLATFORM=") + QString::fromLatin1(given)});
        ASSERT_FALSE(zt.window().isEmpty());
        ASSERT_TRUE(zt.wallpaperShown());
        session.clickAt(zt.onScreen(kHotfield.center()));
        ASSERT_TRUE(
            waitUntil([&] { return readText(dir + "/UMGEBUNG.TXT").contains("DISPLAY="); }, kPatienceMs));
        const QStringList lines = readText(dir + "/UMGEBUNG.TXT").split(QLatin1Char('\n'));
        EXPECT_TRUE(lines.contains(QStringLiteral("QT_QPA_PLATFORM=") + QString::fromLatin1(given)))
            << readText(dir + "/UMGEBUNG.TXT").toStdString();
    }
}

// Draws a hotfield in director mode and gives back the name box.
QString drawHotfield(const X11Session& session, Desktop& zt)
{
    const QString director = zt.zt().enterDirectorMode(30);
    if (director.isEmpty())
        return {};
    session.clickIn(director, {76, 20}); // "&Neues Hotfield"
    session.drag({200, 60}, {400, 200}); // on the empty picture at the top left, beside the dialog
    return zt.shown("Bezeichnung festlegen");
}

// Leaves director mode and saves the theme as `name` through "Desktop › Thema › Speichern...".
bool leaveAndSave(const X11Session& session, Desktop& zt, const QString& name)
{
    const QString director = zt.shown("Regie Dialog");
    session.clickIn(director, {76, 236}); // "&Abfahren..."
    if (!zt.gone("Regie Dialog"))
        return false;
    for (int attempt = 0; attempt < 30 && zt.shown("Desktop Thema speichern", 1000).isEmpty(); ++attempt) {
        session.key("alt+d");
        session.key("t");
        session.key("s");
    }
    if (zt.shown("Desktop Thema speichern", 1000).isEmpty())
        return false;
    session.type(name);
    session.key("Return");
    return waitUntil(
        [&] { return readText(zt.dir() + QLatin1Char('/') + name).count(QLatin1Char('\n')) == 25; },
        kPatienceMs);
}

TEST(DesktopStatesX11, TheNameBoxReplacesItsProposalAndRefusesAComma)
{
    const X11Session session(1024, 768, true);
    Desktop zt(session, testing_support::makeTempDir());
    ASSERT_FALSE(zt.window().isEmpty());
    const QString nameBox = drawHotfield(session, zt);
    ASSERT_FALSE(nameBox.isEmpty());
    ASSERT_TRUE(session.inputTaken(nameBox));
    session.type(QStringLiteral("A,"));
    // One warning; the name box keeps the keyboard once it is dismissed.
    const QString warning = zt.shown("Warnung");
    ASSERT_FALSE(warning.isEmpty());
    EXPECT_EQ(session.windowsNamed(QStringLiteral("Warnung"), true).size(), 1);
    session.key("Return");
    ASSERT_TRUE(zt.gone("Warnung"));
    session.type(QStringLiteral("BC"));
    session.key("Return");
    ASSERT_FALSE(zt.shown("Verknüpfung auswählen").isEmpty());
    session.key("Escape");
    ASSERT_TRUE(zt.gone("Verknüpfung auswählen"));
    ASSERT_TRUE(leaveAndSave(session, zt, QStringLiteral("NAME.DSK")));
    EXPECT_TRUE(readText(zt.dir() + "/NAME.DSK").contains(QStringLiteral(",ABC,")))
        << readText(zt.dir() + "/NAME.DSK").toStdString();
}

TEST(DesktopStatesX11, TheContextMenuOpenedFromTheKeyboardTakesOneReturn)
{
    for (const char* key : {"Menu", "shift+F10"}) {
        SCOPED_TRACE(key);
        const X11Session session(1024, 768, true);
        Desktop zt(session, themeFolder("nichts"), {QStringLiteral("X11.DSK")});
        const QString window = zt.window();
        ASSERT_FALSE(window.isEmpty());
        ASSERT_TRUE(zt.wallpaperShown());
        ASSERT_TRUE(session.inputTaken(window));
        ASSERT_FALSE(RunningZt::menuBarShown(session.screenshot()));
        session.key(QString::fromLatin1(key));
        ASSERT_TRUE(waitUntil([&] { return !session.waitUntilMouseFree(100); }, kPatienceMs));
        session.key("Return");
        EXPECT_TRUE(waitUntil([&] { return RunningZt::menuBarShown(session.screenshot()); }, kPatienceMs));
    }
}

TEST(DesktopStatesX11, AThemeSwitchedToByAHotfieldScrollsOnlyWhenItsPictureReachesPast)
{
    const X11Session session(1024, 768, true);
    const QString dir = themeFolder("ZWEI.DSK");
    testing_support::ThemeLines second;
    second.name = "Zwei";
    second.wallpaper = "WALL.BMP";
    second.colour = "255"; // red, so a scroll bar shows against it
    testing_support::writeFile(dir + "/ZWEI.DSK", testing_support::themeBytes(second));
    Desktop zt(session, dir, {QStringLiteral("X11.DSK")});
    const QString window = zt.window();
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(zt.wallpaperShown());
    session.clickAt(zt.onScreen(kHotfield.center()));
    const auto redCorner = [&] { return session.screenshot().pixel(1020, 764) == qRgb(255, 0, 0); };
    ASSERT_TRUE(waitUntil(redCorner, kPatienceMs));

    // The menu bar back through the context menu: the picture still fits below it.
    session.moveTo({20, 20});
    session.click(3);
    ASSERT_TRUE(waitUntil([&] { return !session.waitUntilMouseFree(100); }, kPatienceMs));
    session.key("Down");
    session.key("Return");
    ASSERT_TRUE(waitUntil([&] { return RunningZt::menuBarShown(session.screenshot()); }, kPatienceMs));
    EXPECT_TRUE(staysTrue(redCorner, kQuietMs)) << "a scroll bar covers the corner";
    EXPECT_TRUE(redCorner());
}

TEST(DesktopStatesX11, DrawingOnADesktopWithoutWallpaperLeavesItAsItWas)
{
    const X11Session session(1024, 768, true);
    Desktop zt(session, testing_support::makeTempDir());
    const QString window = zt.window();
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(zt.zt().waitUntilStarted(RunningZt::menuBarShown, kPatienceMs));
    ASSERT_TRUE(session.inputTaken(window));
    const QImage before = session.screenshot();
    // Where the empty picture lies, at the top left below the menu bar.
    const QRect picture(0, 40, 427, 200);

    const QString nameBox = drawHotfield(session, zt);
    ASSERT_FALSE(nameBox.isEmpty());
    session.key("Return");
    ASSERT_FALSE(zt.shown("Verknüpfung auswählen").isEmpty());
    session.key("Escape");
    ASSERT_TRUE(zt.gone("Verknüpfung auswählen"));
    session.clickIn(zt.shown("Regie Dialog"), {76, 236}); // "&Abfahren..."
    ASSERT_TRUE(zt.gone("Regie Dialog"));
    EXPECT_TRUE(
        waitUntil([&] { return session.screenshot().copy(picture) == before.copy(picture); }, kPatienceMs));

    // Repainted whole with the menu bar gone, the place shows the desktop's colour alone.
    ASSERT_FALSE(zt.keyUntilShown("F5", "Information").isEmpty());
    session.key("Return");
    ASSERT_TRUE(zt.gone("Information"));
    ASSERT_TRUE(waitUntil([&] { return !RunningZt::menuBarShown(session.screenshot()); }, kPatienceMs));
    const QRgb desktop = before.pixel(900, 700);
    const auto plain = [&] {
        const QImage now = session.screenshot();
        for (int y = 0; y < 300; y += 3)
            for (int x = 0; x < 500; x += 3)
                if (now.pixel(x, y) != desktop)
                    return false;
        return true;
    };
    EXPECT_TRUE(waitUntil(plain, kPatienceMs));
}

// The menu bar's height on `monitor`: the rows at its top that differ from the desktop below.
int menuBarHeight(const QImage& screen, const QRect& monitor)
{
    const QPoint probe(monitor.right() - 20, monitor.bottom() - 20);
    int y = monitor.top();
    while (y < monitor.bottom() && screen.pixel(probe.x(), y) != screen.pixel(probe))
        ++y;
    return y - monitor.top();
}

TEST(DesktopStatesX11, TheDirectorDialogOpensBelowTheMenuBarAndFollowsThePrimaryMonitor)
{
    struct Monitor
    {
        const char* name;
        QRect rect;
    };
    const Monitor first{"B", {1024, 256, 800, 600}};
    const Monitor second{"A", {0, 0, 1024, 768}};
    const auto setMonitor = [](const X11Session& x, const Monitor& m, bool primary) {
        const QString geometry = QStringLiteral("%1/1x%2/1+%3+%4")
                                     .arg(m.rect.width())
                                     .arg(m.rect.height())
                                     .arg(m.rect.x())
                                     .arg(m.rect.y());
        x.run(QStringLiteral("xrandr"),
              {QStringLiteral("--setmonitor"),
               (primary ? QStringLiteral("*") : QString()) + QString::fromLatin1(m.name), geometry,
               primary ? QStringLiteral("screen") : QStringLiteral("none")});
    };
    for (const bool windowManager : {true, false}) {
        SCOPED_TRACE(windowManager ? "openbox" : "no window manager");
        const X11Session session(2048, 1024, windowManager);
        setMonitor(session, first, true);
        setMonitor(session, second, false);
        Desktop zt(session, testing_support::makeTempDir());
        const QString window = zt.window();
        ASSERT_FALSE(window.isEmpty());
        ASSERT_TRUE(waitUntil([&] { return session.geometryOf(window) == first.rect; }, kPatienceMs));
        int menuBar = 0;
        ASSERT_TRUE(waitUntil(
            [&] { return (menuBar = menuBarHeight(session.screenshot(), first.rect)) > 10; }, kPatienceMs));

        const QString director = zt.zt().enterDirectorMode(30);
        ASSERT_FALSE(director.isEmpty());
        const auto placedOn = [&](const QRect& monitor) {
            QRect dialog;
            const bool ok = waitUntil(
                [&] {
                    dialog = session.geometryOf(director);
                    return monitor.contains(dialog) && dialog.top() >= monitor.top() + menuBar &&
                           dialog.top() <= monitor.top() + menuBar + 40 &&
                           dialog.left() < monitor.left() + 20;
                },
                kPatienceMs);
            EXPECT_TRUE(ok) << "dialog at " << dialog.x() << "," << dialog.y() << ", menu bar " << menuBar;
            return ok;
        };
        EXPECT_TRUE(placedOn(first.rect));

        // The user makes the other monitor the primary one: the dialog comes along.
        session.run(QStringLiteral("xrandr"),
                    {QStringLiteral("--delmonitor"), QString::fromLatin1(second.name)});
        setMonitor(session, second, true);
        setMonitor(session, first, false);
        ASSERT_TRUE(waitUntil([&] { return session.geometryOf(window) == second.rect; }, kPatienceMs));
        EXPECT_TRUE(placedOn(second.rect));
    }
}

} // namespace
