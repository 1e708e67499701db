// Start-up of the desktop window: which theme it loads, what a failure leaves, where the
// picture sits, and the window and menus it shows.

#include "desktop/Forms.h"
#include "desktop/Unit2.h"
#include "desktop/Unit3.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestApp.h"
#include "tests/support/ThemeFixtures.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

using namespace desktop;
using namespace testing_support;
using platform::Button;

namespace {

// A theme path as an old theme file holds it: '\' separators and upper-case letters.
std::string dosStyle(const QString& path)
{
    // Uses '\' as the separator and upper-cases only the last part: "/t/d/wall.bmp" becomes
    // "\t\d\WALL.BMP".
    QString name = path;
    name.replace('/', '\\');
    // With no separator, slash is -1, so left(0) is empty and the whole name is upper-cased.
    const qsizetype slash = name.lastIndexOf('\\');
    return platform::fromUnicode(name.left(slash + 1) + name.mid(slash + 1).toUpper());
}

// Each test has a temporary folder holding a wallpaper near the screen's size and two themes that
// differ only in their name line. The folder is made current only by the tests that need it.
class DesktopStartup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testApp().title = QStringLiteral("Zentaro");
        dir = makeTempDir();
        // A wallpaper 3 pixels wider and 101 lower than the screen: the odd difference is
        // truncated toward zero on the left (-3 / 2 = -1) and halved on the top.
        wallpaperSize = QSize(screenSize().width() + 3, screenSize().height() - 101);
        // The picture is written as bitmap bytes of a known pattern, so a pixel can later be
        // checked against the same pattern.
        writeFile(dir + "/wall.bmp",
                  bitmapBytes(patternImage(wallpaperSize.width(), wallpaperSize.height())));
        ThemeLines lines;
        lines.name = "Erstes";
        lines.wallpaper = dosStyle(dir + "/wall.bmp");
        lines.password = "geheim";
        lines.colour = "$FF";
        // The middle line is an empty hotfield, so the count is 2 and slot 3 holds drei.exe.
        lines.hotfields = {"10,10,50,50,Eins,eins.exe", "0,0,0,0,,", "60,60,90,90,Drei,drei.exe"};
        writeFile(dir + "/ERSTES.DSK", themeBytes(lines));
        // ZWEITES.DSK differs from ERSTES.DSK only in its name, so ThemeName tells which one was
        // loaded.
        lines.name = "Zweites";
        writeFile(dir + "/ZWEITES.DSK", themeBytes(lines));
    }

    // Makes the windows as the program does and shows the desktop window; FormShow runs
    // from the event loop, so a failure reaches the application's failure handler.
    void start(const QStringList& arguments)
    {
        // The arguments are handed to the forms as the program's command line.
        forms = std::make_unique<DesktopForms>(arguments);
        form().show();
        // Several passes of the event loop let the show and FormShow run, together with any error
        // box they raise.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    TForm1& form() { return *forms->form1; }

    // Exactly one box must have been shown, with the application title, a stop icon and only an Ok
    // button.
    void expectErrorBox(const QString& text)
    {
        ASSERT_EQ(dialogs.asked().size(), 1u);
        const auto& box = dialogs.asked().front().message;
        EXPECT_EQ(box.title, "Zentaro");
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.icon, platform::MessageIcon::Stop);
        EXPECT_EQ(box.buttons, std::vector<Button>{Button::Ok});
    }
    // Checks both the mode flag and the menu widget, so that they agree.
    void expectMenuBar(bool shown)
    {
        EXPECT_EQ(form().modes.MenuBarVisible, shown);
        EXPECT_EQ(form().MainMenu1->isVisible(), shown);
    }
    // The text of a field of the password dialog, which is made for it if need be.
    QString passwordField(const char* name)
    {
        // Asking for the password dialog makes it if need be, so WindowCoversTheScreen checks its
        // *Made flag without calling this.
        return controlOf<QLineEdit>(form().passwordDialog(), name).text();
    }
    // The state with no theme applied: the default name, the system colour, an empty picture,
    // every one of the 20 slots empty, no hotfields and AutoLoad off.
    void expectNothingLoaded()
    {
        EXPECT_EQ(form().settings.ThemeName, "unbenannt");
        EXPECT_EQ(form().colour(), kSystemDesktopColour);
        EXPECT_TRUE(form().Image1->picture().isEmpty());
        EXPECT_EQ(form().Image1->geometry(), QRect(0, 0, 427, 254));
        for (int k = 1; k <= 20; ++k)
            EXPECT_TRUE(form().theme.slot(k).isEmpty()) << k;
        EXPECT_EQ(form().theme.HotfieldCount, 0);
        EXPECT_FALSE(form().modes.AutoLoad);
    }

    QString dir;
    QSize wallpaperSize;
    // A fixture member, so answers can be queued before start() shows any box during start-up.
    ScriptedDialogs dialogs;
    std::unique_ptr<DesktopForms> forms;
};

TEST_F(DesktopStartup, LoadsTheFirstArgumentAndHidesTheMenuBar)
{
    start({dir + "/ERSTES.DSK"});
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_EQ(form().settings.ThemeName, "Erstes");
    EXPECT_EQ(form().settings.Password, "geheim");
    EXPECT_EQ(passwordField("Edit1"), "geheim");
    EXPECT_EQ(passwordField("Edit2"), "geheim");
    EXPECT_EQ(form().colour(), 255);
    EXPECT_EQ(form().theme.HotfieldCount, 2);
    EXPECT_EQ(form().theme.slot(3).Target, "drei.exe");
    EXPECT_FALSE(form().modes.AutoLoad);
    expectMenuBar(false);

    // The picture takes its size and is centred on the screen, signed and truncating.
    EXPECT_EQ(form().Image1->size(), wallpaperSize);
    // x is (screen width - picture width) / 2 = -3 / 2 = -1, truncated toward zero, and y is 101 /
    // 2 = 50.
    EXPECT_EQ(form().Image1->pos(), QPoint(-1, 50));
    // A pixel of the loaded picture is expected to equal the same pixel of the pattern, so the
    // picture is the one written.
    EXPECT_EQ(form().Image1->picture().image().pixel(7, 3), patternImage(8, 4).pixel(7, 3));
}

TEST_F(DesktopStartup, LoadsOnlyTheFirstOfTwoArguments)
{
    // The second argument is ignored.
    start({dir + "/ZWEITES.DSK", dir + "/ERSTES.DSK"});
    EXPECT_EQ(form().settings.ThemeName, "Zweites");
    expectMenuBar(false);
}

TEST_F(DesktopStartup, MissingFileShowsTheErrorBoxAndKeepsTheMenuBar)
{
    // AUTORUN.DSK is present in the current folder and the second argument exists, yet neither is
    // used once the first argument fails.
    writeFile(dir + "/AUTORUN.DSK", readFile(dir + "/ERSTES.DSK"));
    CurrentDir here(dir); // AUTORUN.DSK is not consulted when an argument is given
    dialogs.answerMessage(Button::Ok);
    start({dir + "/FEHLT.DSK", dir + "/ERSTES.DSK"});
    expectErrorBox("Datei nicht gefunden.");
    expectMenuBar(true);
    expectNothingLoaded();
}

TEST_F(DesktopStartup, QuotationMarksArePartOfTheName)
{
    CurrentDir here(dir);
    dialogs.answerMessage(Button::Ok);
    // The quotes are not stripped, so no file of that name exists; the open dialog proposes the
    // name with its quotes.
    start({"\"ERSTES.DSK\""});
    expectErrorBox("Datei nicht gefunden.");
    EXPECT_EQ(form().OpenDialog1.fileName(), "\"ERSTES.DSK\"");
    expectMenuBar(true);
}

TEST_F(DesktopStartup, LongArgumentIsKeptWhole)
{
    CurrentDir here(dir);
    dialogs.answerMessage(Button::Ok);
    // 100 'L' characters plus ".DSK" make 104 characters, which the open dialog keeps whole.
    start({QString(100, 'L') + ".DSK"});
    expectErrorBox("Datei nicht gefunden.");
    EXPECT_EQ(form().OpenDialog1.fileName(), std::string(100, 'L') + ".DSK");
}

TEST_F(DesktopStartup, LoadsAutorunFromTheCurrentDirectory)
{
    // A mixed-case file is found as AUTORUN.DSK, and the open dialog then proposes the upper-case
    // name.
    writeFile(dir + "/Autorun.Dsk", readFile(dir + "/ZWEITES.DSK")); // letter case does not matter
    CurrentDir here(dir);
    start({});
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_EQ(form().OpenDialog1.fileName(), "AUTORUN.DSK");
    EXPECT_EQ(form().settings.ThemeName, "Zweites");
    expectMenuBar(false);
}

TEST_F(DesktopStartup, WithoutThemeShowsThePlainDesktop)
{
    // An empty folder and no arguments: there is no theme to load and no error box.
    QDir().mkpath(dir + "/empty");
    CurrentDir here(dir + "/empty");
    start({});
    EXPECT_TRUE(dialogs.asked().empty());
    expectNothingLoaded();
    expectMenuBar(true);
}

// The colour line "rot" is not a number, so the load fails after the name, the password and the
// picture are applied. The colour and the hotfields keep their defaults.
TEST_F(DesktopStartup, LoadFailingAfterThePictureKeepsWhatItApplied)
{
    ThemeLines lines;
    lines.name = "Kaputt";
    // Here the wallpaper path keeps its '/' separators rather than the dosStyle form.
    lines.wallpaper = platform::fromUnicode(dir + "/wall.bmp");
    lines.music = "";
    lines.password = "pw";
    lines.colour = "rot";
    lines.hotfields = {"1,1,5,5,A,a"};
    writeFile(dir + "/KAPUTT.DSK", themeBytes(lines));
    dialogs.answerMessage(Button::Ok);
    start({dir + "/KAPUTT.DSK"});
    expectErrorBox("Ungültige numerische Eingabe.");
    expectMenuBar(true);
    EXPECT_FALSE(form().modes.AutoLoad);
    EXPECT_EQ(form().settings.ThemeName, "Kaputt");
    EXPECT_EQ(passwordField("Edit2"), "pw");
    EXPECT_EQ(form().Image1->size(), wallpaperSize);
    EXPECT_EQ(form().colour(), kSystemDesktopColour);
    EXPECT_EQ(form().theme.HotfieldCount, 0);
    EXPECT_TRUE(form().theme.slot(1).isEmpty());
}

// The window is expected to be frameless and as large as the screen, and none of the dialogs, the
// about box included, exists yet.
TEST_F(DesktopStartup, WindowCoversTheScreenWithoutFrame)
{
    QDir().mkpath(dir + "/empty");
    CurrentDir here(dir + "/empty");
    start({});
    EXPECT_EQ(form().windowTitle(), "Zentaro");
    EXPECT_TRUE(form().windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form().geometry(), QRect(QPoint(0, 0), screenSize()));
    // The dialogs are made when they are first needed.
    EXPECT_FALSE(form().directorDialogMade());
    EXPECT_FALSE(form().passwordDialogMade());
    EXPECT_EQ(Form4, nullptr);
}

TEST(DesktopMenus, EveryItemCaptionAndShortcut)
{
    // The menu texts are compared in German, so the translations are loaded first.
    testApp().loadGermanTranslations();
    ScriptedDialogs dialogs;
    DesktopForms forms;
    QStringList items;
    // A std::function so the walk can call itself for each submenu, indenting two more spaces per
    // level.
    std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu, const QString& indent) {
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                items << indent + "-";
            else
                items << indent + a->text() + (a->shortcut().isEmpty() ? "" : " = ") +
                             a->shortcut().toString(QKeySequence::NativeText);
            if (a->menu())
                walk(a->menu(), indent + "  ");
        }
    };
    // The top-level entries are listed without indent, each followed by its menu.
    for (QAction* top : forms.form1->MainMenu1->actions()) {
        items << top->text();
        walk(top->menu(), "  ");
    }
    const QStringList want = {
        "&Desktop",
        "  &Thema",
        "    &Neu = Strg+N",
        "    -",
        "    &Laden... = Strg+L",
        "    &Speichern...",
        "  &Minimieren = F2",
        "  -",
        "  &Ausführen... = Strg+A",
        "  -",
        "  &Beenden",
        "&Optionen",
        "  &Regie Dialog = F3",
        "  &Menüzeile ausblenden... = F5",
        "&Hilfe",
        "  &Inhalt = F1",
        "  &Suchen...",
        "  &Hilfe benutzen",
        "  -",
        "  In&fo...",
    };
    EXPECT_EQ(items, want);
    // The popup menu holds a single item, the question to bring the menu bar back.
    ASSERT_EQ(forms.form1->PopupMenu1->actions().size(), 1);
    EXPECT_EQ(forms.form1->PopupMenu1->actions().front()->text(), "Menüzeile &zurückholen?");
}

} // namespace
