// The help engine client and the real hlpview on an X server of their own: one viewer per help
// file takes every command, and a missing help file is reported by the viewer itself.

#include "TestApp.h"
#include "X11Session.h"
#include "platform/HelpEngine.h"

#include <QFile>
#include <csignal>
#include <gtest/gtest.h>

using platform::HelpCommand;
using testing_support::X11Session;

namespace {

// Alive and not merely waiting to be reaped: a detached viewer's parent is whoever adopts it.
bool alive(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.size() > close + 2 && line[close + 2] != 'Z';
}

const QString JumpToRegie = QStringLiteral("JumpID(\"\", \"regie\")");
const QString ContentsCaption = QStringLiteral("Hilfe - Zentaro-Hilfe: Inhalt");
const QString RegieCaption = QStringLiteral("Hilfe - Der Regie Dialog");

class HelpViewerSession : public ::testing::Test
{
protected:
    HelpViewerSession() : session(1024, 768, true)
    {
        testing_support::testApp();
        // The viewers this test starts inherit this environment: our display, our own
        // run-time folder for their sockets, and the freshly built hlpview on the PATH.
        for (const QString& entry : session.env())
            qputenv(entry.section('=', 0, 0).toLocal8Bit(), entry.section('=', 1).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", testing_support::makeTempDir().toLocal8Bit());
        qputenv("PATH", QByteArray(ZT_BIN_DIR ":") + qgetenv("PATH"));
    }

    ~HelpViewerSession() override
    {
        for (pid_t pid : viewers)
            ::kill(pid, SIGTERM);
    }

    // A copy of the shipped help file in a folder of its own, so each test has its own viewer.
    QString helpFileCopy()
    {
        const QString path = testing_support::makeTempDir() + "/ZT.HLP";
        EXPECT_TRUE(QFile::copy(testing_support::sourcePath("resources/ZT.HLP"), path));
        return path;
    }

    QStringList viewerWindows() const
    {
        return session.xdotool({"search", "--onlyvisible", "--name", "^Hilfe - "})
            .out.split('\n', Qt::SkipEmptyParts);
    }

    pid_t pidOf(const QString& window)
    {
        const pid_t pid = session.xdotool({"getwindowpid", window}).out.trimmed().toInt();
        if (pid > 0 && !viewers.contains(pid))
            viewers << pid;
        return pid;
    }

    X11Session session;
    QList<pid_t> viewers;
};

TEST_F(HelpViewerSession, EveryCommandGoesToTheOneViewerOfTheFile)
{
    const QString file = helpFileCopy();
    ASSERT_TRUE(platform::winHelp(file, HelpCommand::Contents));
    const QString window = session.waitForWindow(ContentsCaption);
    ASSERT_FALSE(window.isEmpty());
    const pid_t viewer = pidOf(window);
    ASSERT_GT(viewer, 0);

    ASSERT_TRUE(platform::winHelp(file, HelpCommand::Macro, JumpToRegie));
    EXPECT_EQ(session.waitForWindow(RegieCaption), window) << "the same window shows the new topic";

    ASSERT_TRUE(platform::winHelp(file, HelpCommand::PartialKey, ""));
    EXPECT_FALSE(session.waitForWindow("Suchen").isEmpty());
    // The next request closes the search the user left open.
    ASSERT_TRUE(platform::winHelp(file, HelpCommand::HelpOnHelp));
    EXPECT_EQ(session.waitForWindow("Hilfe - Hilfe benutzen"), window);
    EXPECT_TRUE(testing_support::waitUntil([&] { return session.windowsNamed("Suchen", true).isEmpty(); }));

    EXPECT_EQ(viewerWindows(), QStringList{window});
    EXPECT_EQ(pidOf(window), viewer);
}

TEST_F(HelpViewerSession, TwoCommandsAtOnceEndOnTheSecond)
{
    // The director dialog's help button asks for the contents and jumps to its topic at once,
    // before the viewer it starts can listen.
    const QString file = helpFileCopy();
    ASSERT_TRUE(platform::winHelp(file, HelpCommand::Contents));
    ASSERT_TRUE(platform::winHelp(file, HelpCommand::Macro, JumpToRegie));
    const QString window = session.waitForWindow(RegieCaption);
    ASSERT_FALSE(window.isEmpty());
    pidOf(window);
    // Give a second viewer, had one been started, the time to show itself.
    EXPECT_FALSE(testing_support::waitUntil([&] { return viewerWindows().size() > 1; }, 2000));
    EXPECT_EQ(viewerWindows(), QStringList{window});
}

TEST_F(HelpViewerSession, AMissingHelpFileIsReportedByTheViewer)
{
    const QString file = testing_support::makeTempDir() + "/ZT.HLP";
    ASSERT_TRUE(platform::winHelp(file, HelpCommand::Contents)) << "the viewer was reached";
    const QString box = session.waitForWindow("Fehler");
    ASSERT_FALSE(box.isEmpty());
    const pid_t viewer = pidOf(box);
    ASSERT_GT(viewer, 0);
    EXPECT_TRUE(viewerWindows().isEmpty());

    // Confirmed, the box goes, and with nothing to show the viewer ends.
    session.xdotool({"windowactivate", "--sync", box});
    session.xdotool({"key", "Return"});
    EXPECT_TRUE(testing_support::waitUntil([&] { return !alive(viewer); }));
}

} // namespace
