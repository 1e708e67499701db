#pragma once
// The desktop's windows made as at start, on an offscreen screen of 640 x 480, with scripted
// dialogs; helpers to lay out hotfields and to work the picture with the mouse.

#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestApp.h"

#include "desktop/Forms.h"
#include "desktop/HotfieldEditing.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace director_test {

using desktop::THotfield;
using platform::Button;
using platform::DialogType;
using testing_support::controlOf;

inline void useSmallScreen()
{
    static const QString config = [] {
        const QString path = testing_support::makeTempDir() + QStringLiteral("/screen.json");
        testing_support::writeFile(path, R"({"screens": [{"name": "S", "x": 0, "y": 0, "width": 640,
            "height": 480, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        return path;
    }();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    testing_support::testApp();
}

class Director : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { useSmallScreen(); }

    Director()
    {
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // A bitmap wallpaper with every pixel a colour of its own.
    void showPatternedWallpaper(int width = 300, int height = 200)
    {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb(x % 251, y % 241, (x * 7 + y * 3) % 256));
        form.showWallpaper(platform::Picture::fromBitmap(image));
    }
    QImage picture() const { return form.Image1->picture().image(); }

    // Named hotfields in the given slots, counted.
    void setHotfield(int k, std::int16_t l, std::int16_t t, std::int16_t r, std::int16_t b, const char* name,
                     const char* target = "PROG.EXE")
    {
        form.theme.slot(k) = THotfield{l, t, r, b, name, target};
    }

    void press(int x, int y) { form.Image1MouseDown(Qt::LeftButton, x, y); }
    void move(int x, int y) { form.Image1MouseMove(x, y); }
    void release(int x, int y) { form.Image1MouseUp(Qt::LeftButton, x, y); }

    // The director dialog's theme-name field.
    QLineEdit& nameField() { return controlOf<QLineEdit>(director, "Edit1"); }

    // What the picture looks like with these outlines inverted into `base`.
    static QImage withOutlines(QImage base, std::initializer_list<std::array<std::int16_t, 4>> rects)
    {
        for (const auto& r : rects)
            desktop::invertOutline(base, r[0], r[1], r[2], r[3]);
        return base;
    }

    testing_support::ScriptedDialogs dialogs;
    desktop::DesktopForms forms;
    desktop::TForm1& form = *forms.form1;
    desktop::TForm2& director = form.directorDialog();
};

} // namespace director_test
