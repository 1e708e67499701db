// The keyboard way back to the hidden menu bar: on the real zt, with the menu bar hidden by a
// loaded theme, the Menu key and Shift+F10 open the context menu, and choosing its entry with
// the keys brings the menu bar back.

#include "tests/support/RunningZt.h"
#include "tests/support/TestApp.h"
#include "tests/support/ThemeFixtures.h"
#include "tests/support/X11Session.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

constexpr int kScreenW = 1024, kScreenH = 768;
const QRgb kThemeColour = qRgb(0x99, 0x66, 0x33);
const QRgb kWallpaperColour = qRgb(0x20, 0x80, 0x20);

// Pixels of the screen's middle band that are neither theme nor wallpaper: the open menu.
int foreignPixelsInTheMiddle(const QImage& shot)
{
    int count = 0;
    for (int y = kScreenH / 2 - 60; y < kScreenH / 2 + 60; ++y)
        for (int x = kScreenW / 2 - 250; x < kScreenW / 2 + 250; ++x) {
            const QRgb p = shot.pixel(x, y) | 0xFF000000;
            count += p != kThemeColour && p != kWallpaperColour;
        }
    return count;
}

bool menuBarShown(const QImage& shot)
{
    return (shot.pixel(3, 3) | 0xFF000000) != kThemeColour;
}

class ContextMenuKey : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ContextMenuKey, OpensTheMenuThatBringsTheMenuBarBack)
{
    const QString dir = makeTempDir();
    QImage wallpaper(400, 300, QImage::Format_RGB32);
    wallpaper.fill(kWallpaperColour);
    writeFile(dir + "/WALL.BMP", bitmapBytes(wallpaper));
    ThemeLines lines;
    lines.name = "Tasten";
    lines.wallpaper = "WALL.BMP";
    lines.colour = std::to_string(0x336699);
    writeFile(dir + "/TASTEN.DSK", themeBytes(lines));

    X11Session x(kScreenW, kScreenH, true);
    RunningZt zt(x, dir, {"TASTEN.DSK"});
    const QString window = zt.waitForWindow();
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(waitUntil([&] {
        const QImage shot = x.screenshot();
        return !shot.isNull() && !menuBarShown(shot) && foreignPixelsInTheMiddle(shot) == 0;
    })) << "the theme is not shown with the menu bar hidden";

    x.xdotool({"windowfocus", "--sync", window});
    x.key(QString::fromLatin1(GetParam()));
    ASSERT_TRUE(waitUntil([&] { return foreignPixelsInTheMiddle(x.screenshot()) > 1000; }))
        << "no context menu after " << GetParam();

    x.key("Down Return");
    EXPECT_TRUE(waitUntil([&] { return menuBarShown(x.screenshot()); }))
        << "choosing the entry did not bring the menu bar back";
    EXPECT_TRUE(zt.running());
}

INSTANTIATE_TEST_SUITE_P(Keys, ContextMenuKey, ::testing::Values("Menu", "shift+F10"), [](const auto& info) {
    return std::string(info.index == 0 ? "MenuKey" : "ShiftF10");
});

} // namespace
