// The diary with the keyboard alone: Tab through the picture's zones, Return to press one,
// the password typed, an entry added and written, the window closed by its key.

#include "diary/DiaryLog.h"
#include "tests/support/DiaryDriver.h"
#include "tests/support/TestApp.h"
#include "tests/support/X11Session.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

TEST(DiaryKeys, TabReachesTheZonesAndReturnOpensTheLogAndAddsAnEntry)
{
    X11Session x{1024, 768, true};
    const QString dir = makeTempDir();
    DiaryDriver diary(x, dir);
    auto process = diary.start();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(dir + "/diary.log"); }, 5000));
    ASSERT_TRUE(waitUntil([&] { return diary.statusInk() > 50; }));
    const QImage untouched = diary.picture();

    // Return and Space before any Tab press nothing: the window holds the keyboard.
    diary.key("Return");
    diary.key("space");
    EXPECT_EQ(diary.picture(), untouched);

    // The first Tab frames FILE; nothing else on the picture changes.
    diary.key("Tab");
    ASSERT_TRUE(waitUntil([&] { return diary.picture() != untouched; }));
    const QImage framed = diary.picture();
    if (const QByteArray out = qgetenv("ZT_TEST_SCREENSHOTS"); !out.isEmpty())
        x.screenshot().save(QString::fromLocal8Bit(out) + "/diary-file-zone.png");
    const QRect fileZone(16, 57, 81, 43);
    for (int y = 0; y < framed.height(); ++y)
        for (int x0 = 0; x0 < framed.width(); ++x0)
            if (framed.pixel(x0, y) != untouched.pixel(x0, y)) {
                ASSERT_TRUE(fileZone.contains(x0, y)) << x0 << "," << y;
            }

    // FILE, the password, Return: the memo opens with the keyboard.
    diary.key("Return");
    diary.type("omega");
    diary.key("Return");
    ASSERT_TRUE(waitUntil([&] { return diary.memoInk() > 0; }));
    // From the memo Tab goes round to FILE, then ADD LOG, which adds the stamp.
    const QRect belowTemplate(88, 280, 270, 80);
    const QColor kTeal(0, 128, 128);
    ASSERT_EQ(diary.inkIn(belowTemplate, kTeal), 0);
    diary.key("Tab");
    diary.key("Tab");
    diary.key("Return");
    ASSERT_TRUE(waitUntil([&] { return diary.inkIn(belowTemplate, kTeal) > 50; }));
    // Back into the memo (before FILE comes the memo) and the entry typed at its end.
    diary.key("shift+Tab");
    diary.key("shift+Tab");
    diary.type("Zu Fuss");
    // The window goes with the key: nothing is left to wait on for the input.
    x.key("alt+F4");
    ASSERT_TRUE(process->waitFor(std::chrono::seconds(20)).has_value());

    const std::string log = readFile(dir + "/diary.log");
    EXPECT_NE(log.find("\r\n---\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Personal Log: <Name>\r\nZu Fuss"), std::string::npos) << log;
}

} // namespace
