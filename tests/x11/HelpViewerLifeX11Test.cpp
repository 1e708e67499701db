// The help viewer's life on a real display: one viewer per display, a way to close it without
// a window manager, a place beside zt's menu bar, no second viewer beside a stopped one, its
// socket gone however it ends, and what each outside event does to it while zt runs.

#include "platform/help/HelpEngine.h"
#include "tests/support/RunningZt.h"
#include "tests/support/TestApp.h"
#include "tests/support/X11Session.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using platform::HelpCommand;
using namespace testing_support;

namespace {

const QString kContentsCaption = QStringLiteral("Hilfe - Zentaro-Hilfe: Inhalt");
constexpr int kPatienceMs = 20000;

// The hlpview processes that run on `x`'s display.
QList<pid_t> viewersOn(const X11Session& x)
{
    QList<pid_t> pids;
    for (const QString& pid : x.run("pgrep", {"-x", "hlpview"}).out.split('\n', Qt::SkipEmptyParts)) {
        QFile environ("/proc/" + pid + "/environ");
        if (environ.open(QIODevice::ReadOnly) &&
            environ.readAll().split('\0').contains("DISPLAY=" + x.display().toUtf8()) &&
            testing_support::processAlive(pid.toInt()))
            pids << pid.toInt();
    }
    return pids;
}

// Where `window`'s own area lies on the screen, inside the frame a window manager gives it.
QRect clientArea(const X11Session& x, const QString& window)
{
    QMap<QString, int> values;
    for (const QString& line : x.run("xwininfo", {"-id", window}).out.split('\n'))
        values[line.section(':', 0, 0).trimmed()] = line.section(':', 1).trimmed().toInt();
    return {values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"],
            values["Height"]};
}

void endViewersOn(const X11Session& x)
{
    for (pid_t pid : viewersOn(x)) {
        ::kill(pid, SIGCONT);
        ::kill(pid, SIGTERM);
    }
}

// What the viewers leave in the run-time folder: their sockets and whatever lies beside them.
QStringList viewerFilesIn(const QString& runtimeDir)
{
    return QDir(runtimeDir).entryList({"zt-hlpview-*"}, QDir::AllEntries | QDir::System | QDir::Hidden);
}

bool hasSocketIn(const QString& runtimeDir)
{
    for (const QString& name : viewerFilesIn(runtimeDir))
        if (QFileInfo(runtimeDir + "/" + name).suffix().isEmpty())
            return true;
    return false;
}

class HelpViewerLife : public ::testing::Test
{
protected:
    HelpViewerLife() : runtimeDir(makeTempDir()), helpFile(makeTempDir() + "/ZT.HLP")
    {
        testApp();
        EXPECT_TRUE(QFile::copy(sourcePath("resources/ZT.HLP"), helpFile));
    }

    // A viewer started by hand on `x` with the contents of the test's help file.
    std::unique_ptr<Process> startViewer(const X11Session& x, const QStringList& extraEnv = {})
    {
        return std::make_unique<Process>(ZT_BIN_DIR "/hlpview", QStringList{"--contents", helpFile},
                                         x.env() + QStringList{"XDG_RUNTIME_DIR=" + runtimeDir} + extraEnv);
    }

    // This test process calls the help engine as zt does, on `x`'s display.
    void callFrom(const X11Session& x)
    {
        for (const QString& entry : x.env())
            qputenv(entry.section('=', 0, 0).toLocal8Bit(), entry.section('=', 1).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", runtimeDir.toLocal8Bit());
        qputenv("PATH", QByteArray(ZT_BIN_DIR ":") + qgetenv("PATH"));
    }

    // zt on the monitor whose top left corner is `monitor`.
    std::unique_ptr<RunningZt> startZt(const X11Session& x, const QStringList& extraEnv = {},
                                       QPoint monitor = {})
    {
        auto zt = std::make_unique<RunningZt>(
            x, makeTempDir(), RunningZt::Start{{}, QStringList{"XDG_RUNTIME_DIR=" + runtimeDir} + extraEnv});
        // No theme: the menu bar shows.
        EXPECT_TRUE(zt->waitUntilStarted([&](const QImage& screen) {
            return RunningZt::menuBarShown(screen.copy(QRect(monitor, screen.size())));
        }));
        return zt;
    }

    // F1 in zt: the viewer's window once it shows.
    QString pressF1(const X11Session& x)
    {
        const QString desktop = x.windowsNamed("Zentaro", true).value(0);
        x.xdotool({"windowfocus", "--sync", desktop});
        x.key("F1");
        return x.waitForWindow(kContentsCaption, kPatienceMs);
    }

    QString runtimeDir;
    QString helpFile;
};

TEST_F(HelpViewerLife, EachDisplayHasAViewerOfItsOwn)
{
    const X11Session one(640, 480, false);
    const X11Session two(640, 480, false);
    callFrom(one);
    ASSERT_TRUE(platform::winHelp(helpFile, HelpCommand::Contents));
    const QString first = one.waitForWindow(kContentsCaption, kPatienceMs);
    ASSERT_FALSE(first.isEmpty());

    callFrom(two);
    EXPECT_TRUE(platform::winHelp(helpFile, HelpCommand::Contents));
    EXPECT_FALSE(two.waitForWindow(kContentsCaption, kPatienceMs).isEmpty())
        << "the help shows on the display that asked for it";
    EXPECT_EQ(viewersOn(one).size(), 1);
    EXPECT_EQ(viewersOn(two).size(), 1);
    // Both sockets lie in the user's own folder, and only there.
    EXPECT_TRUE(waitUntil([&] { return viewerFilesIn(runtimeDir).size() >= 2; }));
    endViewersOn(one);
    endViewersOn(two);
}

TEST_F(HelpViewerLife, WithoutAWindowManagerTheViewerClosesByKeyOrButton)
{
    const X11Session x(800, 600, false);
    struct Way
    {
        const char* name;
        std::function<void(const QString& window)> close;
    };
    const std::vector<Way> ways = {
        {"Escape", [&](const QString&) { x.key("Escape"); }},
        {"Ctrl+W", [&](const QString&) { x.key("ctrl+w"); }},
        {"Alt+F4", [&](const QString&) { x.key("alt+F4"); }},
        // "Schließen" stands at the right end of the row of buttons.
        {"Schließen",
         [&](const QString& window) {
             x.clickIn(window, {x.geometryOf(window).width() - 30, 22});
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        auto viewer = startViewer(x);
        const QString window = x.waitForWindow(kContentsCaption, kPatienceMs);
        ASSERT_FALSE(window.isEmpty());
        ASSERT_TRUE(waitUntil([&] { return hasSocketIn(runtimeDir); }));
        x.xdotool({"windowfocus", "--sync", window});
        ASSERT_TRUE(x.inputTaken(window));
        way.close(window);
        EXPECT_EQ(viewer->waitFor(std::chrono::milliseconds(kPatienceMs)), 0);
        EXPECT_EQ(viewerFilesIn(runtimeDir).join(' ').toStdString(), "");
    }
}

TEST_F(HelpViewerLife, TheViewerLeavesNothingBehindHoweverItEnds)
{
    struct End
    {
        const char* name;
        std::function<void(X11Session& x, Process& viewer)> end;
    };
    const std::vector<End> ends = {
        {"SIGTERM", [](X11Session&, Process& viewer) { ::kill(viewer.pid(), SIGTERM); }},
        {"SIGHUP", [](X11Session&, Process& viewer) { ::kill(viewer.pid(), SIGHUP); }},
        {"SIGINT", [](X11Session&, Process& viewer) { ::kill(viewer.pid(), SIGINT); }},
        {"display lost", [](X11Session& x, Process&) { x.killServer(); }},
    };
    for (const End& end : ends) {
        SCOPED_TRACE(end.name);
        X11Session x(640, 480, false);
        auto viewer = startViewer(x);
        ASSERT_FALSE(x.waitForWindow(kContentsCaption, kPatienceMs).isEmpty());
        ASSERT_TRUE(waitUntil([&] { return hasSocketIn(runtimeDir); }));
        end.end(x, *viewer);
        EXPECT_TRUE(viewer->waitFor(std::chrono::milliseconds(kPatienceMs)).has_value());
        EXPECT_EQ(viewerFilesIn(runtimeDir).join(' ').toStdString(), "");
    }
}

TEST_F(HelpViewerLife, AViewerKilledOutrightIsReplacedByTheNextRequest)
{
    // SIGKILL runs no code: the socket and the lock stay, and must not keep the next viewer out.
    const X11Session x(640, 480, false);
    auto killed = startViewer(x);
    ASSERT_FALSE(x.waitForWindow(kContentsCaption, kPatienceMs).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return hasSocketIn(runtimeDir); }));
    ::kill(killed->pid(), SIGKILL);
    ASSERT_TRUE(killed->waitFor(std::chrono::milliseconds(kPatienceMs)).has_value());
    ASSERT_TRUE(waitUntil([&] { return x.windowsNamed(kContentsCaption).isEmpty(); }));
    ASSERT_EQ(viewerFilesIn(runtimeDir).size(), 2);

    callFrom(x);
    EXPECT_TRUE(platform::winHelp(helpFile, HelpCommand::Contents));
    EXPECT_FALSE(x.waitForWindow(kContentsCaption, kPatienceMs).isEmpty());
    EXPECT_EQ(viewersOn(x).size(), 1);
    endViewersOn(x);
    EXPECT_TRUE(waitUntil([&] { return viewerFilesIn(runtimeDir).isEmpty(); }));
}

TEST_F(HelpViewerLife, AStoppedViewerGetsNoSecondViewerBesideIt)
{
    // Stopped right after this caller started it, while it may still be starting up, and after
    // it has run for a while (started by another program). Either way the calls come back, no
    // second window shows, and once the viewer runs again it is the only one.
    // The caller's memory of the viewer it started lasts a few seconds, and the next display may
    // get the same number: the case without it comes first.
    for (const bool startedHere : {false, true}) {
        SCOPED_TRACE(startedHere ? "started by this caller a moment ago" : "running for a while");
        const X11Session x(800, 600, false);
        callFrom(x);
        std::unique_ptr<Process> byHand;
        if (startedHere) {
            ASSERT_TRUE(platform::winHelp(helpFile, HelpCommand::Contents));
        } else {
            byHand = startViewer(x);
        }
        const QString window = x.waitForWindow(kContentsCaption, kPatienceMs);
        ASSERT_FALSE(window.isEmpty());
        const QList<pid_t> started = viewersOn(x);
        ASSERT_EQ(started.size(), 1);
        const pid_t viewer = started.front();

        ::kill(viewer, SIGSTOP);
        for (int press = 0; press < 3; ++press) {
            const bool reached = platform::winHelp(helpFile, HelpCommand::HelpOnHelp);
            EXPECT_TRUE(startedHere || !reached) << "a viewer that does not answer is not reached";
        }
        EXPECT_TRUE(startedHere || viewersOn(x) == QList<pid_t>{viewer}) << "nothing was started";
        EXPECT_EQ(
            x.xdotool({"search", "--onlyvisible", "--name", "^Hilfe"}).out.split('\n', Qt::SkipEmptyParts),
            QStringList{window});
        ::kill(viewer, SIGCONT);
        // Whatever was started to carry a request over hands it on and ends.
        EXPECT_TRUE(waitUntil([&] { return viewersOn(x) == QList<pid_t>{viewer}; }, kPatienceMs))
            << viewersOn(x).size() << " viewers";

        // Running again, it takes the next request.
        ASSERT_TRUE(platform::winHelp(helpFile, HelpCommand::Contents));
        EXPECT_EQ(x.waitForWindow(kContentsCaption, kPatienceMs), window);
        EXPECT_EQ(viewersOn(x), QList<pid_t>{viewer});
        endViewersOn(x);
        EXPECT_TRUE(waitUntil([&] { return viewerFilesIn(runtimeDir).isEmpty(); }));
    }
}

TEST_F(HelpViewerLife, TheViewerOpensBelowZtsMenuBarOnItsScreen)
{
    for (const bool windowManager : {false, true}) {
        for (const char* scale : {"1", "2"}) {
            SCOPED_TRACE(std::string(windowManager ? "openbox" : "no window manager") + ", scale " + scale);
            const X11Session x(1024, 768, windowManager);
            auto zt = startZt(x, {QStringLiteral("QT_SCALE_FACTOR=") + scale});
            const QImage before = x.screenshot();
            const QString window = pressF1(x);
            ASSERT_FALSE(window.isEmpty());
            ASSERT_TRUE(x.inputTaken(window));
            const QImage after = x.screenshot();
            after.save(QStringLiteral("%1/viewer-%2-scale%3.png")
                           .arg(QDir::tempPath(), windowManager ? "openbox" : "plain", scale));
            // The menu bar (the top rows, at either scale) is on the screen as it was.
            const int menuRows = 18 * QByteArray(scale).toInt();
            EXPECT_EQ(before.copy(0, 0, before.width(), menuRows), after.copy(0, 0, after.width(), menuRows));
            EXPECT_TRUE(QRect(0, 0, 1024, 768).contains(x.geometryOf(window)));
            endViewersOn(x);
        }
    }
}

TEST_F(HelpViewerLife, TheViewerOpensOnTheMonitorZtCovers)
{
    // Two monitors side by side; zt covers the primary one, which does not start at the origin.
    const QRect primary(1024, 256, 800, 600);
    for (const bool windowManager : {false, true}) {
        SCOPED_TRACE(windowManager ? "openbox" : "no window manager");
        const X11Session x(2048, 1024, windowManager);
        x.run("xrandr", {"--setmonitor", "*P", "800/1x600/1+1024+256", "screen"});
        x.run("xrandr", {"--setmonitor", "O", "1024/1x768/1+0+0", "none"});
        auto zt = startZt(x, {}, primary.topLeft());
        const QString window = pressF1(x);
        ASSERT_FALSE(window.isEmpty());
        ASSERT_TRUE(x.inputTaken(window));
        const QRect client = clientArea(x, window);
        EXPECT_TRUE(primary.contains(client))
            << client.x() << "," << client.y() << " " << client.width() << "x" << client.height();
        // Below zt's menu bar, whose top row is the monitor's.
        EXPECT_GE(client.top(), primary.top() + 18);
        endViewersOn(x);
    }
}

// What becomes of the viewer.
enum class Viewer { Open, Minimised, Gone };

// The help viewer's row of zt's state table: zt runs with the viewer open beside it, and one
// outside event comes. Each cell starts afresh.
struct Cell
{
    const char* event;
    std::function<void(X11Session& x, RunningZt& zt, const QString& viewer)> happen;
    bool ztRuns;
    Viewer viewer;
};

class HelpViewerRow : public HelpViewerLife
{
protected:
    void check(bool windowManager, const std::vector<Cell>& cells)
    {
        for (const Cell& cell : cells) {
            SCOPED_TRACE(cell.event);
            X11Session x(1024, 768, windowManager);
            auto zt = startZt(x);
            const QString viewer = pressF1(x);
            ASSERT_FALSE(viewer.isEmpty());
            const QList<pid_t> pids = viewersOn(x);
            ASSERT_EQ(pids.size(), 1);
            ASSERT_TRUE(x.inputTaken(viewer));

            const QString desktop = zt->waitForWindow();
            cell.happen(x, *zt, viewer);
            if (!cell.ztRuns) {
                EXPECT_TRUE(zt->process().waitFor(std::chrono::milliseconds(kPatienceMs)).has_value());
            }
            // What the viewer does shows first that the event arrived; one that leaves it open has
            // been taken once the viewer answers a ping sent after it.
            switch (cell.viewer) {
            case Viewer::Gone:
                EXPECT_TRUE(
                    waitUntil([&] { return !testing_support::processAlive(pids.front()); }, kPatienceMs));
                EXPECT_EQ(viewerFilesIn(runtimeDir).join(' ').toStdString(), "");
                break;
            case Viewer::Minimised:
                EXPECT_TRUE(waitUntil(
                    [&] {
                        return x.run("xprop", {"-id", viewer, "_NET_WM_STATE"}).out.contains("HIDDEN");
                    },
                    kPatienceMs));
                [[fallthrough]];
            case Viewer::Open:
                EXPECT_TRUE(x.inputTaken(viewer));
                EXPECT_TRUE(testing_support::processAlive(pids.front()));
                EXPECT_TRUE(hasSocketIn(runtimeDir));
                break;
            }
            if (cell.ztRuns) {
                // zt has taken what reached it by then, and still runs a moment later.
                EXPECT_TRUE(x.inputTaken(desktop));
                EXPECT_FALSE(zt->process().waitFor(std::chrono::milliseconds(1500)).has_value());
            }
            endViewersOn(x);
            EXPECT_TRUE(waitUntil([&] { return viewerFilesIn(runtimeDir).isEmpty(); }, kPatienceMs));
        }
    }

    static void ztexit(X11Session& x)
    {
        Process exit(ZT_BIN_DIR "/ztexit", {}, x.env());
        EXPECT_EQ(exit.waitFor(std::chrono::milliseconds(kPatienceMs)), 0);
    }
    static void escapeIn(X11Session& x, const QString& viewer)
    {
        x.xdotool({"windowactivate", "--sync", viewer});
        x.xdotool({"windowfocus", "--sync", viewer});
        x.key("Escape");
    }
    static void displayLost(X11Session& x) { x.killServer(); }
};

TEST_F(HelpViewerRow, UnderAWindowManager)
{
    check(true,
          {
              {"ztexit", [](X11Session& x, RunningZt&, const QString&) { ztexit(x); }, false, Viewer::Open},
              {"close button",
               [](X11Session& x, RunningZt&, const QString& viewer) {
                   // The frame's close button, at the right end of its title bar.
                   const QStringList extents =
                       x.run("xprop", {"-id", viewer, "_NET_FRAME_EXTENTS"}).out.section('=', 1).split(',');
                   ASSERT_EQ(extents.size(), 4);
                   const QRect client = clientArea(x, viewer);
                   const int right = client.right() + extents[1].trimmed().toInt();
                   const int title = extents[2].trimmed().toInt();
                   x.clickAt({right - 10, client.top() - title / 2});
               },
               true, Viewer::Gone},
              {"Escape", [](X11Session& x, RunningZt&, const QString& viewer) { escapeIn(x, viewer); }, true,
               Viewer::Gone},
              {"minimise",
               [](X11Session& x, RunningZt&, const QString& viewer) {
                   x.xdotool({"windowminimize", viewer});
               },
               true, Viewer::Minimised},
              {"F2 in zt",
               [](X11Session& x, RunningZt&, const QString&) {
                   const QString desktop = x.windowsNamed("Zentaro", true).value(0);
                   x.xdotool({"windowactivate", "--sync", desktop});
                   x.key("F2");
               },
               true, Viewer::Open},
              {"SIGTERM to zt", [](X11Session&, RunningZt& zt, const QString&) { ::kill(zt.pid(), SIGTERM); },
               false, Viewer::Open},
              {"display lost", [](X11Session& x, RunningZt&, const QString&) { displayLost(x); }, false,
               Viewer::Gone},
          });
}

TEST_F(HelpViewerRow, WithoutAWindowManager)
{
    // No frame, no close button, no minimise: the viewer's own button takes the close button's
    // place, and a minimise request finds nobody to carry it out.
    check(false, {
                     {"Schließen",
                      [](X11Session& x, RunningZt&, const QString& viewer) {
                          x.clickIn(viewer, {x.geometryOf(viewer).width() - 30, 22});
                      },
                      true, Viewer::Gone},
                     {"Escape", [](X11Session& x, RunningZt&, const QString& viewer) { escapeIn(x, viewer); },
                      true, Viewer::Gone},
                     {"minimise",
                      [](X11Session& x, RunningZt&, const QString& viewer) {
                          x.xdotool({"windowminimize", viewer});
                      },
                      true, Viewer::Open},
                     {"display lost", [](X11Session& x, RunningZt&, const QString&) { displayLost(x); },
                      false, Viewer::Gone},
                 });
}

} // namespace
