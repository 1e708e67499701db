// The desktop's commands, the password gate and the activation of hotfields, driven through
// the real forms with the dialogs answered by script.

#include "desktop/Forms.h"
#include "desktop/ThemeFile.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestApp.h"
#include "tests/support/X11Session.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace desktop;
using platform::Button;
using testing_support::Asked;
using testing_support::controlOf;
using testing_support::ScriptedDialogs;

namespace {

// Each test gets a fresh temporary folder that is made the current one, a 200 x 150 wallpaper, a
// recording script and new forms. Relative names in themes, such as WALL.BMP or b.dsk, are
// therefore looked up in that folder.
class DesktopCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The error boxes are expected to carry this title, as AFailingThemeSwitch checks.
        testing_support::testApp().title = QStringLiteral("Zentaro");
        dir = testing_support::makeTempDir();
        // The folder stays current until TearDown, so themes loaded and files saved by the forms
        // land in it.
        inTestDir = std::make_unique<testing_support::CurrentDir>(dir);
        // New is expected to keep the picture's size after clearing it, so this 200 x 150 size
        // comes back in NewResetsTheTheme.
        QImage wallpaper(200, 150, QImage::Format_RGB32);
        wallpaper.fill(Qt::darkCyan);
        wallpaper.save(dir + QStringLiteral("/WALL.BMP"), "BMP");
        // Every run of the script appends one line to launched.txt, holding its arguments in angle
        // brackets: "rec.sh two" writes "<two>" and no arguments write "<>".
        testing_support::writeFile(dir + QStringLiteral("/rec.sh"),
                                   "#!/bin/sh\necho \"<$*>\" >> '" + dir.toStdString() + "/launched.txt'\n");
        // The script is started as a command, so it needs the owner's execute bit.
        QFile::setPermissions(dir + QStringLiteral("/rec.sh"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The forms are made last, once the folder, the wallpaper and the script exist.
        forms = std::make_unique<DesktopForms>();
    }
    void TearDown() override
    {
        // The forms go first and the folder change is undone after them, the reverse of SetUp.
        forms.reset();
        inTestDir.reset();
    }

    TForm1& form() { return *forms->form1; }

    // A theme file in the test folder with the given hotfields (slot number, rectangle, target).
    struct Slot
    {
        // The slot number in the theme's hotfield table; writeTheme puts each field in this slot
        // whatever its place in the list.
        int k;
        THotfield field;
    };
    // Composes a theme file from the given settings and slots, writes it into the test folder
    // under `name` and returns the name for load(). The defaults are an empty password, so no gate
    // asks, and colour 255, which RefusedCommands checks is still shown.
    std::string writeTheme(const QString& name, const std::vector<Slot>& hotfieldSlots,
                           const std::string& password = {}, std::int32_t colour = 255)
    {
        TThemeSettings settings;
        settings.ThemeName = name.toStdString();
        settings.WallpaperFile = "WALL.BMP";
        settings.Password = password;
        settings.BackgroundColor = colour;
        THotfieldTable table;
        for (const Slot& s : hotfieldSlots)
            table.slot(s.k) = s.field;
        testing_support::writeFile(dir + QLatin1Char('/') + name, composeThemeFile(settings, table));
        return name.toStdString();
    }
    void load(const std::string& name)
    {
        // Runs the load inside platform::Application::handle, as press() does for a mouse press,
        // so the form is driven as the application runs its handlers.
        platform::Application::handle([&] { form().loadGivenTheme(name); });
    }
    // Builds the command line "<dir>/rec.sh word", which logs "<word>" when it is started.
    std::string recorder(const std::string& word) const { return dir.toStdString() + "/rec.sh " + word; }
    // Polls for up to 5000 ms until the log holds at least `expected` lines, then returns every
    // line. If the log never appears it returns an empty list. Extra starts give extra lines, and
    // the tests compare whole lists, so those extra starts fail them.
    QStringList launched(int expected)
    {
        const QString log = dir + QStringLiteral("/launched.txt");
        testing_support::waitUntil(
            [&] {
                QFile f(log);
                // Each run of the script ends its line with '\n', so counting newlines counts the
                // programs that have written.
                return f.open(QIODevice::ReadOnly) && f.readAll().count('\n') >= expected;
            },
            5000);
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // SkipEmptyParts drops the empty piece after the final newline.
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Calls the picture's mouse-down handler directly with the left button at picture coordinates,
    // without going through the window system.
    void press(std::int16_t x, std::int16_t y)
    {
        platform::Application::handle([&] { form().Image1MouseDown(Qt::LeftButton, x, y); });
    }

    QString dir;
    std::unique_ptr<testing_support::CurrentDir> inTestDir;
    std::unique_ptr<DesktopForms> forms;
};

// The press at (50, 50) lies inside slot 2 (10..60) and slot 5 (40..90) but not slot 3 (100..120).
// Both of the first two targets start and the third does not.
TEST_F(DesktopCommands, OverlappingHotfieldsAreActivatedInSlotOrder)
{
    load(writeTheme("A.DSK", {{5, {40, 40, 90, 90, "Fuenf", recorder("five")}},
                              {2, {10, 10, 60, 60, "Zwei", recorder("two")}},
                              {3, {100, 100, 120, 120, "Drei", recorder("three")}}}));
    press(50, 50);
    // Both start, without waiting for each other; which one writes first is up to them.
    QStringList started = launched(2);
    // The two programs run side by side, so their lines can come in either order; sorting makes
    // the comparison independent of it.
    started.sort();
    EXPECT_EQ(started, (QStringList{"<five>", "<two>"}));
}

// Slot 3 of A switches to theme B, and the pass then goes on from slot 4 of the new theme. Slot 2
// of B ("b2") is therefore passed over and only slot 7 ("b7") starts, even though both cover the
// press.
TEST_F(DesktopCommands, ThemeSwitchGoesOnOverTheNewThemesLaterSlots)
{
    writeTheme(
        "B.DSK",
        {{2, {0, 0, 100, 100, "Frueh", recorder("b2")}}, {7, {0, 0, 100, 100, "Spaet", recorder("b7")}}}, {},
        0x00FF00);
    // The target names the theme in lower case while the file is B.DSK; the colour check below
    // expects it to be loaded all the same.
    load(writeTheme("A.DSK", {{3, {0, 0, 100, 100, "Wechsel", "b.dsk"}}}));
    press(50, 50);
    EXPECT_EQ(launched(1), QStringList{"<b7>"});
    EXPECT_EQ(form().colour(), 0x00FF00);
    // After a switch by hotfield, the AutoLoad mode is expected to be off.
    EXPECT_FALSE(form().modes.AutoLoad);
    EXPECT_EQ(form().OpenDialog1.fileName(), "b.dsk"); // proposed by the next "Laden..."
}

// Slot 1 names a theme that does not exist; the loader's message is shown once, and slot 2 is
// expected never to start.
TEST_F(DesktopCommands, AFailingThemeSwitchEndsThePassWithTheLoadersMessage)
{
    load(writeTheme("A.DSK", {{1, {0, 0, 100, 100, "Weg", "FEHLT.DSK"}},
                              {2, {0, 0, 100, 100, "Spaeter", recorder("late")}}}));
    ScriptedDialogs dialogs;
    // Exactly one message box is expected, and it is answered with Ok.
    dialogs.answerMessage(Button::Ok);
    press(50, 50);
    ASSERT_EQ(dialogs.messageTexts().size(), 1u);
    EXPECT_EQ(dialogs.messageTexts().front(), "Datei nicht gefunden.");
    EXPECT_EQ(dialogs.asked().front().message.title, "Zentaro");
    EXPECT_FALSE(form().modes.AutoLoad);
    // A program started now leaves its mark after one the pass would have started before.
    platform::Application::handle([&] { form().LaunchTarget(recorder("after")); });
    // If slot 2 had started, its "<late>" line would already be in the log and the list would not
    // be just "<after>".
    EXPECT_EQ(launched(1), QStringList{"<after>"});
}

// name79 is 75 'x' characters plus ".DSK", 79 in all, and the target is that name plus
// "TRAILING.DSK", 91 characters. A load of only its first 79 characters would show 0x123456;
// loading the whole name shows 0x654321.
TEST_F(DesktopCommands, ALongThemeTargetLoadsTheThemeItNamesWhole)
{
    const std::string name79 = std::string(75, 'x') + ".DSK"; // 79 characters
    writeTheme(QString::fromStdString(name79), {}, {}, 0x123456);
    writeTheme(QString::fromStdString(name79 + "TRAILING.DSK"), {}, {}, 0x654321);
    load(writeTheme("A.DSK", {{1, {0, 0, 100, 100, "Lang", name79 + "TRAILING.DSK"}}}));
    press(50, 50);
    EXPECT_EQ(form().colour(), 0x654321);
}

TEST_F(DesktopCommands, TheGateAsksOnlyWhenThereIsAPasswordAndWantsItExactly)
{
    // With no password no question is asked.
    EXPECT_TRUE(form().PasswordGate());

    load(writeTheme("P.DSK", {}, "Geheim"));
    // `typed` is the text the input box returns, with std::nullopt for cancelling it; `passes` is
    // the gate's expected result.
    struct Answer
    {
        std::optional<QString> typed;
        bool passes;
    };
    const Answer answers[] = {
        {"Geheim", true}, {"geheim", false}, {"Geheim ", false}, {"", false}, {std::nullopt, false}};
    for (const Answer& a : answers) {
        // A new script per case, so asked() holds only this case's question.
        ScriptedDialogs dialogs;
        dialogs.answerInput(a.typed);
        EXPECT_EQ(form().PasswordGate(), a.passes) << a.typed.value_or("<cancel>").toStdString();
        // With a password set, the gate asks exactly once, in a masked input box with these
        // captions.
        ASSERT_EQ(dialogs.asked().size(), 1u);
        EXPECT_EQ(dialogs.asked()[0].input.caption, "Passwort abfrage:");
        EXPECT_EQ(dialogs.asked()[0].input.prompt, "Passwort:");
        EXPECT_TRUE(dialogs.asked()[0].input.masked);
    }
}

TEST_F(DesktopCommands, RefusedCommandsChangeNothing)
{
    // The theme has one hotfield and a password, so each guarded command has something it could
    // change.
    load(writeTheme("P.DSK", {{1, {0, 0, 10, 10, "Eins", "x"}}}, "Geheim"));
    form().setMenuBarShown(false);
    ScriptedDialogs dialogs;
    // One wrong answer is queued for each of the four commands below, each of which asks the gate
    // once.
    for (int i = 0; i < 4; ++i)
        dialogs.answerInput(QStringLiteral("falsch"));
    form().Neu1Click();
    form().Menzeilezurckholen1Click();
    form().Ausfhren1Click();
    // Beenden1Click is refused as well, so the forms are still there for the checks that follow.
    form().Beenden1Click();
    // None of the refused commands may act: the hotfield, the theme name, the hidden menu bar and
    // the colour all stay as loaded.
    EXPECT_EQ(form().theme.HotfieldCount, 1);
    EXPECT_EQ(form().settings.ThemeName, "P.DSK");
    EXPECT_FALSE(form().modes.MenuBarVisible);
    EXPECT_EQ(form().colour(), 255);
}

// Without a password the gate asks nothing, so restoring the menu bar acts at once and Run opens
// its file dialog as the only question.
TEST_F(DesktopCommands, GuardedCommandsRunAtOnceWithoutAPassword)
{
    form().setMenuBarShown(false);
    form().Menzeilezurckholen1Click();
    EXPECT_TRUE(form().modes.MenuBarVisible);
    EXPECT_TRUE(form().MainMenu1->isVisibleTo(&form()));

    ScriptedDialogs dialogs;
    // A std::nullopt answer cancels the file dialog, so nothing is started.
    dialogs.answerFile(std::nullopt);
    form().Ausfhren1Click();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].file.title, "Ausführen...");
    EXPECT_EQ(dialogs.asked()[0].file.defaultExt, "EXE");
}

// The chosen file is started with no arguments, so the script logs "<>", and OpenDialog2 remembers
// the choice.
TEST_F(DesktopCommands, RunStartsTheChosenFileAsACommandLine)
{
    ScriptedDialogs dialogs;
    dialogs.answerFile(dir + QStringLiteral("/rec.sh"));
    form().Ausfhren1Click();
    EXPECT_EQ(launched(1), QStringList{"<>"});
    EXPECT_EQ(form().OpenDialog2.fileName(), (dir + QStringLiteral("/rec.sh")).toStdString());
}

// New clears the picture, the colour and the armed modes; a save right after writes the file that
// is left.
TEST_F(DesktopCommands, NewResetsTheThemeAndASaveRightAfterWritesWhatRemains)
{
    load(writeTheme("A.DSK", {{1, {1, 2, 3, 4, "Eins", "x"}}}, "", 0x0000FF));
    // This theme has no password, so New asks nothing and the script is only needed for the save
    // dialog below.
    ScriptedDialogs dialogs;
    // Both modes are armed so that New is seen to clear them.
    form().modes.DeleteArmed = form().modes.DrawArmed = true;
    form().Neu1Click();
    EXPECT_TRUE(form().Image1->picture().isEmpty());
    EXPECT_EQ(form().Image1->size(), QSize(200, 150)); // keeps its size
    EXPECT_EQ(form().colour(), kSystemDesktopColour);
    EXPECT_FALSE(form().modes.DeleteArmed || form().modes.DrawArmed || form().modes.DirectorMode);

    dialogs.answerFile(dir + QStringLiteral("/NEU.DSK"));
    form().Speichern1Click();
    // The name is reset to "unbenannt", the wallpaper name stays, the music and password lines are
    // empty, and the colour line reads 255, which is 0x0000FF, the value loaded before, although
    // the shown colour is the system one.
    std::string expected = "unbenannt\r\nWALL.BMP\r\n\r\n\r\n255\r\n";
    // Each of the 20 slots is written as an empty hotfield line.
    for (int i = 0; i < 20; ++i)
        expected += "0,0,0,0,,\r\n";
    EXPECT_EQ(testing_support::readFile(dir + QStringLiteral("/NEU.DSK")), expected);
}

// Matching fields with BitBtn1 set the password, and different fields bring a warning and leave it
// empty. BitBtn2 leaves it empty, and two empty fields leave it empty without a warning. The cases
// run in order on one dialog.
TEST_F(DesktopCommands, PasswordDialogSetsConfirmsOrRemovesThePassword)
{
    TForm3& dialog = form().passwordDialog();
    struct Case
    {
        const char *first, *second;
        // A pointer to the button handler the case calls directly.
        void (TForm3::*act)();
        const char* password;
        bool warns;
    };
    const Case cases[] = {
        {"neu", "neu", &TForm3::BitBtn1Click, "neu", false},
        {"neu", "anders", &TForm3::BitBtn1Click, "", true},
        {"neu", "neu", &TForm3::BitBtn2Click, "", false},
        {"", "", &TForm3::BitBtn1Click, "", false},
    };
    for (const Case& c : cases) {
        ScriptedDialogs dialogs;
        // Only the mismatch shows a box, and the script answers it with the box's single Cancel
        // button.
        if (c.warns)
            dialogs.answerMessage(Button::Cancel);
        controlOf<QLineEdit>(dialog, "Edit1").setText(QString::fromUtf8(c.first));
        controlOf<QLineEdit>(dialog, "Edit2").setText(QString::fromUtf8(c.second));
        (dialog.*c.act)();
        EXPECT_EQ(form().settings.Password, c.password) << c.first << "/" << c.second;
        if (c.warns) {
            const auto& box = dialogs.asked().at(0).message;
            EXPECT_EQ(box.text, "Passwörter stimmen nicht überein!");
            EXPECT_EQ(box.title, "Warnung");
            EXPECT_EQ(box.buttons, std::vector<Button>{Button::Cancel});
        }
    }
}

// The three answers below are used in turn by the three showModal calls, each acting inside the
// running modal dialog.
TEST_F(DesktopCommands, PasswordDialogButtonsAndClosingWorkAsAModalDialog)
{
    TForm3& dialog = form().passwordDialog();
    ScriptedDialogs dialogs;
    // Enter presses OK; Escape presses Abbruch; the system menu's close runs neither handler.
    dialogs.answerModal([](QDialog& d) {
        controlOf<QLineEdit>(d, "Edit1").setText("abc");
        controlOf<QLineEdit>(d, "Edit2").setText("abc");
        // Clicking BitBtn1 with matching fields sets "abc" and closes the dialog.
        controlOf<QPushButton>(d, "BitBtn1").click();
        return d.result();
    });
    dialogs.answerModal([](QDialog& d) {
        // Escape counts as Abbruch, after which the password is expected to be empty.
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    });
    dialogs.answerModal([](QDialog& d) {
        controlOf<QLineEdit>(d, "Edit1").setText("nur eins");
        // A close through the window runs neither button's handler; the test then expects the
        // password to read what Edit1 holds and Edit2 to be empty.
        d.close();
        return d.result();
    });
    platform::dialogs().showModal(dialog);
    EXPECT_EQ(form().settings.Password, "abc");
    EXPECT_FALSE(dialog.isVisible());
    platform::dialogs().showModal(dialog);
    EXPECT_EQ(form().settings.Password, "");
    platform::dialogs().showModal(dialog);
    EXPECT_EQ(form().settings.Password, "nur eins");
    EXPECT_EQ(controlOf<QLineEdit>(dialog, "Edit2").text(), "");

    // The dialog is shown without being modal, only to check that both buttons carry an icon.
    dialog.show();
    EXPECT_FALSE(controlOf<QPushButton>(dialog, "BitBtn1").icon().isNull());
    EXPECT_FALSE(controlOf<QPushButton>(dialog, "BitBtn2").icon().isNull());
    dialog.hide();
}

TEST_F(DesktopCommands, LoadingAndNewFillTheDialogsMadeBeforeOrAfter)
{
    // Made before: a load shows its name and fills both password fields at once, New empties them.
    TForm2& director = form().directorDialog();
    TForm3& dialog = form().passwordDialog();
    auto field = [&](const char* name) { return controlOf<QLineEdit>(dialog, name).text(); };
    // The director and password dialogs already exist, so the load has to fill them at once.
    load(writeTheme("P.DSK", {}, "Geheim"));
    EXPECT_EQ(controlOf<QLineEdit>(director, "Edit1").text(), "P.DSK");
    EXPECT_EQ(field("Edit1"), "Geheim");
    EXPECT_EQ(field("Edit2"), "Geheim");
    EXPECT_EQ(controlOf<QLineEdit>(dialog, "Edit1").echoMode(), QLineEdit::Password);
    ScriptedDialogs dialogs;
    // The loaded theme has a password, so New asks the gate, and this right answer lets it run.
    dialogs.answerInput(QStringLiteral("Geheim"));
    form().Neu1Click();
    EXPECT_EQ(controlOf<QLineEdit>(director, "Edit1").text(), "unbenannt");
    EXPECT_EQ(field("Edit1"), "");
    EXPECT_EQ(field("Edit2"), "");

    // Made after: they start with what the theme holds.
    forms.reset();
    forms = std::make_unique<DesktopForms>();
    load(writeTheme("Q.DSK", {}, "Anders"));
    // Loading does not make the dialogs; the calls that follow make them, filled from the theme.
    EXPECT_FALSE(form().directorDialogMade() || form().passwordDialogMade());
    EXPECT_EQ(controlOf<QLineEdit>(form().directorDialog(), "Edit1").text(), "Q.DSK");
    EXPECT_EQ(controlOf<QLineEdit>(form().passwordDialog(), "Edit1").text(), "Anders");
    EXPECT_EQ(controlOf<QLineEdit>(form().passwordDialog(), "Edit2").text(), "Anders");
}

TEST_F(DesktopCommands, HidingTheMenuBarInformsAndRestoringPassesTheGate)
{
    load(writeTheme("P.DSK", {}, "Geheim"));
    // The bar is shown first, so the hide below acts and informs.
    form().setMenuBarShown(true);
    ScriptedDialogs dialogs;
    dialogs.answerMessage(Button::Ok);
    form().Menzeileausblenden1Click();
    EXPECT_FALSE(form().modes.MenuBarVisible);
    const auto& info = dialogs.asked().at(0).message;
    EXPECT_EQ(info.text, "Drücken Sie die RECHTE Maustaste, um die Menüzeile zurückzuholen!");
    EXPECT_EQ(info.title, "Information");
    EXPECT_EQ(info.icon, platform::MessageIcon::Information);

    // A second hide while the bar is hidden shows no box and asks nothing.
    form().Menzeileausblenden1Click(); // already hidden: nothing, no box
    dialogs.answerInput(QStringLiteral("Geheim"));
    form().Menzeilezurckholen1Click();
    EXPECT_TRUE(form().modes.MenuBarVisible);
    dialogs.answerInput(QStringLiteral("Geheim")); // asked even though the bar is shown
    form().Menzeilezurckholen1Click();
    // The three questions are the information box and the two password prompts.
    EXPECT_EQ(dialogs.asked().size(), 3u);
}

TEST_F(DesktopCommands, TheAboutBoxIsModalAndLooksAsDesigned)
{
    TForm4& about = aboutBox();
    EXPECT_EQ(about.windowTitle(), "Über...");
    EXPECT_EQ(about.size(), QSize(313, 378));
    EXPECT_EQ(about.Label3->text(), "V1.0 b");
    // Label1 lies 4 pixels right of Label2 and 5 below it, as its shadow.
    EXPECT_EQ(about.Label1->pos() - about.Label2->pos(), QPoint(4, 5)); // the shadow
    EXPECT_FALSE(about.Image1->picture().isEmpty());
    ScriptedDialogs dialogs;
    dialogs.answerModal([](QDialog& d) {
        // The answer receives a QDialog; the about box is a TForm4, whose BitBtn1 closes it.
        static_cast<TForm4&>(d).BitBtn1->click();
        return d.result();
    });
    form().Info1Click();
    // The script records the title of each modal form it answers.
    EXPECT_EQ(dialogs.asked().at(0).formTitle, "Über...");
}

} // namespace
