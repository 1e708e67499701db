// Programs and texts as a person gives them: program names typed into the real "Verknüpfung
// auswählen" and "Ausführen..." dialogs of the real zt, saved, clicked, and seen running;
// characters typed on a Cyrillic layout into the password dialog, the theme name and the gate.

#include "TestApp.h"
#include "X11Session.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

const QRgb kWallpaper = qRgb(10, 200, 30);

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
        // No theme and no AUTORUN.DSK: the menu bar stays shown.
        zt = std::make_unique<Process>(QStringLiteral(ZT_BIN_DIR "/zt"), QStringList{}, x.env(), dir);
        ASSERT_FALSE(x.waitForWindow("Zentaro").isEmpty());
    }

    void script(const char* name, const std::string& text)
    {
        writeFile(dir + "/" + name, text);
        QFile::setPermissions(dir + "/" + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void key(const QString& keys) const { x.xdotool({"key", keys}); }
    void type(const QString& text) const { x.xdotool({"type", "--delay", "30", text}); }
    void moveTo(QPoint p) const { x.xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())}); }
    void clickAt(QPoint p) const
    {
        moveTo(p);
        x.xdotool({"click", "1"});
    }
    void clickIn(const QString& window, QPoint p) const
    {
        x.xdotool({"mousemove", "--window", window, QString::number(p.x()), QString::number(p.y())});
        x.xdotool({"click", "1"});
    }
    void drag(QPoint from, QPoint to) const
    {
        moveTo(from);
        x.xdotool({"mousedown", "1"});
        moveTo((from + to) / 2);
        moveTo(to);
        x.xdotool({"mouseup", "1"});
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
    // Typed over the name the file dialog proposes, then Return; the dialog must close.
    void chooseInDialog(const QString& caption, const QString& typed) const
    {
        ASSERT_TRUE(shown(caption) && focused(caption));
        key("ctrl+a");
        type(typed);
        key("Return");
        ASSERT_TRUE(gone(caption)) << typed.toStdString();
    }
    // F3 until the desktop takes keys; gives back the director dialog's window.
    QString enterDirectorMode() const
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            key("F3");
            const QString director = x.waitForWindow("Regie Dialog", 1000);
            if (!director.isEmpty())
                return director;
        }
        return {};
    }
    // A warning box comes, is answered with Return and goes, and the window it came from
    // has the keyboard again, as a person sees before typing on.
    bool warned(const QString& from) const
    {
        if (!shown("Warnung"))
            return false;
        key("Return");
        return gone("Warnung") && focused(from);
    }
    QStringList ran() const
    {
        return QString::fromStdString(QFile::exists(dir + "/ran.txt") ? readFile(dir + "/ran.txt") : "")
            .split('\n', Qt::SkipEmptyParts);
    }
    QRect wallpaperOnScreen() const
    {
        const QImage screen = x.screenshot();
        QRect found;
        for (int y = 0; y < screen.height(); ++y)
            for (int x0 = 0; x0 < screen.width(); ++x0)
                if (screen.pixel(x0, y) == kWallpaper)
                    found |= QRect(x0, y, 1, 1);
        return found;
    }

    X11Session x{1024, 768, true};
    QString dir = makeTempDir();
    std::unique_ptr<Process> zt;
};

// Off until the director dialog takes the keyboard reliably under openbox when clicked right
// after a file dialog closed: a drag on the picture that starts while that activation is still
// pending loses its release here. The same choices go through the real file dialogs in
// tests/gui.
TEST_F(RealZt, DISABLED_TargetsChosenWithoutExtensionAreSavedAsTypedAndStartOnAClick)
{
    const QString director = enterDirectorMode();
    ASSERT_FALSE(director.isEmpty());

    // "WALL" names no file: the chooser adds its ".BMP".
    clickIn(director, {76, 100}); // "Hintergrund&bild"
    chooseInDialog("Wallpaper auswählen", "WALL");
    ASSERT_TRUE(waitUntil([&] { return wallpaperOnScreen().width() >= 398; }));
    const QPoint origin = wallpaperOnScreen().topLeft();

    const struct
    {
        QRect field;
        QString name, typed;
    } hotfields[] = {
        {{20, 20, 100, 60}, "Wahr", "/bin/true"},         // an existing program: taken as it is
        {{140, 20, 100, 60}, "Skript", dir + "/starter"}, // a script: the same
        {{260, 20, 100, 60}, "Neu", dir + "/NEU"},        // nothing of that name: ".EXE" is added
    };
    for (const auto& h : hotfields) {
        clickIn(director, {76, 20}); // "&Neues Hotfield"
        drag(origin + h.field.topLeft(), origin + h.field.bottomRight());
        ASSERT_TRUE(shown("Bezeichnung festlegen"));
        key("ctrl+a");
        type(h.name);
        key("Return");
        chooseInDialog("Verknüpfung auswählen", h.typed);
    }

    clickIn(director, {76, 264}); // "&Speichern..."
    chooseInDialog("Desktop Thema speichern", "SAVED");
    ASSERT_TRUE(waitUntil([&] { return lines(dir + "/SAVED.DSK").size() == 25; }));
    const QStringList saved = lines(dir + "/SAVED.DSK");
    const QStringList want{"20,20,119,79,Wahr,/bin/true", "140,20,239,79,Skript," + dir + "/starter",
                           "260,20,359,79,Neu," + dir + "/NEU.EXE"};
    EXPECT_EQ(saved.mid(5, 3).join('\n').toStdString(), want.join('\n').toStdString());

    clickIn(director, {76, 236}); // "&Abfahren..."
    ASSERT_TRUE(gone("Regie Dialog"));
    clickAt(origin + QPoint(60, 50));  // /bin/true: starts and ends, nothing to see
    clickAt(origin + QPoint(180, 50)); // the script
    EXPECT_TRUE(waitUntil([&] { return ran() == QStringList{"starter"}; }, 8000))
        << ran().join(',').toStdString();
    EXPECT_TRUE(zt->running());
}

TEST_F(RealZt, TheRunCommandStartsAScriptWithoutExtension)
{
    bool asked = false;
    for (int attempt = 0; attempt < 20 && !asked; ++attempt) {
        key("ctrl+a");
        asked = !x.waitForWindow("Ausführen...", 1000).isEmpty();
    }
    ASSERT_TRUE(asked);
    chooseInDialog("Ausführen...", "runme");
    EXPECT_TRUE(waitUntil([&] { return ran() == QStringList{"runme"}; }, 8000))
        << ran().join(',').toStdString();

    // Typed with its folder, as the user may, from anywhere.
    key("ctrl+a");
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
    const QString director = enterDirectorMode();
    ASSERT_FALSE(director.isEmpty());

    clickIn(director, {76, 156}); // "&Passwortschutz"
    ASSERT_TRUE(shown("Passwort festlgen") && focused("Passwort festlgen"));
    type("пароль");
    ASSERT_TRUE(warned("Passwort festlgen"));
    type("abc"); // the focus is back in the field, which took nothing of the word
    key("Tab");
    type("abc");
    key("Return");
    ASSERT_TRUE(gone("Passwort festlgen"));

    clickIn(director, {76, 202}); // the theme name
    key("ctrl+a");
    type("Лето");
    ASSERT_TRUE(warned("Regie Dialog"));
    key("ctrl+a");
    type("Sommer");

    clickIn(director, {76, 264}); // "&Speichern..."
    chooseInDialog("Desktop Thema speichern", "CP");
    ASSERT_TRUE(waitUntil([&] { return lines(dir + "/CP.DSK").size() == 25; }));
    EXPECT_EQ(lines(dir + "/CP.DSK").value(0), "Sommer");
    EXPECT_EQ(lines(dir + "/CP.DSK").value(3), "abc");

    // The gate's entry line refuses the same way; the password typed after it opens the gate.
    clickIn(director, {76, 236}); // "&Abfahren..."
    ASSERT_TRUE(gone("Regie Dialog"));
    key("F3");
    ASSERT_TRUE(shown("Passwort abfrage:") && focused("Passwort abfrage:"));
    type("аbc"); // a Cyrillic а
    ASSERT_TRUE(warned("Passwort abfrage:"));
    type("abc");
    key("Return");
    EXPECT_TRUE(shown("Regie Dialog"));
}

} // namespace
