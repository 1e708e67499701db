// quorvant in the states beside the main path: after a wrong password, in shared and
// locked-down folders, while a start-up box is open. A real X server with a window manager,
// real keys, and where another user matters, a real second user.

#include "diary/DiaryLog.h"
#include "tests/support/DiaryDriver.h"
#include "tests/support/TestApp.h"
#include "tests/support/X11Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

const QString kProgram = QStringLiteral(ZT_BIN_DIR "/quorvant");
const QString kBoxTitle = QStringLiteral("VYX Tellavo");

std::string local(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// A log with the password PW, owner Jo, and one line of text after the template.
std::string smallLog()
{
    return "PW\r\nc1\r\nc2\r\nc3\r\nJo\r\npic.bmp\r\n---\r\nline 1\r\n";
}

// A user made for one test and removed after it. Making one needs root; without it the test
// that needs it is skipped.
class OtherUser
{
public:
    OtherUser()
    {
        if (::geteuid() != 0) {
            why_ = "making a second user needs root";
            return;
        }
        name_ = QStringLiteral("ztdiary%1").arg(::getpid());
        QProcess add;
        add.start(QStringLiteral("useradd"), {"-m", "-U", "-s", "/bin/sh", name_});
        add.waitForFinished(30000);
        const passwd* entry = ::getpwnam(name_.toLatin1().constData());
        if (add.exitCode() != 0 || !entry) {
            why_ = "useradd failed: " + add.readAllStandardError().toStdString();
            name_.clear();
            return;
        }
        uid_ = entry->pw_uid;
        gid_ = entry->pw_gid;
        home_ = QString::fromLocal8Bit(entry->pw_dir);
    }
    ~OtherUser()
    {
        if (name_.isEmpty())
            return;
        QProcess del;
        del.start(QStringLiteral("userdel"), {"-r", "-f", name_});
        del.waitForFinished(30000);
        // The private folder the user's programs made for themselves.
        QDir(QDir::tempPath() + QStringLiteral("/zt-runtime-%1").arg(uid_)).removeRecursively();
    }
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    bool made() const { return !name_.isEmpty(); }
    const std::string& whyNot() const { return why_; }
    uid_t uid() const { return uid_; }
    gid_t gid() const { return gid_; }

    // `program` with `args` run as this user, in `dir`.
    std::unique_ptr<Process> run(const QString& program, const QStringList& args, const QStringList& env,
                                 const QString& dir) const
    {
        QStringList all{QStringLiteral("--reuid=%1").arg(uid_), QStringLiteral("--regid=%1").arg(gid_),
                        QStringLiteral("--clear-groups"), QStringLiteral("--"), program};
        all += args;
        return std::make_unique<Process>(QStringLiteral("setpriv"), all,
                                         QStringList{QStringLiteral("HOME=") + home_} + env, dir);
    }

    void own(const QString& path) const { ::lchown(local(path).c_str(), uid_, gid_); }

private:
    QString name_;
    std::string why_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    QString home_;
};

class DiaryStates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir_ = makeTempDir();
        // Other users of a test reach the folders below.
        ::chmod(local(dir_).c_str(), 0755);
        driver_ = std::make_unique<DiaryDriver>(x_, dir_);
    }

    QString path(const QString& name) const { return dir_ + QLatin1Char('/') + name; }
    DiaryDriver& diary() { return *driver_; }
    QStringList env() const { return x_.env() << QStringLiteral("LC_ALL=C") << QStringLiteral("LANG=C"); }

    // Starts quorvant in `folder` (as `user` if given) and waits for the main window.
    std::unique_ptr<Process> startIn(const QString& folder, const OtherUser* user = nullptr)
    {
        auto process = user ? user->run(kProgram, {}, env(), folder)
                            : std::make_unique<Process>(kProgram, QStringList{}, env(), folder);
        diary().attach();
        return process;
    }

    // Waits for the error box and answers it with Return.
    bool answerBox()
    {
        const QString box = x_.waitForWindow(kBoxTitle);
        if (box.isEmpty())
            return false;
        x_.xdotool({"windowactivate", "--sync", box});
        x_.key(QStringLiteral("Return"));
        return waitUntil([&] { return x_.windowsNamed(kBoxTitle).isEmpty(); }, 10000);
    }

    X11Session x_{1024, 768, true};
    QString dir_;
    std::unique_ptr<DiaryDriver> driver_;
};

TEST_F(DiaryStates, KeysTypedAfterAWrongPasswordChangeNothing)
{
    writeFile(path("diary.log"), smallLog());
    auto process = startIn(dir_);
    // Memo open, then a wrong password: the memo hides.
    ASSERT_TRUE(diary().openLog(QStringLiteral("pw")));
    diary().clickPicture(20, 60); // FILE
    diary().type(QStringLiteral("wrong"));
    diary().key(QStringLiteral("Return"));
    ASSERT_TRUE(waitUntil([&] { return diary().memoInk() < 10; }, 5000));
    diary().type(QStringLiteral("pw"));
    diary().key(QStringLiteral("Return"));
    diary().key(QStringLiteral("ctrl+a"));
    diary().key(QStringLiteral("Delete"));
    diary().type(QStringLiteral("lost"));
    EXPECT_LT(diary().memoInk(), 10);
    ASSERT_TRUE(diary().close(*process));
    EXPECT_EQ(readFile(path("diary.log")), smallLog());

    // Never opened: the hidden prompt does not take the password and open the memo.
    process = startIn(dir_);
    diary().clickPicture(20, 60); // FILE
    diary().type(QStringLiteral("wrong"));
    diary().key(QStringLiteral("Return"));
    diary().type(QStringLiteral("pw"));
    diary().key(QStringLiteral("Return"));
    EXPECT_FALSE(waitUntil([&] { return diary().memoInk() > 20; }, 1500)) << "the memo opened unseen";
    ASSERT_TRUE(diary().close(*process));
    EXPECT_EQ(readFile(path("diary.log")), smallLog());

    // A minimised and restored diary keeps the keyboard in its open memo.
    process = startIn(dir_);
    ASSERT_TRUE(diary().openLog(QStringLiteral("pw")));
    x_.xdotool({"windowminimize", "--sync", diary().window()});
    x_.xdotool({"windowactivate", "--sync", diary().window()});
    diary().type(QStringLiteral("kept"));
    ASSERT_TRUE(diary().close(*process));
    EXPECT_EQ(readFile(path("diary.log")), smallLog() + "kept");
}

TEST_F(DiaryStates, ALinkAnotherUserPlantedInASharedFolderIsNeitherReadNorWritten)
{
    OtherUser other;
    if (!other.made())
        GTEST_SKIP() << other.whyNot();
    const QString share = path("share");
    QDir().mkpath(share);
    ::chmod(local(share).c_str(), 01777);
    writeFile(path("victim.txt"), "abc");
    const struct
    {
        const char* linkTo;
        const char* shouldStay; // the file the link names, untouched afterwards
    } cases[] = {{"victim.txt", "abc"}, {"made-by-diary.txt", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.linkTo);
        const QString link = share + "/diary.log";
        QFile::remove(link);
        ASSERT_EQ(::symlink(local(path(c.linkTo)).c_str(), local(link).c_str()), 0);
        other.own(link);
        Process process(kProgram, {}, env(), share);
        ASSERT_TRUE(answerBox()) << "the refusal is not said";
        EXPECT_EQ(process.waitFor(10s), std::optional<int>(EXIT_FAILURE));
        if (c.shouldStay)
            EXPECT_EQ(readFile(path(c.linkTo)), c.shouldStay);
        else
            EXPECT_FALSE(QFile::exists(path(c.linkTo)));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
}

TEST_F(DiaryStates, OnlyAnotherDiaryOfTheSameUserOnTheLogBlocksAStart)
{
    OtherUser other;
    if (!other.made())
        GTEST_SKIP() << other.whyNot();
    // Another user who can open the log's folder holds a lock on it: no bar to the diary.
    writeFile(path("diary.log"), smallLog());
    // The holder waits for the lock: the check below takes it for a moment each time it looks,
    // and a holder that gave up at such a moment would never hold it.
    auto holder = other.run(QStringLiteral("flock"), {dir_, "sleep", "600"}, {}, QStringLiteral("/"));
    ASSERT_TRUE(waitUntil(
        [&] {
            return x_.run(QStringLiteral("flock"), {"-n", dir_, "true"}).exitCode != 0;
        },
        10000));
    auto process = startIn(dir_);
    ASSERT_FALSE(diary().window().isEmpty());
    ASSERT_TRUE(diary().openLog(QStringLiteral("pw")));
    ASSERT_TRUE(diary().close(*process));
    holder->kill();

    // A folder the user may write to but not read: the second diary is still refused, and the
    // first keeps its entries.
    const QString hidden = path("hidden");
    QDir().mkpath(hidden);
    writeFile(hidden + "/diary.log", smallLog());
    other.own(hidden + "/diary.log");
    other.own(hidden);
    ::chmod(local(hidden + "/diary.log").c_str(), 0600);
    ::chmod(local(hidden).c_str(), 0300);
    auto first = startIn(hidden, &other);
    ASSERT_FALSE(diary().window().isEmpty());
    auto second = other.run(kProgram, {}, env(), hidden);
    ASSERT_TRUE(answerBox()) << "the second start says nothing";
    EXPECT_EQ(second->waitFor(10s), std::optional<int>(EXIT_FAILURE));
    ASSERT_TRUE(diary().openLog(QStringLiteral("pw")));
    diary().type(QStringLiteral("First"));
    ASSERT_TRUE(diary().close(*first));
    EXPECT_EQ(readFile(hidden + "/diary.log"), smallLog() + "First");
}

TEST_F(DiaryStates, ASharedLogInAFolderOfAnotherIsSavedInPlace)
{
    OtherUser other;
    if (!other.made())
        GTEST_SKIP() << other.whyNot();
    // The folder is root's; the log is the user's own.
    writeFile(path("diary.log"), smallLog());
    other.own(path("diary.log"));
    ::chmod(local(path("diary.log")).c_str(), 0600);
    auto process = startIn(dir_, &other);
    ASSERT_TRUE(diary().openLog(QStringLiteral("pw")));
    diary().type(QStringLiteral("Saved"));
    ASSERT_TRUE(diary().close(*process)) << "the close could not save";
    EXPECT_EQ(readFile(path("diary.log")), smallLog() + "Saved");
    EXPECT_EQ(QDir(dir_).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("diary.log")});
}

TEST_F(DiaryStates, TheSessionsEndEndsTheDiaryWhileAStartUpBoxIsOpen)
{
    const std::string tooLarge(diary::kMaxLogBytes + 1, 'x');
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        // The box that says the log is too large to load.
        writeFile(path("diary.log"), tooLarge);
        {
            Process process(kProgram, {}, env(), dir_);
            ASSERT_FALSE(x_.waitForWindow(kBoxTitle).isEmpty());
            ::kill(process.pid(), signal);
            EXPECT_EQ(process.waitFor(10s), std::optional<int>(0));
            EXPECT_TRUE(x_.windowsNamed(QStringLiteral("Tellavo")).isEmpty());
        }
        EXPECT_EQ(readFile(path("diary.log")), tooLarge);

        // The box that says another diary has the log.
        writeFile(path("diary.log"), smallLog());
        auto first = startIn(dir_);
        {
            Process second(kProgram, {}, env(), dir_);
            ASSERT_FALSE(x_.waitForWindow(kBoxTitle).isEmpty());
            ::kill(second.pid(), signal);
            EXPECT_EQ(second.waitFor(10s), std::optional<int>(0));
        }
        ASSERT_TRUE(diary().openLog(QStringLiteral("pw")));
        diary().type(QStringLiteral("kept"));
        ASSERT_TRUE(diary().close(*first));
        EXPECT_EQ(readFile(path("diary.log")), smallLog() + "kept");
    }
}

TEST_F(DiaryStates, TheFirstPasswordFromTheSettingOpensTheNewLogAsTyped)
{
    const QString typed = QStringLiteral("caf\u00e9");
    diary().addKeysFor(typed);
    auto process = diary().start({QStringLiteral("QUORVANT_INITIAL_PASSWORD=") + typed});
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(path("diary.log")); }, 5000));
    EXPECT_EQ(readFile(path("diary.log")).substr(0, 6), "CAF\xc9\r\n");
    EXPECT_TRUE(diary().openLog(typed));
    ASSERT_TRUE(diary().close(*process));

    // What no key could type again makes no log.
    QFile::remove(path("diary.log"));
    process = std::make_unique<Process>(
        kProgram, QStringList{},
        QStringList{QStringLiteral("QUORVANT_INITIAL_PASSWORD=\u017c\u00f3\u0142w")} + env(), dir_);
    EXPECT_TRUE(answerBox()) << "the missing log is not said";
    diary().attach();
    EXPECT_FALSE(QFile::exists(path("diary.log")));
    ASSERT_TRUE(diary().close(*process));
}

TEST_F(DiaryStates, BoxesCarryNoMinimiseOrMaximise)
{
    const auto actionsOf = [&](const QString& window) {
        QString actions;
        waitUntil(
            [&] {
                actions = x_.run(QStringLiteral("xprop"), {"-id", window, "_NET_WM_ALLOWED_ACTIONS"}).out;
                return actions.contains(QStringLiteral("MOVE"));
            },
            10000);
        return actions;
    };
    // An error box at start-up: the system menu's close, nothing else.
    writeFile(path("diary.log"), std::string(diary::kMaxLogBytes + 1, 'x'));
    Process process(kProgram, {}, env(), dir_);
    const QString box = x_.waitForWindow(kBoxTitle);
    ASSERT_FALSE(box.isEmpty());
    QString actions = actionsOf(box);
    EXPECT_TRUE(actions.contains(QStringLiteral("CLOSE"))) << actions.toStdString();
    EXPECT_FALSE(actions.contains(QStringLiteral("MINIMIZE"))) << actions.toStdString();
    EXPECT_FALSE(actions.contains(QStringLiteral("MAXIMIZE"))) << actions.toStdString();
    ASSERT_TRUE(answerBox());
    diary().attach();

    // The about box: a dialog frame without system menu or buttons.
    diary().clickPicture(40, 400); // HELP
    const QString about = x_.waitForWindow(QStringLiteral("About this program..."));
    ASSERT_FALSE(about.isEmpty());
    actions = actionsOf(about);
    EXPECT_FALSE(actions.contains(QStringLiteral("MINIMIZE"))) << actions.toStdString();
    EXPECT_FALSE(actions.contains(QStringLiteral("MAXIMIZE"))) << actions.toStdString();
    // Motif hints: move only; border and caption only.
    const QString hints = x_.run(QStringLiteral("xprop"), {"-id", about, "_MOTIF_WM_HINTS"}).out;
    EXPECT_TRUE(hints.contains(QStringLiteral("= 0x3, 0x4, 0xa"))) << hints.toStdString();
    x_.xdotool({"windowactivate", "--sync", about});
    x_.key(QStringLiteral("Return"));
    ASSERT_TRUE(
        waitUntil([&] { return x_.windowsNamed(QStringLiteral("About this program..."), true).isEmpty(); }));
    ASSERT_TRUE(diary().close(process));
}

} // namespace
