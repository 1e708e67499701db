// The help engine client and the real hlpview on an X server of their own: one viewer per help
// file takes every command, and a missing help file is reported by the viewer itself.

#include "helpviewer/HelpServer.h"
#include "platform/help/HelpEngine.h"
#include "platform/help/LocalSocket.h"
#include "tests/support/TestApp.h"
#include "tests/support/X11Session.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>

using platform::HelpCommand;
using testing_support::X11Session;

namespace {

QStringList descriptorsOf(pid_t pid)
{
    return QDir(QStringLiteral("/proc/%1/fd").arg(pid))
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
}

// The descriptor limit that leaves `pid` exactly `free` more descriptors.
rlim_t limitLeaving(pid_t pid, int free)
{
    QSet<int> open;
    for (const QString& fd : descriptorsOf(pid))
        open.insert(fd.toInt());
    int limit = 0;
    for (int left = free; left > 0; ++limit)
        if (!open.contains(limit))
            --left;
    return static_cast<rlim_t>(limit);
}

// Connections to `socket` that never send a command, as a stuck program of the same user makes.
std::vector<platform::FileDescriptor> idleCallers(const QString& socket, int count)
{
    std::vector<platform::FileDescriptor> callers;
    for (int i = 0; i < count; ++i)
        if (auto caller = platform::connectLocal(socket, std::chrono::milliseconds(2000)))
            callers.push_back(std::move(caller));
    return callers;
}

// True once the viewer has closed every one of `callers` without a word.
bool allLetGo(const std::vector<platform::FileDescriptor>& callers)
{
    for (const auto& caller : callers) {
        char byte = 0;
        const ssize_t n = ::recv(caller.get(), &byte, 1, MSG_PEEK);
        if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)))
            return false;
    }
    return true;
}

const QString kJumpToRegie = QStringLiteral("JumpID(\"\", \"regie\")");
const QString kContentsCaption = QStringLiteral("Hilfe - Zentaro-Hilfe: Inhalt");
const QString kRegieCaption = QStringLiteral("Hilfe - Der Regie Dialog");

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

    // The contents of `file` asked for and shown: the viewer's window and process (empty and 0
    // when it did not come).
    struct Viewer
    {
        QString window;
        pid_t pid = 0;
    };
    Viewer showContents(const QString& file)
    {
        if (!platform::winHelp(file, HelpCommand::Contents))
            return {};
        const QString window = session.waitForWindow(kContentsCaption);
        return {window, window.isEmpty() ? 0 : pidOf(window)};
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
    const Viewer shown = showContents(file);
    const QString& window = shown.window;
    const pid_t viewer = shown.pid;
    ASSERT_FALSE(window.isEmpty());
    ASSERT_GT(viewer, 0);

    ASSERT_TRUE(platform::winHelp(file, HelpCommand::Macro, kJumpToRegie));
    EXPECT_EQ(session.waitForWindow(kRegieCaption), window) << "the same window shows the new topic";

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
    ASSERT_TRUE(platform::winHelp(file, HelpCommand::Macro, kJumpToRegie));
    const QString window = session.waitForWindow(kRegieCaption);
    ASSERT_FALSE(window.isEmpty());
    pidOf(window);
    // Give a second viewer, had one been started, the time to show itself.
    EXPECT_FALSE(testing_support::waitUntil([&] { return viewerWindows().size() > 1; }, 2000));
    EXPECT_EQ(viewerWindows(), QStringList{window});
}

TEST_F(HelpViewerSession, IdleCallersNeitherCrowdNorSilenceTheViewer)
{
    const QString file = helpFileCopy();
    const Viewer shown = showContents(file);
    const QString& window = shown.window;
    const pid_t viewer = shown.pid;
    ASSERT_FALSE(window.isEmpty());
    ASSERT_GT(viewer, 0);
    const QString socket = platform::helpServerName(file);
    const qsizetype idle = descriptorsOf(viewer).size();

    // A crowd that sends nothing: the viewer holds only a few of them at a time and lets each
    // go within a few seconds.
    auto crowd = idleCallers(socket, 100);
    ASSERT_EQ(crowd.size(), 100u);
    qsizetype most = 0;
    EXPECT_TRUE(testing_support::waitUntil(
        [&] {
            most = std::max(most, descriptorsOf(viewer).size());
            return allLetGo(crowd);
        },
        15000));
    EXPECT_LE(most, idle + help::HelpServer::kMaxWaitingCallers + 2);
    crowd.clear();

    // Out of descriptors, it keeps its socket and still takes the next real request.
    rlimit limit{};
    ASSERT_EQ(::prlimit(viewer, RLIMIT_NOFILE, nullptr, &limit), 0);
    limit.rlim_cur = limitLeaving(viewer, 3);
    ASSERT_EQ(::prlimit(viewer, RLIMIT_NOFILE, &limit, nullptr), 0);
    crowd = idleCallers(socket, 100);
    ASSERT_EQ(crowd.size(), 100u);
    ASSERT_TRUE(platform::winHelp(file, HelpCommand::Macro, kJumpToRegie));
    EXPECT_EQ(session.waitForWindow(kRegieCaption), window);
    struct stat info = {};
    EXPECT_EQ(::lstat(QFile::encodeName(socket).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_TRUE(testing_support::waitUntil([&] { return allLetGo(crowd); }, 15000));
    EXPECT_TRUE(platform::sendHelpCommand(socket, HelpCommand::Contents, {}));
    EXPECT_EQ(session.waitForWindow(kContentsCaption), window);
    EXPECT_EQ(viewerWindows(), QStringList{window});
}

TEST_F(HelpViewerSession, WithoutAFolderOfItsOwnTheViewerRunsAlone)
{
    // No XDG_RUNTIME_DIR, and where its own folder would go, one that anyone may change.
    const QString tmp = testing_support::makeTempDir();
    const QString fallback = tmp + "/zt-runtime-" + QString::number(::geteuid());
    QDir().mkpath(fallback);
    ::chmod(QFile::encodeName(fallback).constData(), 0777);
    const QString file = helpFileCopy();
    testing_support::Process viewer(ZT_BIN_DIR "/hlpview", {"--search=Regie", file},
                                    session.env() << "XDG_RUNTIME_DIR="
                                                  << "TMPDIR=" + tmp);
    const QString search = session.waitForWindow("Suchen");
    ASSERT_FALSE(search.isEmpty()) << "the search shows, without a word about the socket";
    EXPECT_EQ(pidOf(search), viewer.pid());
    // Past its start-up: the viewer answers a ping sent after it.
    EXPECT_TRUE(session.inputTaken(search));
    EXPECT_TRUE(session.windowsNamed("Fehler").isEmpty());
    EXPECT_EQ(QDir(fallback).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList{});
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
    session.key("Return");
    EXPECT_TRUE(testing_support::waitUntil([&] { return !testing_support::processAlive(viewer); }));
}

} // namespace
