// What a screen reader sees, through the accessibility bus of a session of the test's own:
// the desktop's hotfields as push buttons named by their names and described by their
// targets, one pressed through its action, the keyboard's hotfield as the focus; the diary's
// zones as push buttons and its memo as a text.

#include "tests/support/DiaryDriver.h"
#include "tests/support/RunningZt.h"
#include "tests/support/TestApp.h"
#include "tests/support/X11Session.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Programs that publish their widgets to the accessibility bus, which starts on the session's
// bus when the first of them asks.
const QStringList kAccessibilityOn{QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1")};

class Accessibility : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFile::exists("/usr/libexec/at-spi-bus-launcher") ||
            x.run("/usr/bin/python3", {"-c", "import pyatspi"}).exitCode != 0)
            GTEST_SKIP() << "at-spi2-core and python3-pyatspi are needed";
        dir = makeTempDir();
    }

    // The script's answer about `app`: `list`, or `press NAME`.
    CommandResult tree(const QString& app, const QStringList& command) const
    {
        return x.run(
            "env",
            kAccessibilityOn +
                QStringList{"/usr/bin/python3", sourcePath("tests/x11/fixtures/accessible_tree.py"), app} +
                command,
            40000);
    }

    // The push buttons of `app`, one "name|description|focused|actions" line each.
    QStringList buttons(const QString& app) const
    {
        QStringList found;
        for (const QString& line : tree(app, {"list"}).out.split('\n', Qt::SkipEmptyParts))
            if (line.startsWith("push button|"))
                found << line.mid(int(qstrlen("push button|")));
        return found;
    }

    X11Session x{1024, 768, true};
    QString dir;
};

TEST_F(Accessibility, TheHotfieldsAreButtonsThatAScreenReaderFindsPressesAndFollows)
{
    writeFile(dir + "/rec.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + dir.toStdString() + "/args.txt'\n");
    QFile::setPermissions(dir + "/rec.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QImage wallpaper(400, 300, QImage::Format_RGB32);
    wallpaper.fill(QColor(20, 30, 60));
    wallpaper.save(dir + "/WALL.BMP", "BMP");
    const std::string rec = dir.toStdString() + "/rec.sh";
    std::string theme = "Test\r\nWALL.BMP\r\n\r\n\r\n0\r\n";
    theme += "20,20,120,80,Start," + rec + " eins\r\n";
    theme += "0,0,0,0,Ohne Rahmen,B.EXE\r\n"; // no rectangle: nothing to press
    theme += "200,150,300,250,Drucker,druck.exe\r\n";
    for (int i = 3; i < 20; ++i)
        theme += "0,0,0,0,,\r\n";
    writeFile(dir + "/T.DSK", theme);

    RunningZt zt(x, dir, {.arguments = {"T.DSK"}, .extraEnv = kAccessibilityOn});
    ASSERT_TRUE(zt.waitUntilStarted([](const QImage& s) { return !RunningZt::menuBarShown(s); }));

    const QString startLine = "Start|" + dir + "/rec.sh eins||Press";
    EXPECT_EQ(buttons("zt").join('\n'), QStringList({startLine, "Drucker|druck.exe||Press"}).join('\n'));

    ASSERT_EQ(tree("zt", {"press", "Start"}).exitCode, 0);
    EXPECT_TRUE(waitUntil(
        [&] { return QFile::exists(dir + "/args.txt") && readFile(dir + "/args.txt") == "eins\n"; }));

    // The hotfield the keyboard is on is the screen reader's focus.
    x.key("Tab");
    x.key("Tab");
    EXPECT_TRUE(waitUntil([&] { return buttons("zt").contains("Drucker|druck.exe|focused|Press"); }, 20000))
        << buttons("zt").join('\n').toStdString();
}

TEST_F(Accessibility, TheDiarysZonesAreButtonsAndItsMemoIsAText)
{
    DiaryDriver diary(x, dir);
    auto process = diary.start(kAccessibilityOn);
    QStringList names;
    for (const QString& line : buttons("quorvant"))
        names << line.section('|', 0, 0);
    EXPECT_EQ(names.join(','), "FILE,ADD LOG,DELETE,DATE,VIEW,HELP");
    // The status line is a status bar named by the whole of its text.
    const QStringList atStart = tree("quorvant", {"list"}).out.split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(atStart.contains("status bar|NEW LOGFILE GENERATED. (PASSWORD OMEGA !)|||"))
        << atStart.join('\n').toStdString();
    // FILE pressed through its action shows the prompt, as a click does.
    ASSERT_EQ(tree("quorvant", {"press", "FILE"}).exitCode, 0);
    EXPECT_TRUE(waitUntil([&] { return diary.inkIn(QRect(97, 52, 122, 13), QColor(0, 128, 128)) > 20; }));
    diary.type("omega");
    diary.key("Return");
    ASSERT_TRUE(waitUntil([&] { return diary.memoInk() > 20; }));
    // The open memo is a text, holding the keyboard.
    const QStringList objects = tree("quorvant", {"list"}).out.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(objects.filter(QRegularExpression("^text\\|\\|\\|focused\\|")).size(), 1)
        << objects.join('\n').toStdString();

    ASSERT_TRUE(diary.close(*process));
}

} // namespace
