// Director mode on a real X server: hotfields drawn with real drags, named in the real input
// box, given a target in the real file dialog, saved through the real save dialog, and one of
// them deleted through the confirmation box.

#include "TestApp.h"
#include "X11Session.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testing_support::Process;
using testing_support::X11Session;

const QRgb kWallpaper = qRgb(10, 200, 30);
const QRgb kInverted = qRgb(245, 55, 225);

// The part of the screen that shows the wallpaper's colour.
QRect wallpaperOn(const QImage& screen)
{
    QRect found;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (screen.pixel(x, y) == kWallpaper)
                found |= QRect(x, y, 1, 1);
    return found;
}

QStringList lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList result = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    if (!result.isEmpty() && result.back().isEmpty())
        result.removeLast();
    return result;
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
        zt_ =
            std::make_unique<Process>(QStringLiteral(ZT_BIN_DIR "/zt"), QStringList{}, session_.env(), dir_);
    }

    const X11Session& x() const { return session_; }
    QString path(const char* name) const { return dir_ + QLatin1Char('/') + QString::fromLatin1(name); }

    void key(const char* keys) const { session_.xdotool({QStringLiteral("key"), QString::fromLatin1(keys)}); }
    void type(const QString& text) const
    {
        session_.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
    }
    void moveTo(QPoint p) const
    {
        session_.xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
    }
    void clickAt(QPoint p) const
    {
        moveTo(p);
        session_.xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }
    // A click on a control of a window, at a point given in the window's client coordinates.
    void clickIn(const QString& window, QPoint p) const
    {
        session_.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                          QString::number(p.x()), QString::number(p.y())});
        session_.xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }
    void drag(QPoint from, QPoint to) const
    {
        moveTo(from);
        session_.xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        moveTo((from + to) / 2);
        moveTo(to);
        session_.xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    }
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
    std::unique_ptr<Process> zt_;
};

TEST(DirectorModeX11, DrawNameSaveAndDeleteHotfieldsWithMouseAndKeyboard)
{
    RealDesktop desktop;
    const X11Session& x = desktop.x();
    const QString zt = x.waitForWindow(QStringLiteral("Zentaro"));
    ASSERT_FALSE(zt.isEmpty());

    // Started without a theme, the menu bar is shown: F3 enters director mode once the desktop
    // takes keys (pressed again while on, it only brings the dialog forward), and the wallpaper
    // is chosen in the real file dialog.
    bool entered = false;
    for (int attempt = 0; attempt < 20 && !entered; ++attempt) {
        desktop.key("F3");
        entered = !x.waitForWindow(QStringLiteral("Regie Dialog"), 1000).isEmpty();
    }
    ASSERT_TRUE(entered);
    const QString director = x.waitForWindow(QStringLiteral("Regie Dialog"));
    desktop.clickIn(director, {76, 100}); // "Hintergrund&bild"
    ASSERT_TRUE(desktop.shown("Wallpaper auswählen"));
    desktop.type(QStringLiteral("WALL"));
    desktop.key("Return");
    ASSERT_TRUE(
        testing_support::waitUntil([&] { return wallpaperOn(x.screenshot()).size() == QSize(400, 300); }));
    const QRect picture = wallpaperOn(x.screenshot());
    const QPoint origin = picture.topLeft();

    // Hotfield 1: dragged, named, given a target.
    desktop.clickIn(director, {76, 20}); // "&Neues Hotfield"
    desktop.drag(origin + QPoint(20, 30), origin + QPoint(120, 90));
    ASSERT_TRUE(desktop.shown("Bezeichnung festlegen"));
    desktop.key("ctrl+a");
    desktop.type(QStringLiteral("Editor"));
    desktop.key("Return");
    ASSERT_TRUE(desktop.shown("Verknüpfung auswählen"));
    desktop.type(QStringLiteral("EDIT.EXE"));
    desktop.key("Return");
    ASSERT_TRUE(desktop.gone("Verknüpfung auswählen"));

    // Hotfield 2: dragged up and left of the press point, so 5 pixels wide; no target.
    desktop.clickIn(director, {76, 20});
    desktop.drag(origin + QPoint(200, 150), origin + QPoint(150, 250));
    ASSERT_TRUE(desktop.shown("Bezeichnung festlegen"));
    desktop.key("ctrl+a");
    desktop.type(QStringLiteral("Rechner"));
    desktop.key("Return");
    ASSERT_TRUE(desktop.shown("Verknüpfung auswählen"));
    desktop.key("Escape");
    ASSERT_TRUE(desktop.gone("Verknüpfung auswählen"));

    // Both outlines are inverted into the picture.
    ASSERT_TRUE(testing_support::waitUntil([&] {
        const QImage screen = x.screenshot();
        return screen.pixel(origin + QPoint(60, 30)) == kInverted &&
               screen.pixel(origin + QPoint(200, 200)) == kInverted;
    }));

    desktop.clickIn(director, {76, 264}); // "&Speichern..."
    ASSERT_TRUE(desktop.shown("Desktop Thema speichern"));
    desktop.type(QStringLiteral("SAVED"));
    desktop.key("Return");
    ASSERT_TRUE(testing_support::waitUntil([&] { return lines(desktop.path("SAVED.DSK")).size() == 25; }));
    QStringList want{QStringLiteral("unbenannt"),
                     desktop.path("WALL.BMP"),
                     QString(),
                     QString(),
                     QStringLiteral("0"),
                     QStringLiteral("20,30,120,90,Editor,") + desktop.path("EDIT.EXE"),
                     QStringLiteral("200,150,205,250,Rechner,")};
    for (int k = 3; k <= 20; ++k)
        want << QStringLiteral("0,0,0,0,,");
    EXPECT_EQ(lines(desktop.path("SAVED.DSK")), want);

    // Deleting the first one through the confirmation box.
    desktop.clickIn(director, {76, 44}); // "Hotfield &Löschen"
    desktop.clickAt(origin + QPoint(50, 50));
    ASSERT_TRUE(desktop.shown("Bestätigen"));
    desktop.key("Return");
    ASSERT_TRUE(desktop.gone("Bestätigen"));
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return x.screenshot().pixel(origin + QPoint(60, 30)) == kWallpaper; }));

    desktop.clickIn(director, {76, 264});
    ASSERT_TRUE(desktop.shown("Desktop Thema speichern"));
    desktop.key("ctrl+a");
    desktop.type(QStringLiteral("SAVED2.DSK"));
    desktop.key("Return");
    ASSERT_TRUE(testing_support::waitUntil([&] { return lines(desktop.path("SAVED2.DSK")).size() == 25; }));
    want.removeAt(5);
    want.insert(6, QStringLiteral("0,0,0,0,,"));
    EXPECT_EQ(lines(desktop.path("SAVED2.DSK")), want);

    // Leaving takes the remaining outline away: the picture is as it was loaded.
    desktop.clickIn(director, {76, 236}); // "&Abfahren..."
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
