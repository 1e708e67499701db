// Hotfield editing on the desktop picture and entering director mode: the desktop window's
// handlers that work with the director dialog.

#include "desktop/Colours.h"
#include "desktop/HotfieldEditing.h"
#include "desktop/ThemeFile.h"
#include "desktop/Unit1.h"
#include "desktop/Unit2.h"
#include "desktop/Unit3.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>

namespace desktop {

namespace {

// "löchen" is the program's own spelling since its first version and must stay: users know the
// question by it.
constexpr const char* kDeleteQuestion = " wirklich löchen?";
constexpr const char* kNameCaption = "Bezeichnung festlegen";
constexpr const char* kNamePrompt = "Name:";
constexpr const char* kDefaultName = "Objekt";

QString limitWarning()
{
    return QStringLiteral("Achtung: Es können nicht mehr als ") +
           QString::number(THotfieldTable::MaxHotfields) + QStringLiteral(" Rahmen vergeben werden! -") +
           QStringLiteral(" Löschen Sie zuerst einen bestehenden Rahmen.");
}

void setMenuTreeEnabled(QMenu& menu, bool enabled)
{
    // A disabled menu still lets its actions' shortcuts fire: each action is switched too.
    menu.setEnabled(enabled);
    menu.menuAction()->setEnabled(enabled);
    for (QAction* action : menu.actions()) {
        if (QMenu* sub = action->menu())
            setMenuTreeEnabled(*sub, enabled);
        else if (!action->isSeparator())
            action->setEnabled(enabled);
    }
}

} // namespace

void TForm1::RegieDialog1Click()
{
    if (!PasswordGate())
        return;
    if (!modes.DirectorMode) {
        // Editing may move or remove the hotfield the keyboard was on.
        focusHotfield(0);
        showPictureAsBitmap();
        modes.DirectorMode = true;
        syncHotfieldButtons();
        setDesktopMenuEnabled(false);
        drawAllOutlines();
        directorDialog().placeAt(directorDialogPlace());
    }
    // Once on, entering again only brings the dialog forward: another outline pass would
    // invert the outlines away and leaving would then burn them into the picture.
    directorDialog().bringForward();
}

TForm2& TForm1::directorDialog()
{
    if (!directorDialog_)
        directorDialog_ = std::make_unique<TForm2>(settings, this);
    return *directorDialog_;
}

void TForm1::leaveDirectorMode()
{
    // Outlines are only ever on a bitmap: a wallpaper of another kind came from a theme loaded
    // since entering and carries none, and trying to draw on it would keep director mode from
    // ever ending.
    if (Image1->isDrawable())
        drawAllOutlines();
    abandonDrawing();
    if (blankCanvas_) {
        Image1->clearPicture();
        blankCanvas_ = false;
    }
    modes.DirectorMode = false;
    syncHotfieldButtons();
    setDesktopMenuEnabled(true);
    if (directorDialog_)
        directorDialog_->hide();
    // Without a window manager nobody else hands the keyboard back to the desktop.
    activateWindow();
}

QPoint TForm1::directorDialogPlace() const
{
    // At the left edge of the monitor the desktop covers, just below the menu bar, so that
    // "Desktop Optionen Hilfe" stay in sight, and clear of the centred picture as far as it can.
    const int menuBarBottom = MainMenu1->isVisible() ? MainMenu1->geometry().bottom() + 1 : 0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return (screen ? screen->geometry().topLeft() : QPoint()) + QPoint(0, menuBarBottom);
}

void TForm1::armDrawing()
{
    modes.DrawArmed = true;
}

void TForm1::armDeletion()
{
    modes.DeleteArmed = true;
}

void TForm1::showChosenWallpaper(platform::Picture picture)
{
    showWallpaper(std::move(picture));
    if (modes.DirectorMode)
        drawAllOutlines();
}

void TForm1::showPictureAsBitmap()
{
    // Outlines need a bitmap: an icon or a metafile is shown from here on as a bitmap of the
    // same look. The wallpaper file stays what it is.
    if (!Image1->isDrawable())
        Image1->setPicture(Image1->picture().asBitmap(colourOf(colour_)));
}

void TForm1::setDesktopMenuEnabled(bool enabled)
{
    setMenuTreeEnabled(*Desktop1, enabled);
}

void TForm1::deletionPass(std::int16_t x, std::int16_t y)
{
    for (int i = 1; i <= THotfieldTable::MaxHotfields; ++i) {
        const THotfield& hotfield = theme.slot(i);
        if (!hotfield.ContainsPoint(x, y))
            continue;
        const QString question = platform::toUnicode(hotfield.Name) + QString::fromUtf8(kDeleteQuestion);
        if (platform::messageDlg(question, platform::DialogType::Confirmation,
                                 {platform::Button::Ok, platform::Button::Cancel}) != platform::Button::Ok)
            continue;
        // The picture carries the outlines of slots 1 to HotfieldCount. A slot beyond them has
        // no outline to remove and was never counted, so the count stays.
        if (i <= theme.HotfieldCount) {
            DrawOutline(hotfield.Left, hotfield.Top, hotfield.Right, hotfield.Bottom);
            theme.removeSlot(i);
        } else {
            const int count = theme.HotfieldCount;
            theme.removeSlot(i);
            theme.HotfieldCount = count;
        }
        break;
    }
    modes.DeleteArmed = false;
}

void TForm1::startDrawing(std::int16_t x, std::int16_t y)
{
    modes.Dragging = true;
    modes.RubberBand = {x, y, x, y};
}

void TForm1::abandonDrawing()
{
    if (!modes.Dragging)
        return;
    modes.Dragging = false;
    // A picture of another kind came in since the press and carries no band.
    if (!Image1->isDrawable())
        return;
    const Rect16 band = modes.RubberBand;
    DrawOutline(band.Left, band.Top, band.Right, band.Bottom);
}

void TForm1::Image1MouseMove(std::int16_t x, std::int16_t y)
{
    if (!modes.Dragging)
        return;
    Rect16& band = modes.RubberBand;
    DrawOutline(band.Left, band.Top, band.Right, band.Bottom);
    band = rubberBandTo(band, x, y);
    DrawOutline(band.Left, band.Top, band.Right, band.Bottom);
}

void TForm1::Image1MouseUp(Qt::MouseButton, std::int16_t, std::int16_t)
{
    if (!modes.Dragging)
        return;
    const Rect16 band = modes.RubberBand;
    const int n = slotForNewHotfield(theme);
    if (n == 0) {
        platform::messageDlg(limitWarning(), platform::DialogType::Warning, {platform::Button::Cancel});
        modes.Dragging = false;
        DrawOutline(band.Left, band.Top, band.Right, band.Bottom);
        return;
    }
    // Slots skipped on the way to a free one join the outlined range: they get their outlines
    // now, so that leaving director mode removes exactly what is on the picture.
    for (int k = theme.HotfieldCount + 1; k < n; ++k) {
        const THotfield& skipped = theme.slot(k);
        DrawOutline(skipped.Left, skipped.Top, skipped.Right, skipped.Bottom);
    }
    theme.HotfieldCount = n;
    THotfield& slot = theme.slot(n);
    slot.Left = band.Left;
    slot.Top = band.Top;
    slot.Right = band.Right;
    slot.Bottom = band.Bottom;
    // The drawing ends here also when a chosen name is refused below: the hotfield stays, with
    // the name and without a target, as after Cancel.
    const auto finished = qScopeGuard([this] {
        modes.DrawArmed = false;
        modes.Dragging = false;
    });
    // The theme file separates a hotfield's fields by commas and has no way to hold one in a
    // name: the name box refuses it as it is typed.
    const QString name =
        platform::inputBox(QString::fromUtf8(kNameCaption), QString::fromUtf8(kNamePrompt),
                           QString::fromUtf8(kDefaultName) + QString::number(n), QStringLiteral(","));
    // Cut to what the theme file's line holds, as a text is cut: cut there instead, it would
    // lose the comma that ends it, and the name with it.
    slot.Name = platform::cut(platform::fromUnicode(name), hotfieldNameRoom(slot));
    if (const std::optional<AnsiText> target = directorDialog().chooseHotfieldTarget()) {
        THotfield chosen = slot;
        chosen.Target = *target;
        composeHotfieldLine(chosen); // refuses a target that its theme file line cannot hold
        slot.Target = chosen.Target;
    }
}

void TForm1::DrawOutline(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom)
{
    // A desktop without a picture gets a bitmap of the control's size to draw on, in the
    // desktop's colour so that it cannot be told from the desktop, and taken away again when
    // director mode ends. Any other picture than a bitmap raises the invalid-operation failure
    // here.
    if (Image1->picture().isEmpty()) {
        QImage blank(Image1->size(), QImage::Format_RGB32);
        blank.fill(colourOf(colour_));
        Image1->setPicture(platform::Picture::fromBitmap(blank));
        blankCanvas_ = true;
    }
    invertOutline(Image1->canvas(), left, top, right, bottom);
    Image1->update(outlineRegion(left, top, right, bottom));
}

void TForm1::drawAllOutlines()
{
    for (int i = 1; i <= theme.HotfieldCount; ++i) {
        const THotfield& hotfield = theme.slot(i);
        DrawOutline(hotfield.Left, hotfield.Top, hotfield.Right, hotfield.Bottom);
    }
}

} // namespace desktop
