// Programs and texts as a person gives them: program names typed into the real "Verknüpfung
// auswählen" and "Ausführen..." dialogs of the real zt, saved, clicked, and seen running;
// characters typed on a Cyrillic layout into the password dialog, the theme name and the gate.

#include "tests/support/RunningZt.h"
#include "tests/support/TestApp.h"
#include "tests/support/X11Session.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

const QRgb kWallpaper = qRgb(10, 200, 30);

class RealZt : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QImage wallpaper(400, 300, QImage::Format_RGB32);
        wallpaper.fill(kWallpaper);
        wallpaper.save(dir + "/WALL.BMP", "BMP");
        // Scripts without an extension, one with and one without an interpreter line, that
        // leave a mark when they run.
        script("starter", "#!/bin/sh\necho starter >> '" + dir.toStdString() + "/ran.txt'\n");
        script("runme", "echo runme >> '" + dir.toStdString() + "/ran.txt'\n");
        QDir(dir).mkdir("Meine Programme");
        script("Meine Programme/los", "#!/bin/sh\necho los >> '" + dir.toStdString() + "/ran.txt'\n");
        // No theme and no AUTORUN.DSK: the menu bar stays shown.
        x.addKeysFor(QStringLiteral("пароль") + QStringLiteral("Лето") + QStringLiteral("а"));
        zt = std::make_unique<RunningZt>(x, dir);
        ASSERT_FALSE(zt->waitForWindow().isEmpty());
    }

    void script(const char* name, const std::string& text)
    {
        writeFile(dir + "/" + name, text);
        QFile::setPermissions(dir + "/" + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    bool shown(const QString& caption) const { return !x.waitForWindow(caption).isEmpty(); }
    // The window has the keyboard, as a person sees before typing into it.
    bool focused(const QString& caption) const
    {
        return waitUntil(
            [&] { return x.windowsNamed(caption).contains(x.xdotool({"getactivewindow"}).out.trimmed()); });
    }
    bool gone(const QString& caption) const
    {
        return waitUntil([&] { return x.windowsNamed(caption, true).isEmpty(); });
    }
    // Typed over the name the file dialog proposes, then Return; the dialog must close, and
    // the completion list that typing a name opened with it.
    void chooseInDialog(const QString& caption, const QString& typed) const
    {
        ASSERT_TRUE(shown(caption) && focused(caption));
        x.key("ctrl+a");
        x.type(typed);
        x.key("Return");
        ASSERT_TRUE(gone(caption)) << typed.toStdString();
        ASSERT_TRUE(x.waitUntilMouseFree());
    }
    // A warning box comes, is answered with Return and goes, and the window it came from
    // has the keyboard again, as a person sees before typing on.
    bool warned(const QString& from) const
    {
        if (!shown("Warnung"))
            return false;
        x.key("Return");
        return gone("Warnung") && focused(from);
    }
    QStringList ran() const
    {
        return QString::fromStdString(QFile::exists(dir + "/ran.txt") ? readFile(dir + "/ran.txt") : "")
            .split('\n', Qt::SkipEmptyParts);
    }
    QRect wallpaperOnScreen() const { return areaOfColour(x.screenshot(), kWallpaper); }

    X11Session x{1024, 768, true};
    QString dir = makeTempDir();
    std::unique_ptr<RunningZt> zt;
};

TEST_F(RealZt, TargetsChosenWithoutExtensionAreSavedAsTypedAndStartOnAClick)
{
    const QString director = zt->enterDirectorMode();
    ASSERT_FALSE(director.isEmpty());

    // "WALL" names no file: the chooser adds its ".BMP".
    x.clickIn(director, {76, 100}); // "Hintergrund&bild"
    chooseInDialog("Wallpaper auswählen", "WALL");
    ASSERT_TRUE(waitUntil([&] { return wallpaperOnScreen().width() >= 398; }));
    const QPoint origin = wallpaperOnScreen().topLeft();

    const struct
    {
        QRect field;
        QString name, typed;
    } hotfields[] = {
        {{20, 20, 100, 60}, "Wahr", "/bin/true"},                  // an existing program: taken as it is
        {{140, 20, 100, 60}, "Skript", dir + "/starter"},          // a script: the same
        {{260, 20, 100, 60}, "Neu", dir + "/NEU"},                 // nothing of that name: ".EXE" is added
        {{20, 120, 100, 60}, "Los", dir + "/Meine Programme/los"}, // a folder with a blank
    };
    for (const auto& h : hotfields) {
        x.clickIn(director, {76, 20}); // "&Neues Hotfield"
        x.drag(origin + h.field.topLeft(), origin + h.field.bottomRight());
        ASSERT_TRUE(shown("Bezeichnung festlegen"));
        x.key("ctrl+a");
        x.type(h.name);
        x.key("Return");
        chooseInDialog("Verknüpfung auswählen", h.typed);
    }

    x.clickIn(director, {76, 264}); // "&Speichern..."
    chooseInDialog("Desktop Thema speichern", "SAVED");
    ASSERT_TRUE(waitUntil([&] { return crlfLines(dir + "/SAVED.DSK").size() == 25; }));
    const QStringList saved = crlfLines(dir + "/SAVED.DSK");
    const QStringList want{"20,20,119,79,Wahr,/bin/true", "140,20,239,79,Skript," + dir + "/starter",
                           "260,20,359,79,Neu," + dir + "/NEU.EXE",
                           "20,120,119,179,Los," + dir + "/Meine Programme/los"};
    EXPECT_EQ(saved.mid(5, 4).join('\n').toStdString(), want.join('\n').toStdString());

    x.clickIn(director, {76, 236}); // "&Abfahren..."
    ASSERT_TRUE(gone("Regie Dialog"));
    x.clickAt(origin + QPoint(60, 50));  // /bin/true: starts and ends, nothing to see
    x.clickAt(origin + QPoint(180, 50)); // the script
    EXPECT_TRUE(waitUntil([&] { return ran() == QStringList{"starter"}; }, 8000))
        << ran().join(',').toStdString();
    x.clickAt(origin + QPoint(60, 150)); // the program in a folder with a blank
    EXPECT_TRUE(waitUntil(
        [&] {
            return ran() == (QStringList{"starter", "los"});
        },
        8000))
        << ran().join(',').toStdString();
    EXPECT_TRUE(x.inputTaken(zt->waitForWindow()));
    EXPECT_TRUE(zt->running());
}

TEST_F(RealZt, TheRunCommandStartsAScriptWithoutExtension)
{
    bool asked = false;
    for (int attempt = 0; attempt < 20 && !asked; ++attempt) {
        x.key("ctrl+a");
        asked = !x.waitForWindow("Ausführen...", 1000).isEmpty();
    }
    ASSERT_TRUE(asked);
    chooseInDialog("Ausführen...", "runme");
    EXPECT_TRUE(waitUntil([&] { return ran() == QStringList{"runme"}; }, 8000))
        << ran().join(',').toStdString();

    // Typed with its folder, as the user may, from anywhere.
    x.key("ctrl+a");
    chooseInDialog("Ausführen...", dir + "/starter");
    EXPECT_TRUE(waitUntil(
        [&] {
            return ran() == (QStringList{"runme", "starter"});
        },
        8000))
        << ran().join(',').toStdString();
}

TEST_F(RealZt, CharactersOutsideTheCodePageAreRefusedAsTyped)
{
    const QString director = zt->enterDirectorMode();
    ASSERT_FALSE(director.isEmpty());

    x.clickIn(director, {76, 156}); // "&Passwortschutz"
    ASSERT_TRUE(shown("Passwort festlgen") && focused("Passwort festlgen"));
    x.type("пароль");
    ASSERT_TRUE(warned("Passwort festlgen"));
    x.type("abc"); // the focus is back in the field, which took nothing of the word
    x.key("Tab");
    x.type("abc");
    x.key("Return");
    ASSERT_TRUE(gone("Passwort festlgen"));

    x.clickIn(director, {76, 202}); // the theme name
    ASSERT_TRUE(focused("Regie Dialog"));
    x.key("ctrl+a");
    x.type("Лето");
    ASSERT_TRUE(warned("Regie Dialog"));
    x.key("ctrl+a");
    x.type("Sommer");

    x.clickIn(director, {76, 264}); // "&Speichern..."
    chooseInDialog("Desktop Thema speichern", "CP");
    ASSERT_TRUE(waitUntil([&] { return crlfLines(dir + "/CP.DSK").size() == 25; }));
    EXPECT_EQ(crlfLines(dir + "/CP.DSK").value(0), "Sommer");
    EXPECT_EQ(crlfLines(dir + "/CP.DSK").value(3), "abc");

    // The gate's entry line refuses the same way; the password typed after it opens the gate.
    x.clickIn(director, {76, 236}); // "&Abfahren..."
    ASSERT_TRUE(gone("Regie Dialog"));
    x.key("F3");
    ASSERT_TRUE(shown("Passwort abfrage:") && focused("Passwort abfrage:"));
    x.type("аbc"); // a Cyrillic а
    ASSERT_TRUE(warned("Passwort abfrage:"));
    x.type("abc");
    x.key("Return");
    EXPECT_TRUE(shown("Regie Dialog"));
}

} // namespace
