// Loading and saving themes from the desktop window: the dialogs asked, what each failure
// shows, and what it leaves of the previous theme.

#include "desktop/Forms.h"
#include "desktop/Unit2.h"
#include "desktop/Unit3.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestApp.h"
#include "tests/support/ThemeFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <csignal>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace desktop;
using namespace testing_support;
using platform::Button;

namespace {

// What the desktop shows of its theme, for comparing before and after a load.
struct Shown
{
    QString name;
    AnsiText wallpaper, music;
    QString password, confirmation;
    // colour is what the form reports, and chosenColour is the background colour kept in settings.
    // Right after start they differ: the form shows kSystemDesktopColour while a save stores 0.
    std::int32_t colour;
    std::int32_t chosenColour;
    QRect picture;
    // 0 when Image1 has no picture, as shown() fills it.
    QRgb firstPixel;
    int count;
    THotfield slot1;
    // A defaulted == compares field by field, so THotfield must have its own == for this to
    // compile.
    bool operator==(const Shown&) const = default;
};

// Lets gtest print Shown values when a comparison fails. Only slot 1's name is printed and
// firstPixel is left out, so a mismatch there can print as two equal lines.
std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    return out << s.name.toStdString() << " | " << s.wallpaper << " | " << s.music << " | "
               << s.password.toStdString() << "/" << s.confirmation.toStdString() << " | colour " << s.colour
               << "/" << s.chosenColour << " | picture " << s.picture.x() << "," << s.picture.y() << " "
               << s.picture.width() << "x" << s.picture.height() << " | count " << s.count << " | slot 1 "
               << s.slot1.Name;
}

class ThemeLoadSave : public ::testing::Test
{
protected:
    // The title is set before the forms are made, because message boxes carry it. Three bitmaps
    // are written: a 40x30 old one, a 20x10 new one, and KAPUTT, which starts like a bitmap but
    // holds no image. VORHER.DSK is then loaded with two hotfields, and every test compares
    // against that state in before.
    void SetUp() override
    {
        testApp().title = QStringLiteral("Zentaro");
        dir = makeTempDir();
        forms = std::make_unique<DesktopForms>();
        writeFile(dir + "/ALT.BMP", bitmapBytes(patternImage(40, 30)));
        writeFile(dir + "/NEU.BMP", bitmapBytes(patternImage(20, 10)));
        writeFile(dir + "/KAPUTT.BMP", "BM kein Bild");
        ThemeLines old;
        old.name = "Vorher";
        old.wallpaper = path("ALT.BMP");
        old.password = "alt";
        old.colour = "1193046";
        old.hotfields = {"1,1,9,9,Alt,alt.exe", "2,2,8,8,Zwei,zwei.exe"};
        load(write("VORHER.DSK", old));
        before = shown();
        ASSERT_EQ(before.name, "Vorher");
        ASSERT_EQ(before.count, 2);
    }

    // Turns the Unicode temp path into the AnsiText that theme files and settings hold.
    AnsiText path(const char* file) const { return platform::fromUnicode(dir + "/" + file); }
    AnsiText write(const char* file, const ThemeLines& lines)
    {
        writeFile(dir + "/" + file, themeBytes(lines));
        return path(file);
    }
    // Loads a given file as start-up and theme switches do, as an event handler runs.
    void load(const AnsiText& name)
    {
        // Runs inside Application::handle, so dialogs and error boxes come up as they would during
        // a real event.
        platform::Application::handle([&] { form().loadGivenTheme(name); });
    }
    TForm1& form() { return *forms->form1; }

    Shown shown()
    {
        // Reads the settings, the password dialog's Edit2 text, the form's colour, Image1's
        // geometry and first pixel, and the hotfield table.
        const TThemeSettings& settings = form().settings;
        return {platform::toUnicode(settings.ThemeName),
                settings.WallpaperFile,
                settings.MusicFile,
                platform::toUnicode(settings.Password),
                controlOf<QLineEdit>(form().passwordDialog(), "Edit2").text(),
                form().colour(),
                settings.BackgroundColor,
                form().Image1->geometry(),
                form().Image1->picture().isEmpty() ? 0u : form().Image1->picture().image().pixel(0, 0),
                form().theme.HotfieldCount,
                form().theme.slot(1)};
    }
    // What a load that stopped at the picture step leaves: the new name and path, the rest as
    // before, no hotfield counted.
    Shown stoppedAtPicture(const QString& name, const AnsiText& wallpaper)
    {
        // Copying before keeps the password, confirmation, colours, picture and slot 1. The count
        // is 0 because a load that stops at the picture never counts the new hotfields.
        Shown s = before;
        s.name = name;
        s.wallpaper = wallpaper;
        s.count = 0;
        return s;
    }
    // The texts of all message boxes asked since the last clear().
    std::vector<QString> errors() const { return dialogs.messageTexts(); }

    QString dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<DesktopForms> forms;
    Shown before;
};

TEST_F(ThemeLoadSave, FailuresBeforeReadingChangeNothing)
{
    // A folder named like a theme file, so opening it fails as refused access rather than as a
    // missing file.
    QDir().mkpath(dir + "/ORDNER.DSK");
    // The cases are a missing file, a backslash path into a folder that does not exist, and the
    // folder above. Each must show exactly one box with its message.
    const struct
    {
        AnsiText file;
        QString message;
    } cases[] = {
        {path("FEHLT.DSK"), "Datei nicht gefunden."},
        {path("NIRGENDS") + "\\FEHLT.DSK", "Ungültiger Dateiname."},
        {path("ORDNER.DSK"), "Dateizugriff verweigert."},
    };
    for (const auto& c : cases) {
        // Cleared on every case, so errors() and asked() hold only this load's dialogs. One Ok is
        // scripted for the single expected box.
        dialogs.clear();
        dialogs.answerMessage(Button::Ok);
        load(c.file);
        EXPECT_EQ(errors(), std::vector<QString>{c.message}) << c.file;
        EXPECT_EQ(shown(), before) << c.file;
        EXPECT_FALSE(form().modes.AutoLoad);
        ASSERT_EQ(dialogs.asked().size(), 1u);
        // The box carries the application title set in SetUp.
        EXPECT_EQ(dialogs.asked().front().message.title, "Zentaro");
    }
}

TEST_F(ThemeLoadSave, AccessRefusedChangesNothing)
{
    ThemeLines lines;
    lines.wallpaper = path("NEU.BMP");
    // The folder stays reachable at 0755 while the file itself gets mode 0000.
    const AnsiText file = write("GESPERRT.DSK", lines);
    ::chmod(QFile::encodeName(dir).constData(), 0755);
    ::chmod(QFile::encodeName(dir + "/GESPERRT.DSK").constData(), 0000);
    // Runs in a child because dropRootRights() changes the process's user for good. The outcome
    // comes back as text, since expectations checked inside the child would not reach the parent's
    // test results.
    const std::string outcome = runInChild([&] {
        // Root ignores mode 0000, so without this the load would succeed and nothing would be
        // refused.
        dropRootRights();
        dialogs.answerMessage(Button::Ok);
        load(file);
        std::ostringstream out;
        out << (errors().empty() ? std::string("no error box") : errors().front().toStdString()) << " | "
            << (shown() == before ? "unchanged" : "changed");
        return out.str();
    });
    EXPECT_EQ(outcome, "Dateizugriff verweigert. | unchanged");
}

TEST_F(ThemeLoadSave, PictureFailuresStopAfterSettingThePath)
{
    // Longer than old names were: kept whole, so the message names the whole path.
    const std::string folder = platform::fromUnicode(dir) + "/";
    ASSERT_LT(folder.size(), 70u);
    // Fills the path to exactly 80 bytes. For example, a 30-byte folder gets 46 W's plus 4 for
    // ".BMP". The assert above keeps the W count positive.
    const std::string longPath = folder + std::string(80 - folder.size() - 4, 'W') + ".BMP";
    // The empty wallpaper has no extension, which the message shows as "(.)".
    const struct
    {
        AnsiText wallpaper;
        QString message;
    } cases[] = {
        {path("WALL.GIF"), "Unbekannte Bilddateierweiterung (.GIF)."},
        {"", "Unbekannte Bilddateierweiterung (.)."}, // the file a save writes before a wallpaper is chosen
        {path("FEHLT.BMP"), "Kann Datei " + platform::toUnicode(path("FEHLT.BMP")) + " nicht öffnen."},
        {path("KAPUTT.BMP"), "Bitmap ist ungültig."},
        {longPath, "Kann Datei " + platform::toUnicode(longPath) + " nicht öffnen."},
    };
    for (const auto& c : cases) {
        ThemeLines lines;
        lines.name = "Neu";
        lines.wallpaper = c.wallpaper;
        lines.password = "neu";
        lines.colour = "255";
        lines.hotfields = {"3,3,7,7,Neu,neu.exe"};
        dialogs.clear();
        dialogs.answerMessage(Button::Ok);
        // Each case rewrites NEU.DSK with a new name, password, colour and one hotfield, so the
        // expected state shows which of them the stop left unapplied.
        load(write("NEU.DSK", lines));
        EXPECT_EQ(errors(), std::vector<QString>{c.message}) << c.wallpaper;
        EXPECT_EQ(shown(), stoppedAtPicture("Neu", c.wallpaper)) << c.wallpaper;
        // Restores the state held in before, so the next case starts from the same theme.
        load(path("VORHER.DSK"));
    }
}

TEST_F(ThemeLoadSave, BadColourLineStopsBeforeColourAndHotfields)
{
    ThemeLines lines;
    lines.name = "Neu";
    lines.wallpaper = path("NEU.BMP");
    lines.password = "neu";
    // The blank line is skipped, so the colour is read from the hotfield line and fails.
    lines.colour = "";                         // an empty line 5 takes its number from line 6...
    lines.hotfields = {"3,3,7,7,Neu,neu.exe"}; // ...which is no number
    dialogs.answerMessage(Button::Ok);
    load(write("NEU.DSK", lines));
    EXPECT_EQ(errors(), std::vector<QString>{"Ungültige numerische Eingabe."});

    // The picture step succeeded here, so the password, confirmation and picture are the new ones;
    // the colour and hotfields stay as before.
    Shown want = stoppedAtPicture("Neu", path("NEU.BMP"));
    want.password = want.confirmation = "neu";
    // NEU.BMP's 20x10 is centred on the screen. On 1920x1080 its corner is at (950, 535).
    const QPoint centre((screenSize().width() - 20) / 2, (screenSize().height() - 10) / 2);
    want.picture = QRect(centre, QSize(20, 10));
    // This compares against the first pixel of a 1x1 pattern, so patternImage's top-left pixel
    // must not depend on the image's size.
    want.firstPixel = patternImage(1, 1).pixel(0, 0);
    EXPECT_EQ(shown(), want);
    EXPECT_EQ(form().theme.slot(2).Name, "Zwei"); // the slots keep the previous theme's hotfields
}

TEST_F(ThemeLoadSave, LfOnlyFileFailsAtThePicture)
{
    // The lines end with LF only. The expectations show the name line running past its LF, so the
    // wallpaper that gets read has no extension.
    writeFile(dir + "/UNIX.DSK", "Unix\n" + path("NEU.BMP") + "\n\n\n0\n1,1,9,9,A,a\n");
    dialogs.answerMessage(Button::Ok);
    load(path("UNIX.DSK"));
    EXPECT_EQ(errors(), std::vector<QString>{"Unbekannte Bilddateierweiterung (.)."});
    EXPECT_TRUE(form().settings.ThemeName.starts_with("Unix\n"));
}

TEST_F(ThemeLoadSave, FileEndingAfterLine4LoadsBlackWithEmptySlots)
{
    // The file has a name, a wallpaper, an empty music line and a password, then nothing.
    writeFile(dir + "/KURZ.DSK", "Kurz\r\n" + path("NEU.BMP") + "\r\n\r\npw\r\n");
    // The mode flags are set to values a load would visibly change if it touched them.
    form().modes.DirectorMode = form().modes.DrawArmed = true;
    form().modes.MenuBarVisible = false;
    load(path("KURZ.DSK"));
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_EQ(form().colour(), 0);
    // All 20 slots are checked. The previous theme's two hotfields must be gone too, unlike after
    // a bad colour line.
    for (int k = 1; k <= 20; ++k)
        EXPECT_TRUE(form().theme.slot(k).isEmpty()) << k;
    EXPECT_EQ(form().theme.HotfieldCount, 0);
    // Loading leaves the mode flags alone.
    EXPECT_TRUE(form().modes.DirectorMode);
    EXPECT_TRUE(form().modes.DrawArmed);
    EXPECT_FALSE(form().modes.MenuBarVisible);
}

TEST_F(ThemeLoadSave, LoadCommandAsksForTheFile)
{
    // The first file dialog is cancelled; nullopt stands for pressing Cancel.
    dialogs.answerFile(std::nullopt);
    platform::Application::handle([&] { form().Laden1Click(); });
    ASSERT_EQ(dialogs.asked().size(), 1u);
    const auto& request = dialogs.asked().front().file;
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.title, "Desktop Thema öffnen");
    EXPECT_EQ(request.filter, "Zentaro Thema|*.DSK");
    EXPECT_EQ(request.defaultExt, "DSK");
    // The dialog is filled in with the file name of the last load, from SetUp.
    EXPECT_EQ(request.fileName, platform::toUnicode(path("VORHER.DSK"))); // the last load's name
    EXPECT_EQ(shown(), before);                                           // cancelled: nothing changes

    ThemeLines lines;
    lines.name = "Gew\xE4hlt";
    lines.wallpaper = path("NEU.BMP");
    write("GEWAEHLT.DSK", lines);
    // The name is typed without an extension, so the DSK default extension must be added before
    // the file opens.
    dialogs.answerFile(dir + "/GEWAEHLT"); // typed without extension
    platform::Application::handle([&] { form().Laden1Click(); });
    EXPECT_EQ(form().settings.ThemeName, "Gew\xE4hlt");
    // OpenDialog1 keeps the completed name, which the next load command offers.
    EXPECT_EQ(form().OpenDialog1.fileName(), path("GEWAEHLT.DSK"));
}

TEST_F(ThemeLoadSave, SaveCommandAsksAndWritesTheThemeInForce)
{
    dialogs.answerFile(std::nullopt);
    platform::Application::handle([&] { form().Speichern1Click(); });
    ASSERT_EQ(dialogs.asked().size(), 1u);
    const auto& request = dialogs.asked().front().file;
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.title, "Desktop Thema speichern");
    EXPECT_EQ(request.filter, "Zentaro Thema|*.DSK");
    EXPECT_EQ(request.defaultExt, "DSK");
    // A cancelled save writes no file.
    EXPECT_EQ(QDir(dir).entryList({"KOPIE*"}), QStringList{});

    dialogs.answerFile(dir + "/KOPIE");
    platform::Application::handle([&] { form().Speichern1Click(); });
    // The theme in force came from VORHER.DSK, so the save must reproduce it byte for byte.
    EXPECT_EQ(readFile(dir + "/KOPIE.DSK"), readFile(dir + "/VORHER.DSK"));
}

TEST_F(ThemeLoadSave, SaveThenLoadThroughTheWindowsKeepsEverything)
{
    ThemeLines lines;
    // 6 bytes of "Th\xE9me " plus 249 n's make 255.
    lines.name = "Th\xE9me " + std::string(249, 'n'); // 255 bytes, one of them above 127
    lines.wallpaper = path("NEU.BMP");
    lines.password = "P\xE4\xDF, wort";
    lines.colour = "-2";
    // The hotfields hold edge values: negative x, y up to 20000, 32767 and -32768, and a program
    // with a comma. Field 4 has an empty name.
    for (int k = 1; k <= 20; ++k)
        lines.hotfields.push_back(std::to_string(-k) + "," + std::to_string(k * 1000) + ",32767,-32768," +
                                  (k == 4 ? "" : "Feld " + std::to_string(k)) + ",C:\\P" + std::to_string(k) +
                                  ".EXE a,b");
    const std::string original = themeBytes(lines);
    writeFile(dir + "/ALLES.DSK", original);
    load(path("ALLES.DSK"));
    // 19 because field 4's empty name is not counted. The save below must still write that slot,
    // or the bytes would differ.
    EXPECT_EQ(form().theme.HotfieldCount, 19);

    dialogs.answerFile(dir + "/ZURUECK.DSK");
    platform::Application::handle([&] { form().Speichern1Click(); });
    EXPECT_EQ(readFile(dir + "/ZURUECK.DSK"), original);
}

TEST_F(ThemeLoadSave, SaveRightAfterStartStoresColourZero)
{
    // The old forms are destroyed before new ones are made, so the save sees a fresh start with no
    // theme loaded.
    forms.reset();
    forms = std::make_unique<DesktopForms>();
    dialogs.answerFile(dir + "/LEER.DSK");
    platform::Application::handle([&] { form().Speichern1Click(); });
    // The lines are the default name, three empty lines for wallpaper, music and password, then
    // colour 0 and 20 empty hotfields.
    std::string want = "unbenannt\r\n\r\n\r\n\r\n0\r\n";
    for (int k = 0; k < 20; ++k)
        want += "0,0,0,0,,\r\n";
    EXPECT_EQ(readFile(dir + "/LEER.DSK"), want);
    EXPECT_EQ(form().colour(), kSystemDesktopColour);
}

TEST_F(ThemeLoadSave, DiskFullKeepsThePreviousFile)
{
    const std::string previous = readFile(dir + "/VORHER.DSK");
    const std::string outcome = runInChild([&] {
        // With SIGXFSZ ignored, a write past the limit fails instead of killing the child. That
        // failure is what the save must turn into the capacity message.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit is 40 bytes, less than the theme file needs.
        const rlimit limit{40, 40};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // answerFile() returns the dialogs, so the Ok for the error box is queued in the same
        // chain.
        dialogs.answerFile(dir + "/VORHER.DSK").answerMessage(Button::Ok);
        platform::Application::handle([&] { form().Speichern1Click(); });
        return errors().empty() ? std::string("no error box") : errors().front().toStdString();
    });
    EXPECT_EQ(outcome, "Kapazität des Datenträgers erschöpft.");
    EXPECT_EQ(readFile(dir + "/VORHER.DSK"), previous);
    // Only VORHER.DSK is left; no other file starting with VORHER remains from the failed save.
    EXPECT_EQ(QDir(dir).entryList({"VORHER*"}), QStringList{"VORHER.DSK"});
}

} // namespace
