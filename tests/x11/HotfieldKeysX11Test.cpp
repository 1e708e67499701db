// The hotfields reached with the keyboard alone: Tab to a hotfield, its frame on a dark and a
// light wallpaper, Return to start its program or switch to a linked theme and back, Escape
// taking the frame away and leaving the picture as it was. No mouse is used.

#include "tests/support/RunningZt.h"
#include "tests/support/TestApp.h"
#include "tests/support/X11Session.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

const QColor kDark(20, 30, 60);
const QColor kLight(230, 220, 200);

struct Setting
{
    int scale;
    bool windowManager;
};

class HotfieldKeys : public ::testing::TestWithParam<Setting>
{
protected:
    void SetUp() override
    {
        dir = makeTempDir();
        for (const auto& [name, colour] : {std::pair{"DARK.BMP", kDark}, std::pair{"LIGHT.BMP", kLight}}) {
            QImage wallpaper(400, 300, QImage::Format_RGB32);
            wallpaper.fill(colour);
            wallpaper.save(dir + "/" + name, "BMP");
        }
        writeFile(dir + "/rec.sh",
                  "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + dir.toStdString() + "/args.txt'\n");
        QFile::setPermissions(dir + "/rec.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const std::string rec = dir.toStdString() + "/rec.sh";
        // The dark theme: a program, then a hotfield to the light theme. The light one has its
        // way back in slot 2 and a program in slot 5, with empty slots between.
        writeTheme("DARK.DSK", "DARK.BMP",
                   {"20,20,120,80,Start," + rec + " dunkel", "200,150,300,250,Hell,LIGHT.DSK"});
        writeTheme("LIGHT.DSK", "LIGHT.BMP",
                   {"0,0,0,0,,", "50,50,150,120,Zurueck,DARK.DSK", "0,0,0,0,,", "0,0,0,0,,",
                    "250,50,350,120,Los," + rec + " hell"});
    }

    void writeTheme(const QString& file, const std::string& wallpaper, const std::vector<std::string>& fields)
    {
        std::string text = "Test\r\n" + wallpaper + "\r\n\r\n\r\n0\r\n";
        for (const std::string& f : fields)
            text += f + "\r\n";
        for (std::size_t i = fields.size(); i < 20; ++i)
            text += "0,0,0,0,,\r\n";
        writeFile(dir + "/" + file, text);
    }

    int scale() const { return GetParam().scale; }

    // Where the wallpaper of `colour` lies on the screen, in screen pixels.
    QRect pictureOn(const QImage& screen, const QColor& colour) const
    {
        return areaOfColour(screen, colour.rgb());
    }

    // A pixel of the frame's ring left of a hotfield's rectangle (picture coordinates), at
    // half its height.
    QPoint ringLeftOf(const QRect& picture, int left, int top, int bottom) const
    {
        return picture.topLeft() + QPoint((left - 3) * scale(), (top + bottom) / 2 * scale());
    }

    static bool flipped(const QImage& screen, QPoint p, const QColor& under)
    {
        const QColor c = screen.pixelColor(p);
        return c.red() == (under.red() ^ 0x80) && c.green() == (under.green() ^ 0x80) &&
               c.blue() == (under.blue() ^ 0x80);
    }

    bool waitForScreen(const std::function<bool(const QImage&)>& condition)
    {
        return waitUntil([&] { return condition(x.screenshot()); }, 15000);
    }

    void saveShot(const QString& name)
    {
        if (const QByteArray out = qgetenv("ZT_TEST_SCREENSHOTS"); !out.isEmpty())
            x.screenshot().save(QString::fromLocal8Bit(out) + "/" + name + "-scale" +
                                QString::number(scale()) + ".png");
    }

    QString argsText() const
    {
        return QFile::exists(dir + "/args.txt") ? QString::fromStdString(readFile(dir + "/args.txt"))
                                                : QString();
    }

    X11Session x{1024, 768, GetParam().windowManager};
    QString dir;
};

TEST_P(HotfieldKeys, TabFramesEscapeRestoresReturnStartsAndSwitchesThemes)
{
    RunningZt zt(x, dir,
                 {.arguments = {"DARK.DSK"}, .extraEnv = {"QT_SCALE_FACTOR=" + QString::number(scale())}});
    ASSERT_TRUE(zt.waitUntilStarted([](const QImage& s) {
        return !areaOfColour(s, kDark.rgb()).isEmpty() && !RunningZt::menuBarShown(s);
    }));
    const QString window = zt.waitForWindow();
    const QImage before = x.screenshot();
    const QRect dark = pictureOn(before, kDark);
    ASSERT_EQ(dark.size(), QSize(400, 300) * scale());

    // Tab frames the first hotfield; Escape takes the frame away, the screen as it was.
    x.key("Tab");
    ASSERT_TRUE(
        waitForScreen([&](const QImage& s) { return flipped(s, ringLeftOf(dark, 20, 20, 80), kDark); }));
    saveShot("frame-dark");
    const QImage framed = x.screenshot();
    EXPECT_FALSE(flipped(framed, ringLeftOf(dark, 200, 150, 250), kDark)) << "only one hotfield is framed";
    x.key("Escape");
    ASSERT_TRUE(waitForScreen([&](const QImage& s) { return s == before; }))
        << "the picture bit for bit after Escape";

    // Return without a frame presses nothing; with one it starts the program as a click does.
    x.key("Return");
    ASSERT_TRUE(x.inputTaken(window));
    x.key("Tab Return");
    ASSERT_TRUE(waitUntil([&] { return argsText() == "dunkel\n"; }, 10000)) << argsText().toStdString();

    // Tab on to the linked theme's hotfield (Shift+Tab from the first wraps to it as well),
    // Return switches; the first Tab there starts at the theme's first hotfield, slot 2.
    x.key("shift+Tab Return");
    ASSERT_TRUE(waitForScreen([&](const QImage& s) { return !pictureOn(s, kLight).isEmpty(); }));
    const QImage lightBefore = x.screenshot();
    const QRect light = pictureOn(lightBefore, kLight);
    x.key("Tab");
    ASSERT_TRUE(
        waitForScreen([&](const QImage& s) { return flipped(s, ringLeftOf(light, 50, 50, 120), kLight); }));
    saveShot("frame-light");
    // Right goes to the hotfield that way; Return there starts its program.
    x.key("Right");
    ASSERT_TRUE(waitForScreen([&](const QImage& s) {
        return flipped(s, ringLeftOf(light, 250, 50, 120), kLight) &&
               !flipped(s, ringLeftOf(light, 50, 50, 120), kLight);
    }));
    x.key("Return");
    ASSERT_TRUE(waitUntil([&] { return argsText() == "dunkel\nhell\n"; }, 10000)) << argsText().toStdString();
    x.key("Escape");
    ASSERT_TRUE(waitForScreen([&](const QImage& s) { return s == lightBefore; }));

    // Back to the dark theme by its hotfield: Left from nothing starts at the first one.
    x.key("Left Return");
    ASSERT_TRUE(waitForScreen([&](const QImage& s) { return s == before; }));
    EXPECT_TRUE(zt.running());
}

INSTANTIATE_TEST_SUITE_P(Scales, HotfieldKeys, ::testing::Values(Setting{1, false}, Setting{2, true}),
                         [](const auto& info) {
                             return "Scale" + std::to_string(info.param.scale) +
                                    (info.param.windowManager ? "Openbox" : "NoWindowManager");
                         });

} // namespace
