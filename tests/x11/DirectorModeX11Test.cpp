// Director mode on a real X server: hotfields drawn with real drags, named in the real input
// box, given a target in the real file dialog, saved through the real save dialog, and one of
// them deleted through the confirmation box.

#include "tests/support/RunningZt.h"
#include "tests/support/TestApp.h"
#include "tests/support/X11Session.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testing_support::crlfLines;
using testing_support::RunningZt;
using testing_support::X11Session;

const QRgb kWallpaper = qRgb(10, 200, 30);
const QRgb kInverted = qRgb(245, 55, 225);

// The part of the screen that shows the wallpaper's colour.
QRect wallpaperOn(const QImage& screen)
{
    return testing_support::areaOfColour(screen, kWallpaper);
}

class RealDesktop
{
public:
    RealDesktop() : dir_(testing_support::makeTempDir())
    {
        QImage wallpaper(400, 300, QImage::Format_RGB32);
        wallpaper.fill(kWallpaper);
        wallpaper.save(dir_ + QStringLiteral("/WALL.BMP"), "BMP");
        // No theme and no AUTORUN.DSK here: the menu bar stays shown.
        zt_ = std::make_unique<RunningZt>(session_, dir_);
    }

    const X11Session& x() const { return session_; }
    const RunningZt& zt() const { return *zt_; }
    QString path(const char* name) const { return dir_ + QLatin1Char('/') + QString::fromLatin1(name); }

    // Waits for a window with this caption to appear, then to go away again.
    bool shown(const char* caption) const
    {
        return !session_.waitForWindow(QString::fromUtf8(caption)).isEmpty();
    }
    bool gone(const char* caption) const
    {
        return testing_support::waitUntil(
            [&] { return session_.windowsNamed(QString::fromUtf8(caption), true).isEmpty(); });
    }

private:
    X11Session session_{1024, 768, true};
    QString dir_;
    std::unique_ptr<RunningZt> zt_;
};

TEST(DirectorModeX11, DrawNameSaveAndDeleteHotfieldsWithMouseAndKeyboard)
{
    RealDesktop desktop;
    const X11Session& x = desktop.x();
    const QString zt = desktop.zt().waitForWindow();
    ASSERT_FALSE(zt.isEmpty());

    // Started without a theme, the menu bar is shown: F3 enters director mode once the desktop
    // takes keys, and the wallpaper is chosen in the real file dialog.
    const QString director = desktop.zt().enterDirectorMode();
    ASSERT_FALSE(director.isEmpty());
    x.clickIn(director, {76, 100}); // "Hintergrund&bild"
    ASSERT_TRUE(desktop.shown("Wallpaper auswählen"));
    x.type(QStringLiteral("WALL"));
    x.key("Return");
    ASSERT_TRUE(
        testing_support::waitUntil([&] { return wallpaperOn(x.screenshot()).size() == QSize(400, 300); }));
    const QRect picture = wallpaperOn(x.screenshot());
    const QPoint origin = picture.topLeft();

    // Hotfield 1: dragged, named, given a target.
    x.clickIn(director, {76, 20}); // "&Neues Hotfield"
    x.drag(origin + QPoint(20, 30), origin + QPoint(120, 90));
    ASSERT_TRUE(desktop.shown("Bezeichnung festlegen"));
    x.key("ctrl+a");
    x.type(QStringLiteral("Editor"));
    x.key("Return");
    ASSERT_TRUE(desktop.shown("Verknüpfung auswählen"));
    x.type(QStringLiteral("EDIT.EXE"));
    x.key("Return");
    ASSERT_TRUE(desktop.gone("Verknüpfung auswählen"));

    // Hotfield 2: dragged up and left of the press point, so 5 pixels wide; no target.
    x.clickIn(director, {76, 20});
    x.drag(origin + QPoint(200, 150), origin + QPoint(150, 250));
    ASSERT_TRUE(desktop.shown("Bezeichnung festlegen"));
    x.key("ctrl+a");
    x.type(QStringLiteral("Rechner"));
    x.key("Return");
    ASSERT_TRUE(desktop.shown("Verknüpfung auswählen"));
    x.key("Escape");
    ASSERT_TRUE(desktop.gone("Verknüpfung auswählen"));

    // Both outlines are inverted into the picture.
    ASSERT_TRUE(testing_support::waitUntil([&] {
        const QImage screen = x.screenshot();
        return screen.pixel(origin + QPoint(60, 30)) == kInverted &&
               screen.pixel(origin + QPoint(200, 200)) == kInverted;
    }));

    x.clickIn(director, {76, 264}); // "&Speichern..."
    ASSERT_TRUE(desktop.shown("Desktop Thema speichern"));
    x.type(QStringLiteral("SAVED"));
    x.key("Return");
    ASSERT_TRUE(
        testing_support::waitUntil([&] { return crlfLines(desktop.path("SAVED.DSK")).size() == 25; }));
    QStringList want{QStringLiteral("unbenannt"),
                     desktop.path("WALL.BMP"),
                     QString(),
                     QString(),
                     QStringLiteral("0"),
                     QStringLiteral("20,30,120,90,Editor,") + desktop.path("EDIT.EXE"),
                     QStringLiteral("200,150,205,250,Rechner,")};
    for (int k = 3; k <= 20; ++k)
        want << QStringLiteral("0,0,0,0,,");
    EXPECT_EQ(crlfLines(desktop.path("SAVED.DSK")), want);

    // Deleting the first one through the confirmation box.
    x.clickIn(director, {76, 44}); // "Hotfield &Löschen"
    x.clickAt(origin + QPoint(50, 50));
    ASSERT_TRUE(desktop.shown("Bestätigen"));
    x.key("Return");
    ASSERT_TRUE(desktop.gone("Bestätigen"));
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return x.screenshot().pixel(origin + QPoint(60, 30)) == kWallpaper; }));

    x.clickIn(director, {76, 264});
    ASSERT_TRUE(desktop.shown("Desktop Thema speichern"));
    x.key("ctrl+a");
    x.type(QStringLiteral("SAVED2.DSK"));
    x.key("Return");
    ASSERT_TRUE(
        testing_support::waitUntil([&] { return crlfLines(desktop.path("SAVED2.DSK")).size() == 25; }));
    want.removeAt(5);
    want.insert(6, QStringLiteral("0,0,0,0,,"));
    EXPECT_EQ(crlfLines(desktop.path("SAVED2.DSK")), want);

    // Leaving takes the remaining outline away: the picture is as it was loaded.
    x.clickIn(director, {76, 236}); // "&Abfahren..."
    ASSERT_TRUE(desktop.gone("Regie Dialog"));
    EXPECT_TRUE(testing_support::waitUntil([&] { return wallpaperOn(x.screenshot()) == picture; }));
    EXPECT_TRUE(testing_support::waitUntil([&] {
        const QImage screen = x.screenshot();
        for (int y = picture.top(); y <= picture.bottom(); ++y)
            for (int x = picture.left(); x <= picture.right(); ++x)
                if (screen.pixel(x, y) != kWallpaper)
                    return false;
        return true;
    }));
}

} // namespace
