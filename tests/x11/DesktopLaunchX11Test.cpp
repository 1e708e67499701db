// The real zt on its own X server, clicked and typed at as a person would.

#include "tests/support/RunningZt.h"
#include "tests/support/TestApp.h"
#include "tests/support/X11Session.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

class DesktopLaunch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = makeTempDir();
        QImage wallpaper(400, 300, QImage::Format_RGB32);
        wallpaper.fill(Qt::darkGreen);
        wallpaper.save(dir + "/WALL.BMP", "BMP");
        // Records its arguments and its parent, then stays a while, so that we can see that
        // nobody waits for it.
        writeFile(dir + "/rec.sh", "#!/bin/sh\n"
                                   "printf '%s|' \"$@\" >> '" +
                                       dir.toStdString() +
                                       "/args.txt'\n"
                                       "echo >> '" +
                                       dir.toStdString() +
                                       "/args.txt'\n"
                                       "ps -o ppid= -p $$ >> '" +
                                       dir.toStdString() +
                                       "/parents.txt'\n"
                                       "sleep 3\n"
                                       "echo done >> '" +
                                       dir.toStdString() + "/done.txt'\n");
        QFile::setPermissions(dir + "/rec.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void writeTheme(const std::string& target)
    {
        std::string text = "Test\r\nWALL.BMP\r\n\r\n\r\n0\r\n10,10,200,100,Feld," + target + "\r\n";
        for (int i = 0; i < 19; ++i)
            text += "0,0,0,0,,\r\n";
        writeFile(dir + "/T.DSK", text);
    }

    std::unique_ptr<RunningZt> startZt()
    {
        auto zt = std::make_unique<RunningZt>(x, dir, QStringList{"T.DSK"});
        // The theme is shown: its wallpaper in the middle, the menu bar hidden by the load.
        EXPECT_TRUE(zt->waitUntilStarted([](const QImage& screen) {
            return screen.pixelColor(512, 384) == QColor(Qt::darkGreen) && !RunningZt::menuBarShown(screen);
        }));
        return zt;
    }

    // The picture of 400 x 300 lies centred on the 1024 x 768 screen.
    void clickPicture(int x0, int y0, int button = 1) { x.clickAt({312 + x0, 234 + y0}, button); }

    QStringList lines(const QString& name, int atLeast)
    {
        waitUntil(
            [&] {
                return QFile::exists(dir + name) &&
                       QString::fromStdString(readFile(dir + name)).count('\n') >= atLeast;
            },
            8000);
        if (!QFile::exists(dir + name))
            return {};
        return QString::fromStdString(readFile(dir + name)).split('\n', Qt::SkipEmptyParts);
    }

    X11Session x{1024, 768, false};
    QString dir;
};

TEST_F(DesktopLaunch, AClickStartsTheProgramWithoutWaitingAndWithoutAShell)
{
    writeTheme(dir.toStdString() + "/rec.sh one;two |three $(touch " + dir.toStdString() + "/pwned) >out");
    auto zt = startZt();
    clickPicture(50, 50);
    clickPicture(60, 60);
    // Both clicks start the program before the first run ends: zt waits for neither.
    const QStringList args = lines("/args.txt", 2);
    EXPECT_TRUE(QString::fromStdString(readFile(dir + "/args.txt")).count('\n') == 2);
    EXPECT_FALSE(QFile::exists(dir + "/done.txt"));
    ASSERT_EQ(args.size(), 2);
    const QString expected = "one;two|"
                             "|three|$(touch|" +
                             dir + "/pwned)|>out|";
    EXPECT_EQ(args[0], expected);
    EXPECT_FALSE(QFile::exists(dir + "/pwned"));
    EXPECT_FALSE(QFile::exists(dir + "/out"));
    // The program is not zt's child: it runs detached.
    for (const QString& parent : lines("/parents.txt", 2))
        EXPECT_NE(parent.trimmed().toInt(), zt->pid());
    EXPECT_TRUE(zt->running());
}

TEST_F(DesktopLaunch, HiddenMenuBarLeavesShortcutsDeadAndTheRightButtonOpensTheContextMenu)
{
    writeTheme(dir.toStdString() + "/rec.sh feld");
    auto zt = startZt();
    // The load completed, so the menu bar is hidden: Ctrl+N must not empty the theme.
    x.moveTo({700, 600});
    x.key("ctrl+n");
    clickPicture(50, 50);
    EXPECT_EQ(lines("/args.txt", 1), QStringList{"feld|"});

    const int before =
        x.xdotool({"search", "--onlyvisible", "--pid", QString::number(zt->pid())}).out.count('\n');
    clickPicture(300, 250, 3);
    EXPECT_TRUE(waitUntil(
        [&] {
            return x.xdotool({"search", "--onlyvisible", "--pid", QString::number(zt->pid())})
                       .out.count('\n') > before;
        },
        5000));
    // The right press did not reach the picture: nothing else was started.
    EXPECT_EQ(lines("/args.txt", 1).size(), 1);

    // Its one item brings the menu bar back, and with it Ctrl+N, which empties the theme.
    x.key("Down Return");
    EXPECT_TRUE(waitUntil([&] { return RunningZt::menuBarShown(x.screenshot()); }));
    x.moveTo({700, 600});
    x.key("ctrl+n");
    EXPECT_TRUE(waitUntil([&] { return x.screenshot().pixelColor(512, 384) != QColor(Qt::darkGreen); }))
        << "Ctrl+N did not empty the theme";
    clickPicture(50, 50);
    // zt has taken the click once it answers a ping sent after it; a program it started would
    // then have the time it took above to leave its mark.
    EXPECT_TRUE(x.inputTaken(zt->waitForWindow()));
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(lines("/args.txt", 1).size(), 1);
}

} // namespace
