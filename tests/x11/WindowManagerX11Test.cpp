// zt's windows and dialogs as a person meets them on a real X server, under openbox and without
// any window manager: closing from outside while a modal dialog is open, a press answered by a
// modal box, the frames the window manager draws, the keyboard after a dialog, the monitor the
// desktop covers and the icons it shows.

#include "tests/support/RunningZt.h"
#include "tests/support/TestApp.h"
#include "tests/support/ThemeFixtures.h"
#include "tests/support/X11Session.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testing_support::Process;
using testing_support::RunningZt;
using testing_support::runZtexit;
using testing_support::waitUntil;
using testing_support::X11Session;

constexpr int kPatienceMs = 60000;
const QRgb kWallpaper = qRgb(10, 200, 30);
const QSize kPictureSize(400, 300);

// The part of the screen that shows the wallpaper's colour.
QRect wallpaperOn(const QImage& screen)
{
    return testing_support::areaOfColour(screen, kWallpaper);
}

// True when `area` of the screen is the wallpaper's colour and nothing else, bit for bit.
bool cleanWallpaper(const QImage& screen, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (screen.pixel(x, y) != kWallpaper)
                return false;
    return !area.isEmpty();
}

// A folder with a one-colour wallpaper and the theme X11.DSK showing it with one hotfield
// (picture coordinates 50,50 to 150,150); `password` protects it.
QString themeFolder(const std::string& password = {})
{
    const QString dir = testing_support::makeTempDir();
    QImage wallpaper(kPictureSize, QImage::Format_RGB32);
    wallpaper.fill(kWallpaper);
    testing_support::writeFile(dir + "/WALL.BMP", testing_support::bitmapBytes(wallpaper));
    testing_support::ThemeLines lines;
    lines.name = "X11";
    lines.wallpaper = "WALL.BMP";
    lines.password = password;
    lines.hotfields = {"50,50,150,150,Feld,nichts.exe"};
    testing_support::writeFile(dir + "/X11.DSK", testing_support::themeBytes(lines));
    return dir;
}

// The real zt on a session of its own, worked with xdotool.
class Desktop
{
public:
    // `arguments` as on the command line; `env` added to the session's.
    explicit Desktop(const X11Session& session, const QString& dir, QStringList arguments = {},
                     QStringList env = {})
        : x_(session), zt_(session, dir, RunningZt::Start{arguments, env})
    {
        window_ = zt_.waitForWindow(kPatienceMs);
    }

    QString window() const { return window_; }
    Process& process() { return zt_.process(); }

    QString shown(const char* caption, int timeoutMs = kPatienceMs) const
    {
        return x_.waitForWindow(QString::fromUtf8(caption), timeoutMs);
    }
    bool gone(const char* caption) const
    {
        return waitUntil([&] { return x_.windowsNamed(QString::fromUtf8(caption), true).isEmpty(); },
                         kPatienceMs);
    }
    QString enterDirectorMode() const { return zt_.enterDirectorMode(30); }
    // Loads X11.DSK through "&Laden..." (Strg+L), so the menu bar stays.
    bool loadTheme() const
    {
        for (int attempt = 0; attempt < 30; ++attempt) {
            x_.key("ctrl+l");
            if (!shown("Desktop Thema öffnen", 1000).isEmpty())
                break;
        }
        if (shown("Desktop Thema öffnen", 1000).isEmpty())
            return false;
        x_.type(QStringLiteral("X11.DSK"));
        x_.key("Return");
        return gone("Desktop Thema öffnen") &&
               waitUntil([&] { return wallpaperOn(x_.screenshot()).size() == kPictureSize; }, kPatienceMs);
    }

private:
    const X11Session& x_;
    RunningZt zt_;
    QString window_;
};

TEST(WindowManagerX11, ZtexitEndsTheDesktopWhateverModalDialogIsOpen)
{
    struct Case
    {
        const char* dialog;
        const char* caption;
        std::string password;
    };
    const Case cases[] = {
        {"the gate's password box", "Passwort abfrage:", "GEHEIM"},
        {"the about box", "Über...", ""},
        {"the load dialog", "Desktop Thema öffnen", ""},
        {"a message box", "Information", ""},
    };
    for (const bool windowManager : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << c.dialog << (windowManager ? ", openbox" : ", no window manager"));
            const X11Session session(1024, 768, windowManager);
            const QString dir = themeFolder(c.password);
            // A protected theme given at start hides the menu bar; the others start without one.
            Desktop zt(session, dir,
                       c.password.empty() ? QStringList{} : QStringList{QStringLiteral("X11.DSK")});
            ASSERT_FALSE(zt.window().isEmpty());
            QString dialog;
            for (int attempt = 0; attempt < 30 && dialog.isEmpty(); ++attempt) {
                if (!c.password.empty()) {
                    // Right click, then "Menüzeile &zurückholen?" from the context menu.
                    session.moveTo({500, 380});
                    session.click(3);
                    session.key("Down");
                    session.key("Return");
                } else if (QString::fromUtf8(c.caption) == QStringLiteral("Über...")) {
                    session.key("alt+h");
                    session.key("f");
                } else if (QString::fromUtf8(c.caption) == QStringLiteral("Information")) {
                    session.key("F5");
                } else {
                    session.key("ctrl+l");
                }
                dialog = zt.shown(c.caption, 1000);
            }
            ASSERT_FALSE(dialog.isEmpty());
            EXPECT_EQ(runZtexit(session), 0);
            EXPECT_TRUE(zt.process().waitFor(std::chrono::milliseconds(kPatienceMs)).has_value());
            EXPECT_TRUE(session.windowsNamed(QStringLiteral("Fehler")).isEmpty());
        }
    }
}

TEST(WindowManagerX11, APressAnsweredByTheDeletionBoxEndsAndLeavesNoDragBehind)
{
    struct Case
    {
        const char* what;
        bool releaseBeforeAnswer;
    };
    for (const Case c :
         {Case{"released while the box is open", true}, Case{"held through the answer", false}}) {
        SCOPED_TRACE(c.what);
        const X11Session session(1024, 768, true);
        Desktop zt(session, themeFolder());
        ASSERT_FALSE(zt.window().isEmpty());
        ASSERT_TRUE(zt.loadTheme());
        const QImage before = session.screenshot();
        const QRect picture = wallpaperOn(before);
        const QPoint origin = picture.topLeft();

        const QString director = zt.enterDirectorMode();
        ASSERT_FALSE(director.isEmpty());
        session.clickIn(director, {76, 20}); // "&Neues Hotfield"
        session.clickIn(director, {76, 44}); // "Hotfield &Löschen"

        // A press on the hotfield asks whether to delete it...
        session.moveTo(origin + QPoint(100, 100));
        session.mouseDown();
        ASSERT_FALSE(zt.shown("Bestätigen").isEmpty());
        if (c.releaseBeforeAnswer)
            session.mouseUp();
        session.key("Return");
        ASSERT_TRUE(zt.gone("Bestätigen"));
        if (!c.releaseBeforeAnswer)
            session.mouseUp();
        // ...and the same press, released, makes the new hotfield: name and target are asked.
        ASSERT_FALSE(zt.shown("Bezeichnung festlegen").isEmpty());
        session.key("Escape");
        ASSERT_FALSE(zt.shown("Verknüpfung auswählen").isEmpty());
        session.key("Escape");
        ASSERT_TRUE(zt.gone("Verknüpfung auswählen"));

        session.clickIn(director, {76, 236}); // "&Abfahren..."
        ASSERT_TRUE(zt.gone("Regie Dialog"));
        ASSERT_TRUE(waitUntil([&] { return cleanWallpaper(session.screenshot(), picture); }, kPatienceMs));

        // Outside director mode a drag draws nothing and asks nothing.
        session.drag(origin + QPoint(20, 20), origin + QPoint(300, 250));
        EXPECT_TRUE(zt.shown("Bezeichnung festlegen", 2000).isEmpty());
        const QImage after = session.screenshot();
        EXPECT_TRUE(cleanWallpaper(after, picture));
        EXPECT_EQ(wallpaperOn(after), picture);
    }
}

TEST(WindowManagerX11, FramesCarryNoMinimiseOrMaximiseAndMinimisingIsUndone)
{
    const X11Session session(1024, 768, true);
    Desktop zt(session, themeFolder());
    ASSERT_FALSE(zt.window().isEmpty());
    const QString director = zt.enterDirectorMode();
    ASSERT_FALSE(director.isEmpty());

    // The Motif hints: functions and decorations both stated; move only, border and caption only.
    EXPECT_TRUE(
        session.windowProperty(director, "_MOTIF_WM_HINTS").contains(QStringLiteral("= 0x3, 0x4, 0xa")))
        << session.windowProperty(director, "_MOTIF_WM_HINTS").toStdString();
    QString actions;
    ASSERT_TRUE(waitUntil(
        [&] {
            return (actions = session.windowProperty(director, "_NET_WM_ALLOWED_ACTIONS")).contains("MOVE");
        },
        kPatienceMs));
    EXPECT_FALSE(actions.contains(QStringLiteral("MINIMIZE"))) << actions.toStdString();
    EXPECT_FALSE(actions.contains(QStringLiteral("MAXIMIZE"))) << actions.toStdString();
    // The caption shows whole: openbox cuts it with an ellipsis when buttons take its room.
    const QRect frame = session.geometryOf(director);
    EXPECT_GE(frame.width(), 153);

    // The password dialog: the system menu and close, nothing else.
    session.clickIn(director, {76, 156}); // "&Passwortschutz"
    const QString password = zt.shown("Passwort festlgen");
    ASSERT_FALSE(password.isEmpty());
    EXPECT_TRUE(
        session.windowProperty(password, "_MOTIF_WM_HINTS").contains(QStringLiteral("= 0x3, 0x24, 0x1a")))
        << session.windowProperty(password, "_MOTIF_WM_HINTS").toStdString();
    ASSERT_TRUE(waitUntil(
        [&] {
            return (actions = session.windowProperty(password, "_NET_WM_ALLOWED_ACTIONS")).contains("CLOSE");
        },
        kPatienceMs));
    EXPECT_FALSE(actions.contains(QStringLiteral("MINIMIZE"))) << actions.toStdString();
    EXPECT_FALSE(actions.contains(QStringLiteral("MAXIMIZE"))) << actions.toStdString();
    session.key("Escape");
    ASSERT_TRUE(zt.gone("Passwort festlgen"));

    // Minimised from outside all the same, the dialog and the desktop come back, and director
    // mode goes on: F3 still finds the dialog.
    session.xdotool({QStringLiteral("windowminimize"), director});
    const auto bothShown = [&] {
        return !session.windowsNamed(QStringLiteral("Regie Dialog"), true).isEmpty() &&
               !session.windowsNamed(QStringLiteral("Zentaro"), true).isEmpty() &&
               !session.windowProperty(zt.window(), "_NET_WM_STATE").contains(QStringLiteral("HIDDEN"));
    };
    EXPECT_TRUE(waitUntil(bothShown, kPatienceMs));
    session.clickIn(director, {76, 236}); // "&Abfahren..."
    ASSERT_TRUE(zt.gone("Regie Dialog"));
    EXPECT_FALSE(zt.enterDirectorMode().isEmpty());
}

TEST(WindowManagerX11, KeysWorkAfterADialogWithoutAWindowManager)
{
    const X11Session session(1024, 768, false);
    Desktop zt(session, themeFolder());
    ASSERT_FALSE(zt.window().isEmpty());
    QString about;
    for (int attempt = 0; attempt < 30 && about.isEmpty(); ++attempt) {
        session.key("alt+h");
        session.key("f");
        about = zt.shown("Über...", 1000);
    }
    ASSERT_FALSE(about.isEmpty());
    // Closed with the mouse on "OK": the keyboard then belongs to nobody unless zt gives it back.
    session.clickIn(about, {216 + 44, 288 + 12});
    ASSERT_TRUE(zt.gone("Über..."));
    session.key("F3");
    EXPECT_FALSE(zt.shown("Regie Dialog", 10000).isEmpty());
}

TEST(WindowManagerX11, TheDesktopCoversThePrimaryMonitorAndFollowsIt)
{
    struct Monitor
    {
        const char* name;
        QRect rect;
    };
    struct Case
    {
        const char* what;
        bool windowManager;
        Monitor primary;
        Monitor other;
    };
    const Case cases[] = {
        {"primary left", true, {"L", {0, 0, 1024, 768}}, {"R", {1024, 0, 1024, 768}}},
        {"primary right", true, {"R", {1024, 0, 1024, 768}}, {"L", {0, 0, 1024, 768}}},
        {"offset origin", true, {"B", {1024, 256, 800, 600}}, {"A", {0, 0, 1024, 768}}},
        {"offset origin, no window manager", false, {"B", {1024, 256, 800, 600}}, {"A", {0, 0, 1024, 768}}},
    };
    // The primary monitor takes the server's one output: otherwise that output keeps a monitor
    // of its own over the whole screen, which no real pair of monitors has.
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
    const auto coversAndCentres = [](const X11Session& x, const QString& window, const QRect& monitor) {
        QRect covered, picture;
        const bool ok = waitUntil(
            [&] {
                covered = x.geometryOf(window);
                picture = wallpaperOn(x.screenshot());
                return covered == monitor && picture.size() == kPictureSize &&
                       (picture.center() - monitor.center()).manhattanLength() <= 2;
            },
            kPatienceMs);
        EXPECT_TRUE(ok) << "window " << covered.x() << "," << covered.y() << " " << covered.width() << "x"
                        << covered.height() << ", picture at " << picture.x() << "," << picture.y();
        return ok;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const X11Session session(2048, 1024, c.windowManager);
        setMonitor(session, c.primary, true);
        setMonitor(session, c.other, false);
        Desktop zt(session, themeFolder(), {QStringLiteral("X11.DSK")});
        ASSERT_FALSE(zt.window().isEmpty());
        EXPECT_TRUE(coversAndCentres(session, zt.window(), c.primary.rect));
        if (c.windowManager) {
            EXPECT_TRUE(
                session.windowProperty(zt.window(), "_NET_WM_STATE").contains("_NET_WM_STATE_FULLSCREEN"));
        }

        // The user makes the other monitor the primary one.
        // (Taking the output, it replaces the monitor that had it.)
        session.run(QStringLiteral("xrandr"),
                    {QStringLiteral("--delmonitor"), QString::fromLatin1(c.other.name)});
        setMonitor(session, c.other, true);
        setMonitor(session, c.primary, false);
        EXPECT_TRUE(coversAndCentres(session, zt.window(), c.other.rect));
    }
}

TEST(WindowManagerX11, TheColourChooserHasAHelpButtonForTheColourTopic)
{
    const X11Session session(1024, 768, true);
    Desktop zt(session, themeFolder(), {},
               {QStringLiteral("XDG_RUNTIME_DIR=") + testing_support::makeTempDir()});
    ASSERT_FALSE(zt.window().isEmpty());
    const QString director = zt.enterDirectorMode();
    ASSERT_FALSE(director.isEmpty());
    session.clickIn(director, {76, 124}); // "Hintergrund&farbe"
    const QString chooser = zt.shown("Farbauswahl");
    ASSERT_FALSE(chooser.isEmpty());
    // "&Hilfe", the last button of the bottom row (Alt+H goes to Qt's own "&Helligkeit").
    const QRect frame = session.geometryOf(chooser);
    session.clickIn(chooser, {frame.width() - 52, frame.height() - 24});
    EXPECT_FALSE(zt.shown("Hilfe - Hintergrundfarbe").isEmpty());
    // The chooser stays open for the choice.
    EXPECT_FALSE(session.windowsNamed(QStringLiteral("Farbauswahl"), true).isEmpty());
}

TEST(WindowManagerX11, EveryWindowCarriesTheIconInAllItsSizes)
{
    const X11Session session(1024, 768, true);
    Desktop zt(session, themeFolder());
    ASSERT_FALSE(zt.window().isEmpty());
    const QString director = zt.enterDirectorMode();
    ASSERT_FALSE(director.isEmpty());
    for (const QString& window : {zt.window(), director}) {
        const QString icon = session.windowProperty(window, "_NET_WM_ICON");
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            EXPECT_TRUE(icon.contains(QStringLiteral("Icon (%1 x %1)").arg(size))) << size;
    }
}

} // namespace
