// Drawing and deleting hotfields on the picture in director mode, and what entering and
// leaving do to the picture.

#include "tests/gui/DirectorFixture.h"
#include "tests/support/ThemeFixtures.h"

#include "desktop/Colours.h"
#include "desktop/ThemeFile.h"
#include "platform/app/Application.h"

#include <QMenu>

namespace director_test {
namespace {

const QString kLimitWarning = QStringLiteral("Achtung: Es können nicht mehr als 20 Rahmen vergeben werden! - "
                                             "Löschen Sie zuerst einen bestehenden Rahmen.");

using DirectorEditing = Director;

// A press and release at the same point still makes a hotfield, with both corners at the press
// point. The name dialog comes first and proposes "Objekt" followed by the slot being filled, here
// 1; the file dialog follows.
TEST_F(DirectorEditing, PressAndReleaseWithoutMovingMakesANamedCountedEmptyHotfield)
{
    showPatternedWallpaper();
    const QImage before = picture();
    form.RegieDialog1Click();
    director.SpeedButton1Click();
    // Answers are queued before the press, in the order the dialogs open on release: the name
    // input first, then the file choice.
    dialogs.answerInput(QStringLiteral("Leer")).answerFile(QStringLiteral("/opt/PROG.EXE"));
    press(100, 80);
    release(100, 80);

    // Exactly two dialogs open, with no warning or message box between them.
    ASSERT_EQ(dialogs.asked().size(), 2u);
    const auto& name = dialogs.asked()[0].input;
    EXPECT_EQ(name.caption, QStringLiteral("Bezeichnung festlegen"));
    EXPECT_EQ(name.prompt, QStringLiteral("Name:"));
    EXPECT_EQ(name.defaultText, QStringLiteral("Objekt1"));
    const auto& target = dialogs.asked()[1].file;
    EXPECT_EQ(target.title, QStringLiteral("Verknüpfung auswählen"));
    EXPECT_EQ(target.filter, QStringLiteral("Windows Executables|*.EXE|DOS 64K Executables|*.COM|DOS "
                                            "Batchdateien|*.BAT|WinDOS Files|*.PIF|Anderes Thema|*.DSK"));
    EXPECT_EQ(target.defaultExt, QStringLiteral("EXE"));
    EXPECT_FALSE(target.save);

    EXPECT_EQ(form.theme.slot(1), (THotfield{100, 80, 100, 80, "Leer", "/opt/PROG.EXE"}));
    EXPECT_EQ(form.theme.HotfieldCount, 1);
    EXPECT_FALSE(form.modes.DrawArmed);
    EXPECT_FALSE(form.modes.Dragging);
    EXPECT_EQ(picture(), before); // no visible outline
}

// The name is cut to what fits and the target must fit whole. The name of 300 bytes is stored as
// its first 240. The target fits at 5 + 225 + 3 = 233 bytes. The third case inserts one more 'p',
// making 234 bytes; that target is refused with a message and stored empty, but the hotfield is
// still kept.
TEST_F(DirectorEditing, ANameAndTargetAreKeptOnlyAsFarAsTheThemeFileLineHoldsThem)
{
    // "100,80,100,80," and the target's comma leave 240 bytes for a name.
    const QString longName(300, 'n');
    // With "Objekt1," the line holds 233 bytes of target; an extension keeps ".EXE" away.
    const QString fits = "/opt/" + QString(225, 'p') + ".SH";
    // Each case gives the answers to the dialogs and what slot 1 must hold afterwards. The
    // messages field lists the message-box texts expected, and is empty when none should appear.
    const struct
    {
        QString name, target;
        std::string wantName, wantTarget;
        std::vector<QString> messages;
    } cases[] = {
        {longName, "", std::string(240, 'n'), "", {}},
        {"Objekt1", fits, "Objekt1", fits.toStdString(), {}},
        {"Objekt1", "/opt/p" + fits.mid(5), "Objekt1", "", {"Ungültiger Dateiname."}},
    };
    for (const auto& c : cases) {
        // Clearing the theme gives each case an empty table, so the new hotfield always lands in
        // slot 1.
        form.theme = {};
        form.RegieDialog1Click();
        director.SpeedButton1Click();
        // An empty target in a case stands for cancelling the file dialog, given as nullopt.
        dialogs.answerInput(c.name).answerFile(c.target.isEmpty() ? std::nullopt : std::optional(c.target));
        // The refusal's message box needs an answer queued too, after the name and file answers.
        if (!c.messages.empty())
            dialogs.answerMessage(Button::Ok);
        platform::Application::handle([&] {
            press(100, 80);
            release(100, 80);
        });
        // messageTexts collects the texts of the message boxes shown, so a refused target appears
        // here and an accepted one leaves it empty.
        EXPECT_EQ(dialogs.messageTexts(), c.messages);
        EXPECT_EQ(form.theme.slot(1).Name, c.wantName);
        EXPECT_EQ(form.theme.slot(1).Target, c.wantTarget);
        EXPECT_EQ(form.theme.HotfieldCount, 1);
        // Drawing is over even after a refusal: the next click on the picture activates.
        EXPECT_FALSE(form.modes.DrawArmed);
        EXPECT_FALSE(form.modes.Dragging);
        // The stored theme must still compose into a theme file without throwing, so the kept name
        // and target fit its line.
        EXPECT_NO_THROW(desktop::composeThemeFile({}, form.theme));
        // Recorded dialogs are cleared and director mode is left so the next case enters afresh
        // with drawing re-armed.
        dialogs.clear();
        director.BitBtn1Click();
    }
}

TEST_F(DirectorEditing, TheRubberBandFollowsThePointerAndStaysAsTheOutline)
{
    showPatternedWallpaper();
    const QImage before = picture();
    form.RegieDialog1Click();
    director.SpeedButton1Click();
    press(100, 100);
    move(150, 120);
    EXPECT_EQ(picture(), withOutlines(before, {{100, 100, 150, 120}}));
    move(60, 150); // left of the press point: 5 wide
    EXPECT_EQ(picture(), withOutlines(before, {{100, 100, 105, 150}}));
    // Moves outside the picture arrive while the button is held.
    move(-40, 400);
    // A pointer left of the press point keeps the right edge at 105, as at x 60. The bottom
    // follows y to 400, past the picture's 200-pixel height.
    EXPECT_EQ(picture(), withOutlines(before, {{100, 100, 105, 400}}));
    move(60, 150);

    // With both dialogs cancelled, the hotfield is still stored under its default name with an
    // empty target.
    dialogs.answerInput(std::nullopt).answerFile(std::nullopt); // both cancelled
    release(60, 150);
    // The release point is the last move's point, so the stored rectangle is the one the rubber
    // band showed.
    EXPECT_EQ(form.theme.slot(1), (THotfield{100, 100, 105, 150, "Objekt1", ""}));
    EXPECT_EQ(picture(), withOutlines(before, {{100, 100, 105, 150}}));

    director.BitBtn1Click();
    // Leaving inverts every outline back, so the picture matches the original bit for bit.
    EXPECT_EQ(picture(), before);
    EXPECT_FALSE(form.modes.DirectorMode);
}

// With no press there is no drag: the move and release change nothing, and drawing stays armed for
// a later press.
TEST_F(DirectorEditing, AMoveWithoutAPressDrawsNothing)
{
    showPatternedWallpaper();
    const QImage before = picture();
    form.RegieDialog1Click();
    director.SpeedButton1Click();
    move(50, 50);
    release(50, 50);
    EXPECT_EQ(picture(), before);
    EXPECT_EQ(form.theme.HotfieldCount, 0);
    EXPECT_TRUE(form.modes.DrawArmed);
}

TEST_F(DirectorEditing, AFullTableWarnsAndKeepsDrawingArmedUntilOneIsDeleted)
{
    showPatternedWallpaper();
    // Slot k spans x 10k to 10k+8 and y 10 to 30. Slot 7 spans x 70 to 78, which the press at (72,
    // 20) later hits.
    for (int k = 1; k <= 20; ++k)
        setHotfield(k, 10 * k, 10, 10 * k + 8, 30, ("H" + std::to_string(k)).c_str());
    form.theme.HotfieldCount = 20;
    form.RegieDialog1Click();
    const QImage entered = picture();
    const auto table = form.theme;

    director.SpeedButton1Click();
    // The warning's only button is Cancel, so that is the answer queued for it.
    dialogs.answerMessage(Button::Cancel);
    press(100, 100);
    move(140, 150);
    release(140, 150);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    const auto& warning = dialogs.asked()[0].message;
    EXPECT_EQ(warning.type, DialogType::Warning);
    EXPECT_EQ(warning.title, QStringLiteral("Warnung"));
    EXPECT_EQ(warning.text, kLimitWarning);
    EXPECT_EQ(warning.buttons, std::vector<Button>{Button::Cancel});
    EXPECT_TRUE(form.modes.DrawArmed);
    EXPECT_FALSE(form.modes.Dragging);
    EXPECT_EQ(picture(), entered); // the rubber band is gone
    // Slot 20 is unchanged: the refused rectangle overwrote nothing.
    EXPECT_EQ(form.theme.slot(20), table.slot(20));

    // Deleting one frees a slot, and the same press starts the rectangle of hotfield 20.
    director.SpeedButton2Click();
    // Clearing the record makes asked() count from zero again. The Ok confirms deleting H7; then
    // the name and file answers serve the drawing.
    dialogs.clear();
    dialogs.answerMessage(Button::Ok).answerInput(QStringLiteral("Neu")).answerFile(std::nullopt);
    press(72, 20);
    // (72, 20) lies only inside slot 7, so H7 is the one offered.
    EXPECT_EQ(dialogs.messageTexts(), std::vector<QString>{QStringLiteral("H7 wirklich löchen?")});
    EXPECT_TRUE(form.modes.Dragging);
    release(72, 20);
    // Index 0 is the confirmation, so the name input is at index 1 and the file dialog comes last.
    EXPECT_EQ(dialogs.asked().back().kind, testing_support::Asked::Kind::File);
    EXPECT_EQ(dialogs.asked()[1].input.defaultText, QStringLiteral("Objekt20"));
    // Deleting shifts later slots down: H8 moves into slot 7, freeing slot 20 for the new hotfield
    // and restoring the count to 20.
    EXPECT_EQ(form.theme.slot(7).Name, "H8");
    EXPECT_EQ(form.theme.slot(20), (THotfield{72, 20, 72, 20, "Neu", ""}));
    EXPECT_EQ(form.theme.HotfieldCount, 20);
}

// (50, 50) lies in Zwei (40 to 80), Vier (20 to 60) and Fünf (45 to 90). Zwei is offered first and
// refused, then Vier is accepted, and Fünf is never asked about.
TEST_F(DirectorEditing, OverlappingHotfieldsAreOfferedLowerSlotFirstAndOneAtMost)
{
    showPatternedWallpaper();
    setHotfield(1, 0, 0, 10, 10, "Eins");
    setHotfield(2, 40, 40, 80, 80, "Zwei");
    setHotfield(3, 100, 100, 120, 120, "Drei");
    setHotfield(4, 20, 20, 60, 60, "Vier");
    setHotfield(5, 45, 45, 90, 90, "Fünf");
    form.theme.HotfieldCount = 5;
    const QImage before = picture();
    form.RegieDialog1Click();
    director.SpeedButton2Click();

    // Cancel answers the offer for Zwei and Ok the one for Vier.
    dialogs.answerMessage(Button::Cancel).answerMessage(Button::Ok);
    press(50, 50);
    const auto& asked = dialogs.asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].message.type, DialogType::Confirmation);
    EXPECT_EQ(asked[0].message.title, QStringLiteral("Bestätigen"));
    EXPECT_EQ(asked[0].message.buttons, (std::vector<Button>{Button::Ok, Button::Cancel}));
    EXPECT_EQ(dialogs.messageTexts(), (std::vector<QString>{QStringLiteral("Zwei wirklich löchen?"),
                                                            QStringLiteral("Vier wirklich löchen?")}));
    EXPECT_FALSE(form.modes.DeleteArmed);
    EXPECT_EQ(form.theme.HotfieldCount, 4);
    // After Vier's removal Fünf shifts from slot 5 into slot 4, leaving slot 5 empty and the count
    // at 4.
    EXPECT_EQ(form.theme.slot(4).Name, "Fünf");
    EXPECT_TRUE(form.theme.slot(5).isEmpty());

    // The next press on the picture no longer deletes.
    press(50, 50);
    // Deleting is disarmed after one press, so no further confirmation opens.
    EXPECT_EQ(dialogs.asked().size(), 2u);

    director.BitBtn1Click();
    // The picture returns to its original state even though the table changed while outlines were
    // shown, so no outline of the deleted hotfield stays.
    EXPECT_EQ(picture(), before);
}

TEST_F(DirectorEditing, AfterDeletingSlotThreeOfFiveTheNextHotfieldIsObjekt5)
{
    showPatternedWallpaper();
    // Slot k spans x 30k to 30k+20 and y 10 to 40. The press at (100, 20) falls in slot 3, which
    // spans x 90 to 110.
    for (int k = 1; k <= 5; ++k)
        setHotfield(k, 30 * k, 10, 30 * k + 20, 40, ("H" + std::to_string(k)).c_str());
    form.theme.HotfieldCount = 5;
    const QImage before = picture();
    form.RegieDialog1Click();
    director.SpeedButton2Click();
    dialogs.answerMessage(Button::Ok);
    press(100, 20);
    EXPECT_EQ(form.theme.slot(3).Name, "H4");
    EXPECT_EQ(form.theme.slot(4).Name, "H5");
    EXPECT_TRUE(form.theme.slot(5).isEmpty());

    director.SpeedButton1Click();
    dialogs.answerInput(std::nullopt).answerFile(std::nullopt);
    press(10, 100);
    move(50, 150);
    release(50, 150);
    // After the deletion the count is 4, so the new hotfield fills slot 5 and its default name
    // follows that slot.
    EXPECT_EQ(form.theme.slot(5), (THotfield{10, 100, 50, 150, "Objekt5", ""}));
    EXPECT_EQ(form.theme.HotfieldCount, 5);

    director.BitBtn1Click();
    EXPECT_EQ(picture(), before);
}

// With both tools armed, the press first offers a deletion. After the offer is cancelled, the same
// press starts the rubber band.
TEST_F(DirectorEditing, BothArmedOnePressOffersTheDeletionThenStartsDrawing)
{
    showPatternedWallpaper();
    setHotfield(1, 10, 10, 60, 60, "Eins");
    form.theme.HotfieldCount = 1;
    form.RegieDialog1Click();
    director.SpeedButton1Click();
    director.SpeedButton2Click();
    dialogs.answerMessage(Button::Cancel);
    press(30, 30);
    EXPECT_EQ(dialogs.messageTexts(), std::vector<QString>{QStringLiteral("Eins wirklich löchen?")});
    EXPECT_FALSE(form.modes.DeleteArmed);
    EXPECT_TRUE(form.modes.Dragging);
    // Left and Bottom both hold the press point's coordinates, 30.
    EXPECT_EQ(form.modes.RubberBand.Left, 30);
    EXPECT_EQ(form.modes.RubberBand.Bottom, 30);
}

TEST_F(DirectorEditing, EnteringAndLeavingLeaveThePictureBitForBit)
{
    showPatternedWallpaper();
    const QImage before = picture();

    // Nothing to outline: nothing changes.
    form.RegieDialog1Click();
    EXPECT_EQ(picture(), before);
    director.BitBtn1Click();

    setHotfield(1, 10, 10, 100, 80, "A");
    setHotfield(2, 50, 50, 150, 120, "B");   // overlaps A
    // C is listed with its corners reversed exactly as stored, and D extends past the picture on
    // both sides.
    setHotfield(3, 120, 90, 20, 30, "C");    // drawn from the bottom-right
    setHotfield(4, -50, 150, 400, 260, "D"); // reaching off the picture
    setHotfield(5, 70, 70, 70, 140, "E");    // no width
    form.theme.HotfieldCount = 5;
    form.RegieDialog1Click();
    // E is missing from the expected outlines, so its zero-width rectangle must leave the picture
    // unchanged.
    EXPECT_EQ(picture(),
              withOutlines(before,
                           {{10, 10, 100, 80}, {50, 50, 150, 120}, {120, 90, 20, 30}, {-50, 150, 400, 260}}));
    EXPECT_TRUE(form.modes.DirectorMode);
    EXPECT_TRUE(director.isVisible());

    // Choosing it again while on only brings the dialog forward.
    form.RegieDialog1Click();
    // The outlines are not inverted a second time, which would erase them.
    EXPECT_EQ(picture(),
              withOutlines(before,
                           {{10, 10, 100, 80}, {50, 50, 150, 120}, {120, 90, 20, 30}, {-50, 150, 400, 260}}));

    director.BitBtn1Click();
    EXPECT_EQ(picture(), before);
    EXPECT_FALSE(director.isVisible());
    // Leaving hides the dialog and enables Desktop1 again.
    EXPECT_TRUE(form.Desktop1->isEnabled());
}

TEST_F(DirectorEditing, LeavingKeepsTheArmedFlags)
{
    showPatternedWallpaper();
    form.RegieDialog1Click();
    director.SpeedButton1Click();
    director.BitBtn1Click();
    EXPECT_TRUE(form.modes.DrawArmed);
    // Outside director mode a press does not draw.
    press(20, 20);
    EXPECT_FALSE(form.modes.Dragging);
    form.RegieDialog1Click();
    press(20, 20);
    // After re-entering, the still-armed drawing starts on the very next press without choosing
    // the tool again.
    EXPECT_TRUE(form.modes.Dragging);
}

TEST_F(DirectorEditing, ThePictureEndsCleanWhenTheCountDisagreesWithTheTable)
{
    // As a load leaves it: a rectangle without a name in slot 2 is not counted.
    showPatternedWallpaper();
    setHotfield(1, 10, 10, 60, 60, "Eins");
    setHotfield(2, 80, 10, 140, 60, "");
    setHotfield(4, 10, 100, 60, 150, "Vier");
    form.theme.HotfieldCount = 1;
    const QImage before = picture();
    form.RegieDialog1Click();

    // Slot 2 is in use: the new hotfield takes slot 3, and slot 2 joins the outlined range.
    director.SpeedButton1Click();
    dialogs.answerInput(std::nullopt).answerFile(std::nullopt);
    press(200, 100);
    move(250, 150);
    release(250, 150);
    // Slot 2 keeps its rectangle, because a slot with a rectangle counts as in use even without a
    // name.
    EXPECT_EQ(form.theme.slot(2).Right, 140);
    EXPECT_EQ(form.theme.slot(3).Name, "Objekt3");
    EXPECT_EQ(form.theme.HotfieldCount, 3);
    // The outlined range grows to the new count of 3, taking in slot 2, while slot 4 stays outside
    // it.
    EXPECT_EQ(picture(), withOutlines(before, {{10, 10, 60, 60}, {80, 10, 140, 60}, {200, 100, 250, 150}}));

    // Slot 4 was never counted nor outlined: deleting it leaves the count and the picture.
    director.SpeedButton2Click();
    dialogs.answerMessage(Button::Ok);
    // (30, 120) lies inside slot 4 (x 10 to 60, y 100 to 150) and outside the first three slots.
    press(30, 120);
    EXPECT_TRUE(form.theme.slot(4).isEmpty());
    EXPECT_EQ(form.theme.HotfieldCount, 3);
    EXPECT_EQ(picture(), withOutlines(before, {{10, 10, 60, 60}, {80, 10, 140, 60}, {200, 100, 250, 150}}));

    director.BitBtn1Click();
    EXPECT_EQ(picture(), before);
}

// Deletion is still offered with a count of zero: slot 3 is emptied and the count does not drop
// below zero.
TEST_F(DirectorEditing, DeletingWithACountOfZeroKeepsItAtZero)
{
    showPatternedWallpaper();
    setHotfield(3, 10, 10, 60, 60, "Drei");
    const QImage before = picture();
    form.RegieDialog1Click();
    director.SpeedButton2Click();
    dialogs.answerMessage(Button::Ok);
    press(30, 30);
    EXPECT_TRUE(form.theme.slot(3).isEmpty());
    EXPECT_EQ(form.theme.HotfieldCount, 0);
    director.BitBtn1Click();
    EXPECT_EQ(picture(), before);
}

TEST_F(DirectorEditing, AnIconWallpaperIsOutlinedAsABitmapOfTheSameLook)
{
    const QString icon = testing_support::corpusPath(QStringLiteral("ico/imagers__bmp-32bpp-alpha.ico"));
    const platform::AnsiText iconName = platform::fromUnicode(icon);
    form.setWallpaper(iconName);
    ASSERT_EQ(form.Image1->picture().kind(), platform::Picture::Kind::Icon);
    const QSize size = form.Image1->size();
    setHotfield(1, 1, 1, 6, 6, "Eins");
    form.theme.HotfieldCount = 1;

    form.RegieDialog1Click();
    // Entering turns the icon into a bitmap of the same size, while the wallpaper setting still
    // names the icon file.
    EXPECT_EQ(form.Image1->picture().kind(), platform::Picture::Kind::Bitmap);
    EXPECT_EQ(form.Image1->size(), size);
    EXPECT_EQ(form.settings.WallpaperFile, iconName);
    director.BitBtn1Click();
    // The icon drawn on the desktop's colour, as it was shown, and no outline left on it.
    const auto shown = platform::Picture::loadFromFile(iconName).asBitmap(desktop::colourOf(form.colour()));
    EXPECT_EQ(picture(), shown.image());
}

} // namespace
} // namespace director_test

namespace director_test {

// Pressing a hotfield whose target is a theme file switches to that theme while in director mode.
// The new theme's hotfields are then outlined on its wallpaper, and leaving removes those
// outlines.
TEST_F(Director, AThemeSwitchedToInDirectorModeEndsCleanWhenLeaving)
{
    const QString dir = testing_support::makeTempDir();
    const QImage wallpaper = testing_support::patternImage(200, 120);
    testing_support::writeFile(dir + "/W.BMP", testing_support::bitmapBytes(wallpaper));
    testing_support::ThemeLines next;
    next.wallpaper = QFile::encodeName(dir).toStdString() + "/W.BMP";
    // These two hotfields are the ones the new theme must show outlined on its 200 x 120
    // wallpaper.
    next.hotfields = {"10,10,80,60,Eins,PROG.EXE", "20,20,190,110,Zwei,PROG.EXE"};
    testing_support::writeFile(dir + "/NEXT.DSK", testing_support::themeBytes(next));

    showPatternedWallpaper();
    // No tool is armed, so the press at (50, 50) activates this hotfield and loads the theme file
    // it targets.
    setHotfield(1, 0, 0, 100, 100, "Wechsel", (QFile::encodeName(dir).toStdString() + "/NEXT.DSK").c_str());
    form.theme.HotfieldCount = 1;
    form.RegieDialog1Click();
    press(50, 50); // switches the theme
    EXPECT_EQ(picture(), withOutlines(wallpaper.convertToFormat(QImage::Format_RGB32),
                                      {{10, 10, 80, 60}, {20, 20, 190, 110}}));
    director.BitBtn1Click();
    // Only the new wallpaper remains after leaving, with neither theme's outlines on it.
    EXPECT_EQ(picture(), wallpaper.convertToFormat(QImage::Format_RGB32));
}

} // namespace director_test
