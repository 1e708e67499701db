// zt's help commands on a real display: they start one help viewer and hand it their commands.

#include "tests/support/RunningZt.h"
#include "tests/support/TestApp.h"
#include "tests/support/X11Session.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

class DesktopHelp : public ::testing::Test
{
protected:
    void SetUp() override { runtimeDir = makeTempDir(); }

    std::unique_ptr<RunningZt> startZt(const QString& program, const QString& workDir)
    {
        auto zt = std::make_unique<RunningZt>(
            x, workDir, RunningZt::Start{{}, {"XDG_RUNTIME_DIR=" + runtimeDir}, program});
        // No theme and no AUTORUN.DSK: the menu bar stays.
        EXPECT_TRUE(zt->waitUntilStarted(RunningZt::menuBarShown));
        return zt;
    }
    // The help viewers running on this test's display.
    int viewers() const
    {
        int count = 0;
        for (const QString& pid : x.run("pgrep", {"-x", "hlpview"}).out.split('\n', Qt::SkipEmptyParts)) {
            QFile environ("/proc/" + pid + "/environ");
            if (environ.open(QIODevice::ReadOnly) &&
                environ.readAll().split('\0').contains("DISPLAY=" + x.display().toUtf8()))
                ++count;
        }
        return count;
    }
    QString viewerTitle() const
    {
        const QStringList ids =
            x.xdotool({"search", "--onlyvisible", "--name", "^Hilfe - "}).out.split('\n', Qt::SkipEmptyParts);
        return ids.isEmpty() ? QString() : x.xdotool({"getwindowname", ids.front()}).out.trimmed();
    }

    X11Session x{1024, 768, false};
    QString runtimeDir;
};

TEST_F(DesktopHelp, HelpCommandsStartOneViewerAndReuseIt)
{
    auto zt = startZt(ZT_BIN_DIR "/zt", makeTempDir());
    x.moveTo({500, 400});
    x.key("F1");
    ASSERT_TRUE(waitUntil([&] { return !viewerTitle().isEmpty(); }, 10000));
    const QString contents = viewerTitle();

    // "&Hilfe" > "&Hilfe benutzen" goes to the same viewer.
    const QString zentaro = x.windowsNamed("Zentaro", true).value(0);
    x.xdotool({"windowactivate", "--sync", zentaro});
    x.xdotool({"windowfocus", "--sync", zentaro});
    x.key("alt+h");
    ASSERT_TRUE(x.inputTaken(zentaro));
    x.key("h");
    EXPECT_TRUE(waitUntil([&] { return !viewerTitle().isEmpty() && viewerTitle() != contents; }, 8000))
        << contents.toStdString();
    EXPECT_EQ(viewers(), 1);
    EXPECT_TRUE(x.inputTaken(zentaro));
    EXPECT_TRUE(zt->running());
}

TEST_F(DesktopHelp, AMissingHelpFileIsReportedByTheViewerAndZtGoesOn)
{
    // zt and the viewer in a folder without ZT.HLP, started from another one without it.
    const QString bin = makeTempDir();
    for (const char* program : {"zt", "hlpview"}) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZT_BIN_DIR "/") + program, bin + "/" + program));
        QFile::setPermissions(bin + "/" + program, QFile::ReadOwner | QFile::ExeOwner);
    }
    auto zt = startZt(bin + "/zt", makeTempDir());
    x.moveTo({500, 400});
    x.key("F1");
    const QString box = x.waitForWindow("Fehler", 10000);
    ASSERT_FALSE(box.isEmpty());
    // zt answers a ping sent after the box showed, and again after the box went.
    const QString zentaro = x.windowsNamed("Zentaro", true).value(0);
    EXPECT_TRUE(x.inputTaken(zentaro));
    EXPECT_TRUE(zt->running());
    x.xdotool({"windowactivate", "--sync", box});
    x.key("Return");
    EXPECT_TRUE(waitUntil([&] { return x.windowsNamed("Fehler", true).isEmpty(); }, 5000));
    EXPECT_TRUE(x.inputTaken(zentaro));
    EXPECT_TRUE(zt->running());
}

} // namespace
