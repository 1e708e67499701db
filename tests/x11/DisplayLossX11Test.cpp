// The display goes away while zt and the diary run: both end, no file of theirs is harmed, and
// what was typed into the diary is on disk.

#include "tests/support/DiaryDriver.h"
#include "tests/support/RunningZt.h"
#include "tests/support/TestApp.h"
#include "tests/support/ThemeFixtures.h"
#include "tests/support/X11Session.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace testing_support;

TEST(DisplayLoss, ZtAndTheDiaryEndWithoutHarmingTheirFiles)
{
    X11Session x(800, 600, false);
    const QString dir = makeTempDir();
    writeFile(dir + "/W.BMP", bitmapBytes(patternImage(100, 80)));
    ThemeLines theme;
    theme.wallpaper = "W.BMP";
    theme.hotfields = {"1,1,50,50,Eins,true"};
    const std::string themeFile = themeBytes(theme);
    writeFile(dir + "/T.DSK", themeFile);
    std::string log =
        "OMEGA\r\nThe line above represents your passwort.\r\n\r\n\r\nIch\r\n\r\n---\r\nEintrag\r\n";
    writeFile(dir + "/diary.log", log);

    RunningZt zt(x, dir, {"T.DSK"});
    Process diary(ZT_BIN_DIR "/quorvant", {}, x.env(), dir);
    ASSERT_FALSE(zt.waitForWindow().isEmpty());
    // Both windows must be up before the server dies, so the loss reaches running programs rather
    // than ones still starting.
    ASSERT_FALSE(x.waitForWindow("Tellavo").isEmpty());

    x.killServer();
    // The 20-second wait gives each process time to notice the lost display and shut down; an
    // empty optional here means it still ran, whatever its exit code.
    EXPECT_TRUE(zt.process().waitFor(std::chrono::seconds(20)).has_value());
    EXPECT_TRUE(diary.waitFor(std::chrono::seconds(20)).has_value());
    EXPECT_EQ(readFile(dir + "/T.DSK"), themeFile);
    // The diary saves as at a close: an unchanged log keeps its bytes.
    EXPECT_EQ(readFile(dir + "/diary.log"), log);
    // Exactly W.BMP, T.DSK and diary.log may remain, hidden files included, so any backup or
    // temporary file left behind fails the count; the message lists what was found.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 3)
        << QDir(dir).entryList().join(' ').toStdString();
}

TEST(DisplayLoss, TheDiarySavesWhatWasTypedWhenTheDisplayGoes)
{
    X11Session x(1024, 768, true);
    const QString dir = makeTempDir();
    const std::string log = "OMEGA\r\nc1\r\nc2\r\nc3\r\nIch\r\n\r\n---\r\nEintrag\r\n";
    writeFile(dir + "/diary.log", log);
    DiaryDriver diary(x, dir);
    auto process = diary.start();
    // The log must be open before typing, so the text goes into it and is unsaved when the server
    // dies.
    ASSERT_TRUE(diary.openLog(QStringLiteral("omega")));
    diary.type(QStringLiteral("Noch nicht gesichert"));

    x.killServer();
    EXPECT_TRUE(process->waitFor(std::chrono::seconds(20)).has_value());
    // The typed text lands directly after the old last byte, with no line break added.
    EXPECT_EQ(readFile(dir + "/diary.log"), log + "Noch nicht gesichert");
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("diary.log")});
}
