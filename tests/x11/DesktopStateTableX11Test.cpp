// Every window zt can show, met by every event from outside: the real zt under Xvfb, with
// openbox and, for the rows where it matters, without a window manager. Each cell starts a zt
// of its own, brings it into the row's state as a person would, lets the event happen and
// checks the outcome. The help viewer is a program of its own; its session test covers it.

#include "tests/support/RunningZt.h"
#include "tests/support/TestApp.h"
#include "tests/support/ThemeFixtures.h"
#include "tests/support/X11Session.h"

#include <QFile>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace std::chrono_literals;
using testing_support::Process;
using testing_support::RunningZt;
using testing_support::waitUntil;
using testing_support::X11Session;

constexpr int kPatienceMs = 60000;
constexpr int kQuietMs = 2000;
const QRgb kWallpaper = qRgb(10, 200, 30);
const QSize kPictureSize(400, 300);

enum class Event { Ztexit, CloseButton, Escape, WmMinimise, F2, Sigterm, DisplayGone };
constexpr Event kEvents[] = {Event::Ztexit, Event::CloseButton, Event::Escape,     Event::WmMinimise,
                             Event::F2,     Event::Sigterm,     Event::DisplayGone};

const char* nameOf(Event e)
{
    switch (e) {
    case Event::Ztexit:
        return "ztexit";
    case Event::CloseButton:
        return "the window manager's close button";
    case Event::Escape:
        return "Escape";
    case Event::WmMinimise:
        return "a minimise from the window manager";
    case Event::F2:
        return "F2";
    case Event::Sigterm:
        return "SIGTERM";
    case Event::DisplayGone:
        return "the display going away";
    }
    return "";
}

enum class Outcome {
    Ended,     // zt ended, nothing started
    Closed,    // the window closed, zt runs
    Stays,     // ignored: the window stays, zt runs
    Minimised, // the desktop is minimised and stays so
    Undone,    // minimised for a moment, the window is back
    NoControl, // the window has no such control (no frame, or no window manager)
};

// One cell's zt: a folder whose themes start `touch GESTARTET` from their hotfield, so that
// anything started on the way out leaves a file behind.
class Cell
{
public:
    Cell(bool windowManager, QStringList arguments)
        : session(1024, 768, windowManager), dir(themeFolder()),
          zt(std::make_unique<RunningZt>(session, dir, arguments))
    {
        desktop = zt->waitForWindow(kPatienceMs);
    }

    static QString themeFolder()
    {
        const QString dir = testing_support::makeTempDir();
        QImage wallpaper(kPictureSize, QImage::Format_RGB32);
        wallpaper.fill(kWallpaper);
        testing_support::writeFile(dir + "/WALL.BMP", testing_support::bitmapBytes(wallpaper));
        testing_support::ThemeLines lines;
        lines.wallpaper = "WALL.BMP";
        lines.hotfields = {"50,50,150,150,Feld,touch GESTARTET"};
        testing_support::writeFile(dir + "/X11.DSK", testing_support::themeBytes(lines));
        lines.password = "GEHEIM";
        testing_support::writeFile(dir + "/GEHEIM.DSK", testing_support::themeBytes(lines));
        return dir;
    }

    QString shown(const char* caption, int timeoutMs = kPatienceMs) const
    {
        return session.waitForWindow(QString::fromUtf8(caption), timeoutMs);
    }
    // Presses `keys` until the window `caption` shows.
    QString keyUntilShown(const char* keys, const char* caption) const
    {
        for (int attempt = 0; attempt < 30; ++attempt) {
            session.key(QString::fromUtf8(keys));
            const QString window = shown(caption, 1000);
            if (!window.isEmpty())
                return window;
        }
        return {};
    }
    QString director() const { return zt->enterDirectorMode(30); }
    QPoint hotfield() const
    {
        QRect picture;
        waitUntil(
            [&] {
                picture = testing_support::areaOfColour(session.screenshot(), kWallpaper);
                return picture.size() == kPictureSize;
            },
            kPatienceMs);
        return picture.topLeft() + QPoint(100, 100);
    }
    bool loadTheme() const
    {
        if (keyUntilShown("ctrl+l", "Desktop Thema öffnen").isEmpty())
            return false;
        session.type(QStringLiteral("X11.DSK"));
        session.key("Return");
        return !hotfield().isNull();
    }
    bool menuOpen() const { return !session.waitUntilMouseFree(200); }

    X11Session session;
    QString dir;
    std::unique_ptr<RunningZt> zt;
    QString desktop;
};

struct Row
{
    const char* name;
    QStringList arguments;
    // Brings zt into the row's state; gives back the row's window (empty for the context menu).
    std::function<QString(Cell&)> reach;
    Outcome outcomes[std::size(kEvents)];
    bool withoutWindowManager; // also run without one, for the events that need none
};

bool viewable(const X11Session& x, const QString& window)
{
    return x.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}).out.contains("IsViewable");
}

bool hidden(const X11Session& x, const QString& window)
{
    return x.run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")})
        .out.contains("HIDDEN");
}

// `window` is the row's window, empty for the context menu.
void happen(Cell& cell, Event event, const QString& window)
{
    X11Session& x = cell.session;
    switch (event) {
    case Event::Ztexit:
        testing_support::runZtexit(x, kPatienceMs);
        break;
    case Event::CloseButton:
        x.pressCloseButton(window);
        break;
    case Event::Escape:
        // Pressed where a person looks: at the window the row is about, once it is on the screen
        // and has taken the keyboard (a loaded machine maps a box late).
        if (!window.isEmpty() && window != cell.desktop)
            waitUntil(
                [&] {
                    if (!viewable(x, window))
                        return false;
                    x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
                    x.inputTaken(window);
                    return x.xdotool({QStringLiteral("getwindowfocus")}).out.trimmed().toULong() ==
                           window.toULong(nullptr, 0);
                },
                kPatienceMs);
        x.key("Escape");
        break;
    case Event::WmMinimise:
        x.xdotool({QStringLiteral("windowminimize"), window});
        break;
    case Event::F2:
        x.key("F2");
        break;
    case Event::Sigterm:
        ::kill(cell.zt->pid(), SIGTERM);
        break;
    case Event::DisplayGone:
        x.killServer();
        break;
    }
}

void check(Cell& cell, Outcome expected, const QString& window)
{
    X11Session& x = cell.session;
    Process& zt = cell.zt->process();
    const auto started = [&] { return QFile::exists(cell.dir + "/GESTARTET"); };
    const auto shows = [&] { return window.isEmpty() ? cell.menuOpen() : viewable(x, window); };
    switch (expected) {
    case Outcome::Ended:
        EXPECT_TRUE(zt.waitFor(std::chrono::milliseconds(kPatienceMs)).has_value()) << "zt runs on";
        EXPECT_FALSE(waitUntil(started, kQuietMs)) << "a program was started";
        break;
    case Outcome::Closed:
        EXPECT_TRUE(waitUntil([&] { return !shows(); }, kPatienceMs)) << "the window stays";
        EXPECT_TRUE(zt.running()) << "zt ended";
        break;
    case Outcome::Stays:
        EXPECT_FALSE(waitUntil([&] { return !shows() || !zt.running(); }, kQuietMs)) << "the window went";
        EXPECT_TRUE(zt.running()) << "zt ended";
        break;
    case Outcome::Minimised:
        EXPECT_TRUE(waitUntil([&] { return hidden(x, cell.desktop); }, kPatienceMs)) << "not minimised";
        EXPECT_FALSE(waitUntil([&] { return !hidden(x, cell.desktop); }, kQuietMs))
            << "the minimise was undone";
        break;
    case Outcome::Undone:
        EXPECT_TRUE(waitUntil([&] { return shows() && !hidden(x, cell.desktop); }, kPatienceMs))
            << "stays minimised";
        EXPECT_TRUE(zt.running()) << "zt ended";
        break;
    case Outcome::NoControl:
        break;
    }
}

// Right click, "Menüzeile zurückholen?": on a protected theme the gate asks first.
QString openGate(Cell& c)
{
    // On the picture, beside its hotfield.
    const QPoint beside = c.hotfield() + QPoint(150, 150);
    for (int attempt = 0; attempt < 30; ++attempt) {
        c.session.moveTo(beside);
        c.session.click(3);
        c.session.key("Down");
        c.session.key("Return");
        const QString gate = c.shown("Passwort abfrage:", 1000);
        if (!gate.isEmpty())
            return gate;
    }
    return {};
}

QString nameBox(Cell& c)
{
    if (!c.loadTheme())
        return {};
    const QString director = c.director();
    c.session.clickIn(director, {76, 20}); // "&Neues Hotfield"
    const QPoint picture = c.hotfield() - QPoint(100, 100);
    c.session.drag(picture + QPoint(200, 20), picture + QPoint(380, 280));
    return c.shown("Bezeichnung festlegen");
}

using O = Outcome;
// The desktop itself: ended by a close request, ignoring Escape, undoing a minimise that did
// not come through the gated "Minimieren".
const Row kRows[] = {
    {"desktop, menu bar shown",
     {},
     [](Cell& c) { return c.desktop; },
     {O::Ended, O::Ended, O::Stays, O::Undone, O::Minimised, O::Ended, O::Ended},
     true},
    {"desktop, menu bar hidden",
     {QStringLiteral("X11.DSK")},
     [](Cell& c) { return c.hotfield().isNull() ? QString() : c.desktop; },
     {O::Ended, O::Ended, O::Stays, O::Undone, O::Stays, O::Ended, O::Ended},
     false},
    {"the error box",
     {QStringLiteral("FEHLT.DSK")},
     [](Cell& c) {
         QString box;
         waitUntil(
             [&] {
                 for (const QString& w : c.session.windowsNamed(QStringLiteral("Zentaro"), true))
                     if (w != c.desktop)
                         box = w;
                 return !box.isEmpty();
             },
             kPatienceMs);
         return box;
     },
     {O::Ended, O::Ended, O::Closed, O::Undone, O::Stays, O::Ended, O::Ended},
     true},
    {"a message box (Menüzeile ausblenden)",
     {},
     [](Cell& c) { return c.keyUntilShown("F5", "Information"); },
     {O::Ended, O::Closed, O::Closed, O::Undone, O::Stays, O::Ended, O::Ended},
     false},
    {"the deletion question",
     {},
     [](Cell& c) {
         if (!c.loadTheme())
             return QString();
         const QPoint hotfield = c.hotfield();
         c.session.clickIn(c.director(), {76, 44}); // "Hotfield &Löschen"
         c.session.clickAt(hotfield);
         return c.shown("Bestätigen");
     },
     {O::Ended, O::Closed, O::Closed, O::Undone, O::Stays, O::Ended, O::Ended},
     false},
    {"the gate's input box",
     {QStringLiteral("GEHEIM.DSK")},
     openGate,
     {O::Ended, O::Closed, O::Closed, O::Undone, O::Stays, O::Ended, O::Ended},
     false},
    {"the name box",
     {},
     nameBox,
     {O::Ended, O::Closed, O::Closed, O::Undone, O::Stays, O::Ended, O::Ended},
     false},
    {"Verknüpfung auswählen",
     {},
     [](Cell& c) {
         if (nameBox(c).isEmpty())
             return QString();
         c.session.key("Return");
         return c.shown("Verknüpfung auswählen");
     },
     {O::Ended, O::Closed, O::Closed, O::Undone, O::Stays, O::Ended, O::Ended},
     false},
    {"the open dialog",
     {},
     [](Cell& c) { return c.keyUntilShown("ctrl+l", "Desktop Thema öffnen"); },
     {O::Ended, O::Closed, O::Closed, O::Undone, O::Stays, O::Ended, O::Ended},
     false},
    {"the save dialog",
     {},
     [](Cell& c) {
         for (int attempt = 0; attempt < 30 && c.shown("Desktop Thema speichern", 1000).isEmpty();
              ++attempt) {
             c.session.key("alt+d");
             c.session.key("t");
             c.session.key("s");
         }
         return c.shown("Desktop Thema speichern", 1000);
     },
     {O::Ended, O::Closed, O::Closed, O::Undone, O::Stays, O::Ended, O::Ended},
     false},
    {"the colour chooser",
     {},
     [](Cell& c) {
         c.session.clickIn(c.director(), {76, 124}); // "Hintergrund&farbe"
         return c.shown("Farbauswahl");
     },
     {O::Ended, O::Closed, O::Closed, O::Undone, O::Stays, O::Ended, O::Ended},
     false},
    // It has no close button and nothing closes it but "Abfahren...".
    {"the director dialog",
     {},
     [](Cell& c) { return c.director(); },
     {O::Ended, O::Stays, O::Stays, O::Undone, O::Stays, O::Ended, O::Ended},
     true},
    {"the password dialog",
     {},
     [](Cell& c) {
         c.session.clickIn(c.director(), {76, 156}); // "&Passwortschutz"
         return c.shown("Passwort festlgen");
     },
     {O::Ended, O::Closed, O::Closed, O::Undone, O::Stays, O::Ended, O::Ended},
     false},
    {"the about box",
     {},
     [](Cell& c) {
         for (int attempt = 0; attempt < 30 && c.shown("Über...", 1000).isEmpty(); ++attempt) {
             c.session.key("alt+h");
             c.session.key("f");
         }
         return c.shown("Über...", 1000);
     },
     {O::Ended, O::Closed, O::Closed, O::Undone, O::Stays, O::Ended, O::Ended},
     false},
    // A menu has no frame: the window manager's buttons do not reach it.
    {"the context menu",
     {QStringLiteral("X11.DSK")},
     [](Cell& c) {
         c.hotfield();
         for (int attempt = 0; attempt < 30 && !c.menuOpen(); ++attempt)
             c.session.key("Menu");
         return QString();
     },
     {O::Ended, O::NoControl, O::Closed, O::NoControl, O::Stays, O::Ended, O::Ended},
     true},
};

class StateTable : public ::testing::TestWithParam<std::size_t>
{
};

TEST_P(StateTable, EachOutsideEventHasItsOutcome)
{
    const Row& row = kRows[GetParam()];
    for (const bool windowManager : {true, false}) {
        if (!windowManager && !row.withoutWindowManager)
            continue;
        for (std::size_t e = 0; e < std::size(kEvents); ++e) {
            const Event event = kEvents[e];
            Outcome expected = row.outcomes[e];
            // Without a window manager there is no close button and nobody minimises.
            if (!windowManager && (event == Event::CloseButton || event == Event::WmMinimise))
                continue;
            if (expected == Outcome::NoControl)
                continue;
            // Without a window manager there is nowhere to minimise to: nothing happens.
            if (!windowManager && expected == Outcome::Minimised)
                expected = Outcome::Stays;
            SCOPED_TRACE(::testing::Message() << row.name << " × " << nameOf(event)
                                              << (windowManager ? ", openbox" : ", no window manager"));
            Cell cell(windowManager, row.arguments);
            ASSERT_FALSE(cell.desktop.isEmpty());
            const QString window = row.reach(cell);
            const bool isMenu = QString::fromUtf8(row.name) == QStringLiteral("the context menu");
            ASSERT_TRUE(isMenu ? cell.menuOpen() : !window.isEmpty()) << "state not reached";
            ASSERT_TRUE(cell.session.inputTaken(cell.desktop));
            happen(cell, event, window);
            check(cell, expected, window);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, StateTable, ::testing::Range<std::size_t>(0, std::size(kRows)),
                         [](const auto& info) {
                             QString name = QString::fromUtf8(kRows[info.param].name);
                             QString id;
                             for (const QChar c : name)
                                 if (c.isLetterOrNumber() && c.unicode() < 128)
                                     id += c;
                             return id.toStdString();
                         });

} // namespace
