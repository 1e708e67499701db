// ztexit run for real on an X server of its own, against windows of other programs that bear
// the desktop's caption (a small Tk program) and with nothing to find.

#include "tests/support/RunningZt.h"
#include "tests/support/TestApp.h"
#include "tests/support/X11Session.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace std::chrono_literals;
using testing_support::makeTempDir;
using testing_support::Process;
using testing_support::sourcePath;
using testing_support::waitUntil;
using testing_support::X11Session;

// Generous: the machines running these tests can be heavily loaded, and nothing here measures
// speed. Waits that show that something does NOT happen stay short.
constexpr auto kPatience = 60s;
constexpr int kPatienceMs = 60000;

const QString kCaption = QStringLiteral("Zentaro");
const QString kBoxText = QStringLiteral("Zentaro konnte nicht gefunden werden!");
const QString kBoxTitle = QStringLiteral("Fehler");

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Under the leak checker the list of suppressions used would land on standard error; a
// leak itself still shows there and in the exit code.
QString quietLeakChecker()
{
    return QStringLiteral("LSAN_OPTIONS=") + qEnvironmentVariable("LSAN_OPTIONS") +
           QStringLiteral(":print_suppressions=0");
}

// One run of ztexit whose standard output and error are kept in files.
class ExitRun
{
public:
    // `env` is the environment to add; `unsetDisplay` runs it with no DISPLAY at all. `program`
    // and `workingDir` run another copy of ztexit, from another folder.
    ExitRun(const QStringList& env, const QStringList& args = {}, bool unsetDisplay = false,
            const QString& program = QStringLiteral(ZT_BIN_DIR "/ztexit"), const QString& workingDir = {})
        : dir_(makeTempDir())
    {
        QStringList command;
        if (unsetDisplay)
            command << QStringLiteral("-u") << QStringLiteral("DISPLAY");
        command << QStringLiteral("sh") << QStringLiteral("-c")
                << QStringLiteral("exec \"$0\" \"$@\" >\"$ZT_OUT\" 2>\"$ZT_ERR\"") << program << args;
        process_ = std::make_unique<Process>(QStringLiteral("env"), command,
                                             env + QStringList{QStringLiteral("ZT_OUT=") + dir_ + "/out",
                                                               QStringLiteral("ZT_ERR=") + dir_ + "/err",
                                                               quietLeakChecker()},
                                             workingDir);
    }

    std::optional<int> waitFor(std::chrono::milliseconds timeout) { return process_->waitFor(timeout); }
    bool running() { return process_->running(); }
    QString out() const { return readText(dir_ + "/out"); }
    QString err() const { return readText(dir_ + "/err"); }

private:
    QString dir_;
    std::unique_ptr<Process> process_;
};

// A window of another program titled "Zentaro" (or `title`); it notes each close request.
class ForeignWindow
{
public:
    ForeignWindow(const X11Session& session, QStringList options = {})
        : log_(makeTempDir() + "/window.log"),
          process_(QStringLiteral("python3"),
                   QStringList{sourcePath(QStringLiteral("tests/x11/fixtures/captioned_window.py")), log_} +
                       options,
                   session.env())
    {
        if (!waitUntil([&] { return readText(log_).contains(QLatin1String("ready")); }, kPatienceMs))
            throw std::runtime_error("the Tk window did not come up");
    }

    bool gotCloseRequest() const { return readText(log_).contains(QLatin1String("close")); }
    bool running() { return process_.running(); }
    bool ends() { return process_.waitFor(kPatience).has_value(); }

private:
    QString log_;
    Process process_;
};

// A folder holding the theme TEST.DSK: the demo wallpaper, no music, `password` in the
// fourth line.
QString themeFolder(const std::string& password)
{
    const QString dir = makeTempDir();
    std::string theme = "Test\r\n" + sourcePath(QStringLiteral("demo/WALL1.BMP")).toStdString() + "\r\n\r\n" +
                        password + "\r\n7224605\r\n";
    for (int slot = 0; slot < 20; ++slot)
        theme += "\r\n";
    testing_support::writeFile(dir + "/TEST.DSK", theme);
    return dir;
}

// A running zt showing that theme.
class Desktop
{
public:
    Desktop(const X11Session& session, const std::string& password = {})
        : zt_(session, themeFolder(password), {QStringLiteral("TEST.DSK")})
    {
    }

    bool running() { return zt_.running(); }
    bool ends() { return zt_.process().waitFor(kPatience).has_value(); }

private:
    testing_support::RunningZt zt_;
};

void pressReturnOn(const X11Session& session, const QString& window)
{
    session.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    session.key(QStringLiteral("Return"));
}

// What the box must look like on this display: stop-sign icon, the text, one OK button. Drawn
// by Qt in this process on the same X server, so fonts and style are the same.
QImage referenceBox(const X11Session& session)
{
    qputenv("DISPLAY", session.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    static int argc = 1;
    static char name[] = "reference";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Referenz"), kBoxText, QMessageBox::NoButton);
    QPushButton* ok = box.addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.move(0, 0);
    box.show();
    QImage shot;
    waitUntil(
        [&] {
            app->processEvents();
            const QImage now = session.screenshot().copy(box.geometry());
            const bool settled = box.isVisible() && now == shot && !now.isNull();
            shot = now;
            return settled;
        },
        kPatienceMs);
    box.hide();
    app->processEvents();
    return shot;
}

TEST(Ztexit, WithNothingToCloseShowsOneErrorBoxAndWaitsUntilItIsDismissed)
{
    const X11Session session;
    const QImage expected = referenceBox(session);
    ASSERT_FALSE(expected.isNull());

    ExitRun run(session.env());
    const QString box = session.waitForWindow(kBoxTitle, kPatienceMs);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_EQ(session.windowsNamed(kBoxTitle).size(), 1);

    const QRect where = session.geometryOf(box);
    ASSERT_EQ(where.size(), expected.size());
    QImage shown;
    waitUntil(
        [&] {
            shown = session.screenshot().copy(where);
            return shown == expected;
        },
        kPatienceMs);
    if (shown != expected) {
        shown.save(QDir::tempPath() + "/ztexit-box-shown.png");
        expected.save(QDir::tempPath() + "/ztexit-box-expected.png");
    }
    EXPECT_EQ(shown, expected) << "the box differs: see ztexit-box-*.png in the temp folder";

    // Still there and still waiting a moment later, after it answered a ping sent after the box
    // showed.
    EXPECT_TRUE(session.inputTaken(box));
    EXPECT_FALSE(run.waitFor(500ms).has_value());
    EXPECT_EQ(session.windowsNamed(kBoxTitle).size(), 1);

    pressReturnOn(session, box);
    EXPECT_EQ(run.waitFor(kPatience), 0);
    EXPECT_TRUE(session.windowsNamed(kBoxTitle).isEmpty());
    EXPECT_EQ(run.out().toStdString(), "");
    EXPECT_EQ(run.err().toStdString(), "");
}

// Where ztexit looks for its box's module, relative to the folder above its own.
const QString kBoxModule = QStringLiteral(ZT_PRIVATE_LIB_DIR "/ztexit-box.so");
const QString kBuiltBoxModule = QStringLiteral(ZT_BIN_DIR "/../") + kBoxModule;

// A copy of the installed files: bin/ztexit and, when `withBox`, the box's module beside bin.
QString installedTree(bool withBox)
{
    const QString root = makeTempDir();
    QDir(root).mkpath(QStringLiteral("bin"));
    QDir(root).mkpath(QStringLiteral(ZT_PRIVATE_LIB_DIR));
    if (!QFile::copy(QStringLiteral(ZT_BIN_DIR "/ztexit"), root + "/bin/ztexit"))
        throw std::runtime_error("cannot copy ztexit");
    if (withBox && !QFile::copy(kBuiltBoxModule, root + "/" + kBoxModule))
        throw std::runtime_error("cannot copy the box's module");
    return root;
}

// The box's module is taken from its place beside the program, wherever that was copied, and
// from nowhere else: not from the current folder, not through the library search path.
TEST(Ztexit, LoadsTheBoxOnlyFromBesideItselfAndSaysSoWhenItIsMissing)
{
    const X11Session session;
    {
        SCOPED_TRACE("module in place");
        const QString tree = installedTree(true);
        ExitRun run(session.env(), {}, false, tree + "/bin/ztexit");
        const QString box = session.waitForWindow(kBoxTitle, kPatienceMs);
        ASSERT_FALSE(box.isEmpty());
        pressReturnOn(session, box);
        EXPECT_EQ(run.waitFor(kPatience), 0);
        EXPECT_EQ(run.err().toStdString(), "");
    }
    {
        SCOPED_TRACE("module missing, copies of it in the current folder and the search path");
        const QString tree = installedTree(false);
        const QString here = makeTempDir();
        QDir(here).mkpath(QStringLiteral(ZT_PRIVATE_LIB_DIR));
        QDir(here).mkpath(QStringLiteral("bin"));
        for (const QString& copy : {QStringLiteral("ztexit-box.so"), kBoxModule})
            ASSERT_TRUE(QFile::copy(kBuiltBoxModule, here + "/" + copy));
        ExitRun run(session.env() + QStringList{QStringLiteral("LD_LIBRARY_PATH=") + here}, {}, false,
                    tree + "/bin/ztexit", here + "/bin");
        EXPECT_EQ(run.waitFor(kPatience), 0);
        EXPECT_TRUE(session.windowsNamed(kBoxTitle).isEmpty());
        EXPECT_EQ(run.out().toStdString(), "");
        const QString err = run.err();
        EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << err.toStdString();
        EXPECT_TRUE(err.startsWith(QStringLiteral("ztexit: ") + kBoxText)) << err.toStdString();
        EXPECT_TRUE(err.contains(tree + "/bin/../" + kBoxModule)) << err.toStdString();
    }
}

// Qt would read these itself ("-display", "-platform"); ztexit gives them no meaning.
TEST(Ztexit, ArgumentsChangeNothing)
{
    const X11Session session;
    const QList<QStringList> argumentLists = {
        {QStringLiteral("-platform"), QStringLiteral("offscreen")},
        {QStringLiteral("-display"), QStringLiteral(":1")},
        {QStringLiteral("Zentaro"), QStringLiteral("--help")},
    };
    for (const QStringList& args : argumentLists) {
        SCOPED_TRACE(args.join(' ').toStdString());
        ExitRun run(session.env(), args);
        const QString box = session.waitForWindow(kBoxTitle, kPatienceMs);
        ASSERT_FALSE(box.isEmpty());
        pressReturnOn(session, box);
        EXPECT_EQ(run.waitFor(kPatience), 0);
        EXPECT_EQ(run.err().toStdString(), "");
    }

    ForeignWindow target(session);
    ExitRun run(session.env(), argumentLists.front());
    EXPECT_EQ(run.waitFor(kPatience), 0);
    EXPECT_TRUE(target.gotCloseRequest());
}

TEST(Ztexit, ClosesAWindowOfAnotherProgramBearingTheCaption)
{
    struct Case
    {
        bool windowManager;
        bool hidden;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(::testing::Message() << "window manager " << c.windowManager << ", hidden " << c.hidden);
        const X11Session session(1024, 768, c.windowManager);
        ForeignWindow target(session, c.hidden ? QStringList{QStringLiteral("--hidden")} : QStringList{});
        ExitRun run(session.env());
        EXPECT_EQ(run.waitFor(kPatience), 0);
        EXPECT_TRUE(target.gotCloseRequest());
        EXPECT_TRUE(target.ends());
        EXPECT_TRUE(session.windowsNamed(kBoxTitle).isEmpty());
        EXPECT_EQ(run.out().toStdString(), "");
        EXPECT_EQ(run.err().toStdString(), "");
    }
}

TEST(Ztexit, ACaptionThatIsNotExactlyZentaroIsNotClosed)
{
    const X11Session session;
    ForeignWindow lower(session, {QStringLiteral("--title"), QStringLiteral("zentaro")});
    ForeignWindow longer(session, {QStringLiteral("--title"), QStringLiteral("Zentaro 2")});
    ExitRun run(session.env());
    const QString box = session.waitForWindow(kBoxTitle, kPatienceMs);
    ASSERT_FALSE(box.isEmpty());
    pressReturnOn(session, box);
    EXPECT_EQ(run.waitFor(kPatience), 0);
    EXPECT_FALSE(lower.gotCloseRequest());
    EXPECT_FALSE(longer.gotCloseRequest());
}

TEST(Ztexit, WaitsForAWindowThatIgnoresTheRequestOnlyUpToTheBound)
{
    const X11Session session;
    ForeignWindow stubborn(session, {QStringLiteral("--ignore-close")});
    ExitRun run(session.env());
    ASSERT_TRUE(waitUntil([&] { return stubborn.gotCloseRequest(); }, kPatienceMs));
    // The request is synchronous: ztexit is still waiting for an answer...
    EXPECT_FALSE(run.waitFor(1s).has_value());
    // ...but gives up after a few seconds.
    EXPECT_EQ(run.waitFor(kPatience), 0);
    EXPECT_TRUE(stubborn.running());
    EXPECT_EQ(run.err().toStdString(), "");
}

TEST(Ztexit, OneRunClosesExactlyOneOfTwoWindows)
{
    for (const bool windowManager : {false, true}) {
        SCOPED_TRACE(windowManager ? "with window manager" : "without window manager");
        const X11Session session(1024, 768, windowManager);
        ForeignWindow first(session);
        ForeignWindow second(session);
        ExitRun run(session.env());
        EXPECT_EQ(run.waitFor(kPatience), 0);
        EXPECT_NE(first.gotCloseRequest(), second.gotCloseRequest());

        ExitRun again(session.env());
        EXPECT_EQ(again.waitFor(kPatience), 0);
        EXPECT_TRUE(first.gotCloseRequest());
        EXPECT_TRUE(second.gotCloseRequest());
    }
}

TEST(Ztexit, ClosesTheRunningDesktopWithoutAnyQuestion)
{
    struct Case
    {
        const char* what;
        bool windowManager;
        std::string password;
    };
    const Case cases[] = {
        {"no password", false, ""},
        {"password set", false, "GEHEIM"},
        {"password set, window manager", true, "GEHEIM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const X11Session session(1024, 768, c.windowManager);
        Desktop zt(session, c.password);
        ASSERT_FALSE(session.waitForWindow(kCaption, kPatienceMs).isEmpty());
        ExitRun run(session.env());
        EXPECT_EQ(run.waitFor(kPatience), 0);
        EXPECT_TRUE(zt.ends());
        EXPECT_TRUE(session.windowsNamed(kBoxTitle).isEmpty());
        EXPECT_EQ(run.out().toStdString(), "");
        EXPECT_EQ(run.err().toStdString(), "");
    }
}

TEST(Ztexit, ClosesTheDesktopWhileTheDirectorDialogIsOpen)
{
    const X11Session session(1024, 768, true);
    // Started without a theme in an empty folder, zt keeps its menu bar, so F3 opens director mode.
    testing_support::RunningZt zt(session, makeTempDir());
    const QString desktop = zt.waitForWindow(kPatienceMs);
    ASSERT_FALSE(desktop.isEmpty());
    session.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), desktop});
    session.key(QStringLiteral("F3"));
    ASSERT_FALSE(session.waitForWindow(QStringLiteral("Regie Dialog"), kPatienceMs).isEmpty());

    ExitRun run(session.env());
    EXPECT_EQ(run.waitFor(kPatience), 0);
    EXPECT_TRUE(zt.process().waitFor(kPatience).has_value());
    EXPECT_TRUE(session.windowsNamed(kBoxTitle).isEmpty());
}

TEST(Ztexit, OfTwoRunningDesktopsClosesOnePerRun)
{
    const X11Session session;
    Desktop first(session);
    ASSERT_FALSE(session.waitForWindow(kCaption, kPatienceMs).isEmpty());
    Desktop second(session);
    ASSERT_TRUE(waitUntil([&] { return session.windowsNamed(kCaption).size() == 2; }, kPatienceMs));

    ExitRun run(session.env());
    EXPECT_EQ(run.waitFor(kPatience), 0);
    ASSERT_TRUE(waitUntil([&] { return first.running() != second.running(); }, kPatienceMs));
    // The one left keeps running: it answers a ping sent after ztexit ended, so it has taken any
    // request ztexit sent it, and it is still there a moment later.
    ASSERT_TRUE(waitUntil([&] { return session.windowsNamed(kCaption, true).size() == 1; }, kPatienceMs));
    EXPECT_TRUE(session.inputTaken(session.windowsNamed(kCaption, true).value(0)));
    EXPECT_FALSE(waitUntil([&] { return !first.running() && !second.running(); }, 1000));

    ExitRun again(session.env());
    EXPECT_EQ(again.waitFor(kPatience), 0);
    EXPECT_TRUE(first.ends());
    EXPECT_TRUE(second.ends());
}

TEST(Ztexit, WithoutAnyDisplaySaysSoInOneLineAndExitsWithZero)
{
    struct Case
    {
        const char* name;
        QStringList env;
        bool unset;
    };
    const Case cases[] = {
        {"DISPLAY not set", {}, true},
        {"no server on the display", {QStringLiteral("DISPLAY=:987")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExitRun run(c.env, {}, c.unset);
        EXPECT_EQ(run.waitFor(kPatience), 0);
        EXPECT_EQ(run.out().toStdString(), "");
        const QString err = run.err();
        EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("öffnen"))) << err.toStdString();
    }
}

} // namespace

namespace {

// The display goes away while ztexit waits: for the window to close, or for the user to dismiss
// the box. Either way it says so in one line and ends with exit code 0, as without a display.
TEST(Ztexit, DisplayGoneWhileWaitingSaysSoInOneLineAndExitsWithZero)
{
    for (const bool box : {false, true}) {
        SCOPED_TRACE(box ? "waiting on the box" : "waiting for the window to close");
        X11Session session;
        std::unique_ptr<ForeignWindow> stubborn;
        if (!box)
            stubborn =
                std::make_unique<ForeignWindow>(session, QStringList{QStringLiteral("--ignore-close")});
        ExitRun run(session.env());
        if (box)
            ASSERT_FALSE(session.waitForWindow(kBoxTitle, kPatienceMs).isEmpty());
        else
            ASSERT_TRUE(waitUntil([&] { return stubborn->gotCloseRequest(); }, kPatienceMs));
        ASSERT_TRUE(run.running());

        session.killServer();
        EXPECT_EQ(run.waitFor(kPatience), 0);
        EXPECT_EQ(run.out().toStdString(), "");
        const QString err = run.err();
        EXPECT_EQ(err,
                  QStringLiteral("ztexit: Verbindung zum X-Display \"%1\" verloren\n").arg(session.display()))
            << err.toStdString();
    }
}

} // namespace
