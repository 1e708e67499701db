// A wallpaper that costs the reader a lot of work must not keep the desktop from ending: zt
// and ztexit run for real on an X server of their own.

#include "tests/support/CraftedInputs.h"
#include "tests/support/RunningZt.h"
#include "tests/support/TestApp.h"
#include "tests/support/X11Session.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testing_support::makeTempDir;
using testing_support::Process;
using testing_support::X11Session;

// A theme whose wallpaper is a metafile of 2.4 MB of huge text, which once took the reader
// most of a minute.
QString slowWallpaperTheme()
{
    const QString dir = makeTempDir();
    testing_support::writeFile(dir + "/SLOW.WMF", crafted::metafileTextBomb(2400 * 1024));
    std::string theme = "Langsam\r\n" + (dir + "/SLOW.WMF").toStdString() + "\r\n\r\n\r\n7224605\r\n";
    for (int slot = 0; slot < 20; ++slot)
        theme += "\r\n";
    testing_support::writeFile(dir + "/SLOW.DSK", theme);
    return dir;
}

} // namespace

// ztexit waits a few seconds for the desktop to go after its close request, then gives up. The
// desktop's window shows first and the theme's wallpaper is read right after, so the request
// arrives while the picture loads; the desktop's window is gone by the time ztexit returns.
TEST(SlowPicture, ZtexitEndsZtWhileASlowMetafileLoads)
{
    for (const bool windowManager : {false, true}) {
        X11Session session(1024, 768, windowManager);
        testing_support::RunningZt zt(session, slowWallpaperTheme(), {QStringLiteral("SLOW.DSK")});
        ASSERT_FALSE(zt.waitForWindow(60000).isEmpty()) << "window manager: " << windowManager;
        EXPECT_EQ(testing_support::runZtexit(session), 0) << "window manager: " << windowManager;
        EXPECT_TRUE(session.windowsNamed(QStringLiteral("Zentaro")).isEmpty())
            << "the desktop is still there after ztexit gave up; window manager: " << windowManager;
        EXPECT_EQ(zt.process().waitFor(60s), 0) << "window manager: " << windowManager;
    }
}
