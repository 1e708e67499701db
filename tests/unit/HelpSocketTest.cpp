// The help viewer's socket: it lives only in a folder that is the user's own, so another user
// can neither receive the viewer's commands nor stand in for the viewer; and the viewer
// answers only callers of its own user.

#include "helpviewer/HelpServer.h"
#include "platform/help/HelpEngine.h"
#include "platform/help/LocalSocket.h"
#include "resources/SharedNames.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestApp.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using platform::HelpCommand;
using namespace testing_support;
using namespace std::chrono_literals;

namespace {

std::string local(const QString& path)
{
    // POSIX calls need the path in the file system's byte encoding.
    return QFile::encodeName(path).toStdString();
}

bool isRoot()
{
    // Acting as another user needs an effective user id of 0; without it those tests are skipped
    // and those cases are left out.
    return ::geteuid() == 0;
}

// Environment variables changed for as long as it lives.
class ScopedEnvironment
{
public:
    // Puts back every variable touched, with its value from before the first set, unsetting those
    // that were unset before.
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved_)
            value ? qputenv(name.c_str(), *value) : qunsetenv(name.c_str());
    }
    void set(const char* name, const std::optional<QString>& value)
    {
        // Only the first set of a name records its old value, so later sets cannot overwrite what
        // must be restored.
        if (!saved_.contains(name))
            saved_[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        value ? qputenv(name, QFile::encodeName(*value)) : qunsetenv(name);
    }

private:
    // Maps each variable name to its value before the first set, or to nullopt if it was unset
    // then.
    std::map<std::string, std::optional<QByteArray>> saved_;
};

// A folder with the given mode, whatever the umask.
QString makeFolder(const QString& path, mode_t mode)
{
    ::mkdir(local(path).c_str(), 0700);
    ::chmod(local(path).c_str(), mode);
    // chmod sets the exact mode, which the umask cannot change; if the folder already existed,
    // mkdir fails and only the mode is changed.
    return path;
}

// A temporary folder that every user may use, as /tmp is.
QString sharedTempDir()
{
    // 01777 is world-writable with the sticky bit set.
    return makeFolder(makeTempDir(), 01777);
}

// `path` made as a folder by the user "nobody", mode 0700.
void makeForeignFolder(const QString& path)
{
    // The folder is made in a child process that first gives up root, so its owner is another
    // user; the child reports "made" or "failed" as text.
    ASSERT_EQ(runInChild([&] {
                  dropRootRights();
                  return std::string(::mkdir(local(path).c_str(), 0700) == 0 ? "made" : "failed");
              }),
              "made");
}

QString ownFallback(const QString& tmp)
{
    // The fallback folder expected under TMPDIR, named by effective user id: for user 1000 it is
    // tmp + "/zt-runtime-1000".
    return tmp + "/zt-runtime-" + QString::number(::geteuid());
}

TEST(HelpSocketFolder, XdgRuntimeDirOnlyWhenItIsTheUsersOwnAlone)
{
    platform::setHelpNames(programs::helpNames());
    ScopedEnvironment env;
    const QString base = sharedTempDir();
    const QString own = makeFolder(base + "/own", 0700);
    const QString wide = makeFolder(base + "/wide", 0755);
    const QString group = makeFolder(base + "/group", 0770);
    const QString link = base + "/link";
    ::symlink(local(own).c_str(), local(link).c_str());
    writeFile(base + "/file", "x");

    struct Case
    {
        std::optional<QString> runtime;
        bool usable;
    };
    // Only an absolute path to a real folder (not a link), owned by the user, with mode 0700 and
    // room for the socket name, is used; every other case falls back.
    std::vector<Case> cases{
        {own, true},
        {wide, false},
        {group, false},
        {link, false},
        {base + "/file", false},
        {base + "/missing", false},
        {std::nullopt, false},
        {QString(), false},
        {"own", false},                         // not absolute: would change with the current folder
        {own + "/" + QString(100, 'x'), false}, // the socket's name would not fit its address
    };
    if (isRoot()) {
        makeForeignFolder(base + "/foreign");
        cases.push_back({base + "/foreign", false});
    }
    // The long folder really exists, so it is refused only because the socket path would not fit
    // in sockaddr_un's sun_path.
    makeFolder(own + "/" + QString(100, 'x'), 0700);

    // Each case has a temporary folder of its own (made before TMPDIR points elsewhere).
    std::vector<QString> tmps;
    for (std::size_t i = 0; i < cases.size(); ++i)
        tmps.push_back(makeTempDir());
    // Each case points TMPDIR at a fresh folder, so a fallback made in one case cannot be picked
    // up by the next.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const QString tmp = tmps[i];
        env.set("TMPDIR", tmp);
        env.set("XDG_RUNTIME_DIR", c.runtime);
        const QString want = c.usable ? *c.runtime : ownFallback(tmp);
        const QString label = c.runtime.value_or("(not set)");
        EXPECT_EQ(platform::helpSocketFolder().toStdString(), want.toStdString()) << label.toStdString();
        // The socket name must lie in the chosen folder and begin with "zt-hlpview-".
        EXPECT_TRUE(platform::helpServerName(tmp + "/ZT.HLP").startsWith(want + "/zt-hlpview-"))
            << label.toStdString();
    }
}

TEST(HelpSocketFolder, NoneAndNoViewerUntilTheProgramsGiveTheNames)
{
    ScopedEnvironment env;
    env.set("XDG_RUNTIME_DIR", std::nullopt);
    const QString tmp = makeTempDir();
    env.set("TMPDIR", tmp);
    // With empty names there must be no folder, no socket name, and winHelp must fail.
    platform::setHelpNames({});
    EXPECT_EQ(platform::helpSocketFolder().toStdString(), "");
    EXPECT_EQ(platform::helpServerName(tmp + "/ZT.HLP").toStdString(), "");
    EXPECT_FALSE(platform::winHelp(tmp + "/ZT.HLP", HelpCommand::Contents));
    EXPECT_TRUE(QDir(tmp).isEmpty()) << "no folder made under a name nobody gave";
    // Puts the names back for the tests that follow.
    platform::setHelpNames(programs::helpNames());
}

TEST(HelpSocketFolder, AFolderOfOurOwnMadeSafelyElseNone)
{
    platform::setHelpNames(programs::helpNames());
    ScopedEnvironment env;
    // With XDG_RUNTIME_DIR unset, only the fallback under TMPDIR can be chosen.
    env.set("XDG_RUNTIME_DIR", std::nullopt);
    const QString elsewhere = makeFolder(makeTempDir() + "/mine", 0700);

    struct Case
    {
        const char* what;
        std::function<void(const QString& fallback)> prepare;
        bool usable;
    };
    // Only a missing folder, which the engine then makes, or an existing 0700 folder of the user's
    // own is used; folders others may enter or change, links of any kind and files all give no
    // folder.
    std::vector<Case> cases{
        {"nothing yet", [](const QString&) {}, true},
        {"our own 0700 folder", [](const QString& f) { makeFolder(f, 0700); }, true},
        {"a folder others may enter", [](const QString& f) { makeFolder(f, 0711); }, false},
        {"a folder anyone may change", [](const QString& f) { makeFolder(f, 0777); }, false},
        {"a link to a folder of ours",
         [&](const QString& f) { ::symlink(local(elsewhere).c_str(), local(f).c_str()); }, false},
        {"a dangling link", [](const QString& f) { ::symlink("/nonexistent", local(f).c_str()); }, false},
        {"a file", [](const QString& f) { writeFile(f, "x"); }, false},
    };
    if (isRoot())
        cases.push_back({"another user's folder", [](const QString& f) { makeForeignFolder(f); }, false});

    std::vector<QString> tmps;
    for (std::size_t i = 0; i < cases.size(); ++i)
        tmps.push_back(sharedTempDir());
    const QString deep = makeFolder(makeTempDir() + "/" + QString(100, 'd'), 0700);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const QString tmp = tmps[i];
        env.set("TMPDIR", tmp);
        const QString fallback = ownFallback(tmp);
        c.prepare(fallback);
        const QString name = platform::helpServerName(tmp + "/ZT.HLP");
        if (c.usable) {
            EXPECT_EQ(platform::helpSocketFolder().toStdString(), fallback.toStdString()) << c.what;
            EXPECT_TRUE(name.startsWith(fallback + "/")) << c.what;
            struct stat info
            {
            };
            // lstat does not follow links, and the mode must be exactly 0700, even when the engine
            // made the folder itself.
            ASSERT_EQ(::lstat(local(fallback).c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0700u) << c.what;
        } else {
            EXPECT_EQ(platform::helpSocketFolder().toStdString(), "") << c.what;
            EXPECT_EQ(name.toStdString(), "") << c.what << ": the viewer runs without a socket";
            // With no socket name, no command can be sent.
            EXPECT_FALSE(platform::sendHelpCommand(name, HelpCommand::Contents, {}));
        }
    }

    // A temporary folder so deep that no socket name fits.
    env.set("TMPDIR", deep);
    // Here the fallback path itself would be too long for a socket address, so no folder is given.
    EXPECT_EQ(platform::helpSocketFolder().toStdString(), "");
}

// Listens, as the user "nobody", at every place in `paths` and counts what arrives until told
// to stop. The report reads "connections N, bytes M".
class OtherUsersListener
{
public:
    // Two pipes link the test to the child: the child writes "r" to ready_ once it listens, and
    // the test writes to stop_ to end it. The child runs on an async thread, so the constructor
    // returns while the child listens.
    explicit OtherUsersListener(QStringList paths, std::function<void()> prepare = {})
    {
        if (::pipe(ready_) != 0 || ::pipe(stop_) != 0)
            throw std::runtime_error("no pipe");
        report_ = std::async(std::launch::async, [this, paths, prepare] {
            return runInChild([&] {
                dropRootRights();
                if (prepare)
                    prepare();
                std::vector<platform::FileDescriptor> listeners;
                for (const QString& path : paths) {
                    // The socket is opened to all users so that the test's own user can connect to
                    // it.
                    listeners.push_back(platform::listenLocal(path));
                    ::chmod(local(path).c_str(), 0777);
                }
                ::write(ready_[1], "r", 1);
                return takeEverything(listeners);
            });
        });
    }
    ~OtherUsersListener()
    {
        // report_ is valid until get() has been called, so the destructor stops a child the test
        // never stopped.
        if (report_.valid())
            stop();
        for (int fd : {ready_[0], ready_[1], stop_[0], stop_[1]})
            ::close(fd);
    }

    bool waitUntilListening() const
    {
        pollfd ready{ready_[0], POLLIN, 0};
        // Waits up to 10 seconds for the child's "r".
        return ::poll(&ready, 1, 10000) == 1;
    }
    std::string stop()
    {
        ::write(stop_[1], "s", 1);
        // Blocks until the child has counted everything and sent back its report.
        return report_.get();
    }

private:
    std::string takeEverything(const std::vector<platform::FileDescriptor>& listeners) const
    {
        // watched[0] is the stop pipe, and the listeners follow in order.
        std::vector<pollfd> watched{{stop_[0], POLLIN, 0}};
        for (const auto& l : listeners)
            watched.push_back({l.get(), POLLIN, 0});
        std::vector<platform::FileDescriptor> accepted;
        // Told to stop, it still takes what came before; it never waits more than a minute.
        for (bool stopping = false; !stopping;) {
            // The loop ends when poll fails or times out after 60 seconds, or when the stop pipe
            // becomes readable; the listeners are drained once more even then.
            stopping = ::poll(watched.data(), watched.size(), 60000) <= 0 || watched[0].revents != 0;
            for (const auto& l : listeners)
                for (int fd; (fd = ::accept4(l.get(), nullptr, nullptr, 0)) >= 0;)
                    accepted.emplace_back(fd);
        }
        // Every caller has had its say before the stop: what it sent is here.
        std::size_t connections = accepted.size(), bytes = 0;
        for (const auto& socket : accepted) {
            char buffer[256];
            // MSG_DONTWAIT reads only what is already queued, so a silent caller adds no bytes and
            // does not block the count.
            for (ssize_t n; (n = ::recv(socket.get(), buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
                bytes += std::size_t(n);
        }
        return "connections " + std::to_string(connections) + ", bytes " + std::to_string(bytes);
    }

    int ready_[2]{-1, -1};
    int stop_[2]{-1, -1};
    std::future<std::string> report_;
};

TEST(HelpSocketFolder, AnotherUserCannotTakeTheViewersSocket)
{
    platform::setHelpNames(programs::helpNames());
    if (!isRoot())
        GTEST_SKIP() << "acting as another user needs root";
    // No XDG_RUNTIME_DIR, and a shared temporary folder where another user came first.
    ScopedEnvironment env;
    const QString shared = sharedTempDir();
    env.set("TMPDIR", shared);
    env.set("XDG_RUNTIME_DIR", std::nullopt);
    const QString helpFile = makeTempDir() + "/ZT.HLP";
    writeFile(helpFile, "x");
    // Whoever knows the help file can work out the socket's name.
    const QString socketName =
        "zt-hlpview-" +
        QCryptographicHash::hash(QFileInfo(helpFile).canonicalFilePath().toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    // The other user makes this fallback folder first, open to everyone, so it is not the test
    // user's own folder.
    const QString ownFolder = ownFallback(shared);
    // Traps wait both in that fallback folder and directly in TMPDIR, under the name that can be
    // worked out from the help file's path.
    const QStringList traps{ownFolder + "/" + socketName, shared + "/" + socketName};
    OtherUsersListener other(traps, [&] {
        makeFolder(ownFolder, 0777);
        makeFolder(shared + "/runtime-root", 0700);
    });
    ASSERT_TRUE(other.waitUntilListening());

    const QString name = platform::helpServerName(helpFile);
    // The engine refuses the other user's folder, so there is no socket name.
    EXPECT_EQ(name.toStdString(), "") << "no socket: the viewer runs alone";
    EXPECT_FALSE(platform::sendHelpCommand(name, HelpCommand::PartialKey, "Regie"));
    // Even led straight to the other user's socket, a caller hands it nothing.
    for (const QString& trap : traps)
        EXPECT_FALSE(platform::sendHelpCommand(trap, HelpCommand::PartialKey, "Regie")) << trap.toStdString();
    // Each direct send to a trap connects once but writes nothing, so the child counts two
    // connections and zero bytes.
    EXPECT_EQ(other.stop(), "connections 2, bytes 0");
}

TEST(HelpServer, AnswersOnlyCallersOfItsOwnUser)
{
    if (!isRoot())
        GTEST_SKIP() << "acting as another user needs root";
    testApp();
    // A folder anyone may enter, as a viewer would never choose, to let a stranger knock.
    const QString socket = sharedTempDir() + "/viewer";
    std::vector<QString> handled;
    // The handler records the data of each command it is given.
    help::HelpServer server([&](HelpCommand, const QString& data) { handled.push_back(data); });
    ASSERT_TRUE(server.listen(socket));
    ::chmod(local(socket).c_str(), 0777);

    // Runs the event loop while the call is pending, so the server in this thread can accept and
    // answer; one more pass after it finishes handles what is left.
    const auto whileServing = [](std::future<std::string> call) {
        while (call.wait_for(10ms) != std::future_status::ready)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return call.get();
    };
    const std::string stranger = whileServing(std::async(std::launch::async, [&] {
        return runInChild([&] {
            dropRootRights();
            // The stranger connects with raw socket calls, so nothing on its side checks who owns
            // the socket.
            platform::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM, 0));
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string path = local(socket);
            // The zeroed address and the copy that leaves one byte free keep sun_path ending in a
            // zero byte.
            path.copy(address.sun_path, sizeof address.sun_path - 1);
            if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
                return std::string("not connected");
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            platform::sendAll(fd.get(), platform::encodeHelpCommand(HelpCommand::PartialKey, "fremd"),
                              deadline);
            return platform::receiveLine(fd.get(), 100, deadline).value_or("no answer").toStdString();
        });
    }));
    // The server must neither answer nor pass on a command from a caller of another user.
    EXPECT_EQ(stranger, "no answer");

    const std::string own = whileServing(std::async(std::launch::async, [&] {
        return std::string(
            platform::sendHelpCommand(socket, HelpCommand::PartialKey, "eigen", 5s) ? "taken" : "not taken");
    }));
    EXPECT_EQ(own, "taken");
    // Only the own user's "eigen" reached the handler, and the stranger's "fremd" never did.
    EXPECT_EQ(handled, std::vector<QString>{"eigen"});
}

} // namespace
