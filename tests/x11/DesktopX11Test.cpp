// The real zt on an X server of its own: it covers the screen under the caption the exit
// utility looks for, and shows the theme's wallpaper centred on the theme's colour.

#include "tests/support/RunningZt.h"
#include "tests/support/TestApp.h"
#include "tests/support/ThemeFixtures.h"
#include "tests/support/X11Session.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/FileNames.h"

using namespace testing_support;

namespace {

constexpr int kScreenW = 1024, kScreenH = 768;
constexpr int kPictureW = 300, kPictureH = 201;
// 0x00BBGGRR: red 0x99, green 0x66, blue 0x33.
const QRgb kThemeColour = qRgb(0x99, 0x66, 0x33);

// How far the screenshot is from the expected desktop: wallpaper pixels at the centre, the
// theme's colour around it. Gives the first difference, or nothing.
QString differenceFrom(const QImage& shot, const QImage& wallpaper, QPoint at)
{
    if (shot.size() != QSize(kScreenW, kScreenH))
        return "no screenshot";
    for (int y = 0; y < kScreenH; y += 3) {
        for (int x = 0; x < kScreenW; x += 3) {
            const QPoint p(x, y);
            const QRect inside(at, wallpaper.size());
            const QRgb want = inside.contains(p) ? wallpaper.pixel(p - at) : kThemeColour;
            if (shot.pixel(p) != want)
                return QStringLiteral("pixel %1,%2 is %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(shot.pixel(p) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                    .arg(want & 0xFFFFFF, 6, 16, QLatin1Char('0'));
        }
    }
    // The picture's edges exactly, where an off-by-one shows.
    for (int x = -1; x <= kPictureW; ++x)
        for (int y : {-1, 0, kPictureH - 1, kPictureH}) {
            const QPoint p = at + QPoint(x, y);
            const bool inside = x >= 0 && x < kPictureW && y >= 0 && y < kPictureH;
            if (shot.pixel(p) != (inside ? wallpaper.pixel(x, y) : kThemeColour))
                return QStringLiteral("edge pixel %1,%2").arg(p.x()).arg(p.y());
        }
    return {};
}

void runDesktopOn(bool windowManager)
{
    const QString dir = makeTempDir();
    const QImage wallpaper = patternImage(kPictureW, kPictureH);
    writeFile(dir + "/WALL.BMP", bitmapBytes(wallpaper));
    ThemeLines lines;
    lines.name = "X11";
    lines.wallpaper = "WALL.BMP";
    lines.colour = std::to_string(0x336699);
    lines.hotfields = {"10,10,60,60,Feld,nichts.exe"};
    writeFile(dir + "/X11.DSK", themeBytes(lines));

    X11Session x(kScreenW, kScreenH, windowManager);
    RunningZt zt(x, dir, {"X11.DSK"});

    const QString window = zt.waitForWindow();
    ASSERT_FALSE(window.isEmpty()) << "no visible window captioned Zentaro";
    QRect covered;
    const bool covers = waitUntil(
        [&] {
            for (const QString& id : x.windowsNamed("Zentaro", true))
                if ((covered = x.geometryOf(id)) == QRect(0, 0, kScreenW, kScreenH))
                    return true;
            return false;
        },
        10000);
    EXPECT_TRUE(covers) << "last geometry " << covered.x() << "," << covered.y() << " " << covered.width()
                        << "x" << covered.height();

    // Centred on the screen, truncating: (1024 - 300) / 2 and (768 - 201) / 2.
    const QPoint at((kScreenW - kPictureW) / 2, (kScreenH - kPictureH) / 2);
    QString difference;
    const bool shows = waitUntil(
        [&] {
            difference = differenceFrom(zt.screenshot(), wallpaper, at);
            return difference.isEmpty();
        },
        10000);
    EXPECT_TRUE(shows) << difference.toStdString();
    if (!shows)
        x.screenshot().save(dir + "/screen.png");
    EXPECT_TRUE(zt.running());
}

TEST(DesktopX11, CoversTheScreenWithTheCentredWallpaper)
{
    runDesktopOn(false);
}

TEST(DesktopX11, CoversTheScreenUnderAWindowManager)
{
    runDesktopOn(true);
}

} // namespace

namespace {

void writeRawNamed(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// A theme file and its wallpaper whose names hold a byte that is no UTF-8 (made on a system of
// another code page) load from the command line, by relative and absolute name, whatever the
// locale says about the encoding.
TEST(DesktopX11, ThemeNamesThatAreNoUtf8LoadUnderEveryLocale)
{
    const QString dir = makeTempDir();
    const std::string folder = platform::systemName(dir);
    const QImage wallpaper = patternImage(kPictureW, kPictureH);
    writeRawNamed(folder + "/W\xC4LL.BMP", bitmapBytes(wallpaper));
    ThemeLines lines;
    lines.wallpaper = "w\xE4ll.bmp"; // the same byte, and letter case as the name pleases
    lines.colour = std::to_string(0x336699);
    writeRawNamed(folder + "/TH\xE9ME.DSK", themeBytes(lines));

    X11Session x(kScreenW, kScreenH, false);
    const QPoint at((kScreenW - kPictureW) / 2, (kScreenH - kPictureH) / 2);
    for (const char* locale : {"C", "C.UTF-8", "xx_YY.ISO-8859-1"}) {
        for (const bool absolute : {false, true}) {
            SCOPED_TRACE(std::string(locale) + (absolute ? ", absolute name" : ", relative name"));
            const QString name =
                platform::fromSystemName((absolute ? folder + "/" : std::string()) + "TH\xE9ME.DSK");
            RunningZt zt(x, dir,
                         RunningZt::Start{
                             {name}, {QStringLiteral("LANG=") + locale, QStringLiteral("LC_ALL=") + locale}});
            ASSERT_FALSE(zt.waitForWindow().isEmpty());
            QString difference;
            const bool shows = waitUntil(
                [&] {
                    difference = differenceFrom(zt.screenshot(), wallpaper, at);
                    return difference.isEmpty();
                },
                20000);
            EXPECT_TRUE(shows) << difference.toStdString();
            zt.stop();
        }
    }
    ::unlink((folder + "/TH\xE9ME.DSK").c_str());
    ::unlink((folder + "/W\xC4LL.BMP").c_str());
}

} // namespace
