#pragma once
// The desktop window: the wallpaper centred on the theme's colour, the menus from which every
// command is reached, and the mouse handling of the picture.

#include "desktop/ThemeFile.h"
#include "desktop/ThemeModel.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/help/HelpEngine.h"
#include "platform/picture/ImageControl.h"
#include "platform/sound/MediaPlayer.h"

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <memory>

class QAction;
class QKeyEvent;
class QMenu;
class QMenuBar;
class QScrollArea;

namespace desktop {

class TForm2;
class TForm3;

class TForm1 : public QMainWindow, public ThemeSink
{
    Q_OBJECT
public:
    // `arguments` are the program's arguments without the program name.
    explicit TForm1(QStringList arguments = {});
    ~TForm1() override;

    // The current theme: its hotfields and its settings, which the director and password
    // dialogs show and edit; and the flags that decide what a press on the picture does.
    THotfieldTable theme;
    TThemeSettings settings;
    ModeFlags modes;

    // The director and password dialogs, made when first needed: most starts show neither.
    TForm2& directorDialog();
    TForm3& passwordDialog();
    bool directorDialogMade() const { return directorDialog_ != nullptr; }
    bool passwordDialogMade() const { return passwordDialog_ != nullptr; }

    platform::ImageControl* Image1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    platform::OpenFileDialog OpenDialog1; // themes
    platform::SaveFileDialog SaveDialog1; // themes
    platform::OpenFileDialog OpenDialog2; // the Run command
    platform::MediaPlayer MediaPlayer1;   // the background music; closed when the window goes

    QMenu* Desktop1 = nullptr;
    QAction *Neu1 = nullptr, *Laden1 = nullptr, *Speichern1 = nullptr, *Minimieren1 = nullptr,
            *Ausfhren1 = nullptr, *Beenden1 = nullptr, *RegieDialog1 = nullptr,
            *Menzeileausblenden1 = nullptr, *Inhalt1 = nullptr, *Suchen1 = nullptr, *Hilfebenutzen1 = nullptr,
            *Info1 = nullptr, *Menzeilezurckholen1 = nullptr;

    // The desktop window's colour number (-2 until a theme or a colour is chosen).
    std::int32_t colour() const { return colour_; }
    void setDesktopColour(std::int32_t colourNumber);

    // Handlers of the window's first showing and activation.
    void FormShow();
    void FormActivate();
    // Handlers of the menus.
    void Neu1Click();
    void Laden1Click();
    void Speichern1Click();
    void Minimieren1Click();
    void Ausfhren1Click();
    void Beenden1Click();
    void RegieDialog1Click();
    void Menzeileausblenden1Click();
    void Menzeilezurckholen1Click();
    void Inhalt1Click();
    void Suchen1Click();
    void Hilfebenutzen1Click();
    void Info1Click();

    // Handlers of the picture. The press runs the deletion pass and the start of drawing in
    // director mode, otherwise the activation pass.
    void Image1MouseDown(Qt::MouseButton button, std::int16_t x, std::int16_t y);
    void Image1MouseMove(std::int16_t x, std::int16_t y);
    void Image1MouseUp(Qt::MouseButton button, std::int16_t x, std::int16_t y);

    // True when the command may go on: no password, or the right one typed.
    bool PasswordGate();
    // Starts the program a command line names, without waiting for it.
    void LaunchTarget(AnsiText commandLine);
    // Inverts a rectangle's one-pixel outline in the wallpaper; twice restores it.
    void DrawOutline(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom);
    // Ends a rectangle being drawn without a hotfield, its outline taken off the picture.
    void abandonDrawing();
    // DrawOutline for slots 1 to HotfieldCount.
    void drawAllOutlines();
    // Replaces an icon or metafile shown by a bitmap rendering of it, so outlines can be drawn.
    void showPictureAsBitmap();
    // The hotfield the keyboard is on (a slot 1..20), 0 when none.
    int focusedHotfield() const { return focusedSlot_; }
    // Puts the keyboard focus on slot `k` and frames it; 0 takes the frame away.
    void focusHotfield(int k);
    // Presses hotfield `k` as a left click at its centre does.
    void pressHotfield(int k);
    // Enables or disables the "&Desktop" menu together with its commands' shortcuts.
    void setDesktopMenuEnabled(bool enabled);

    // The director dialog's commands. The next press on the picture starts a rectangle, or
    // offers the hotfields under it for deletion.
    void armDrawing();
    void armDeletion();
    // Takes the outlines off the picture, ends director mode, hides the director dialog and
    // gives the keyboard back to the desktop.
    void leaveDirectorMode();
    // Shows a wallpaper chosen in the director dialog; in director mode the outlines are drawn
    // on it at once, so that leaving removes them again.
    void showChosenWallpaper(platform::Picture picture);

    // Loads the theme file `name` as start-up and theme switches do: the name goes into
    // OpenDialog1 and the loader runs without asking. AutoLoad is cleared again, also when the
    // load fails (the failure goes on to the caller).
    void loadGivenTheme(const AnsiText& name);
    // Puts the picture into Image1 and centres it on the screen.
    void showWallpaper(platform::Picture picture);
    // Shows or hides the menu bar; MenuBarVisible follows.
    void setMenuBarShown(bool shown);
    // Starts a piece of music: set the file name, open (which closes what played), play.
    void playMusic(const AnsiText& path);
    void stopMusic();

    // ThemeSink: the loader applies each line through these.
    void setThemeName(const AnsiText& name) override;
    void setWallpaper(const AnsiText& path) override;
    void setMusic(const AnsiText& path) override;
    void setPassword(const AnsiText& password) override;
    void setColour(std::int32_t colour) override;
    THotfieldTable& hotfields() override { return theme; }

protected:
    void showEvent(QShowEvent*) override;
    void changeEvent(QEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    // The keys that move through the hotfields and press them; false for a key left to others.
    bool hotfieldKey(const QKeyEvent& key);
    void placeFocusFrame();
    // Brings the hotfield buttons in line with the theme: one shown over each hotfield with a
    // rectangle, named and described by it; none in director mode.
    void syncHotfieldButtons();
    void activationPass(std::int16_t x, std::int16_t y);
    void deletionPass(std::int16_t x, std::int16_t y);
    void startDrawing(std::int16_t x, std::int16_t y);
    void callHelp(platform::HelpCommand command, const QString& data = {});
    void layOutPicture();
    void followPrimaryMonitor();
    void watchPrimaryMonitor();
    void coverPrimaryMonitor();
    void placeOnPrimaryMonitor();
    void restoreFromMinimised();
    // Where the director dialog opens: on the desktop's monitor, below the menu bar.
    QPoint directorDialogPlace() const;

    QStringList arguments_;
    std::unique_ptr<TForm2> directorDialog_;
    std::unique_ptr<TForm3> passwordDialog_;
    std::int32_t colour_ = kSystemDesktopColour;
    bool shownOnce_ = false;
    bool popupAttached_ = false;
    bool minimiseAllowed_ = false; // set by the gated "&Minimieren" until the desktop is active again
    QMetaObject::Connection primaryWatch_;
    int placementChecks_ = 0;
    bool blankCanvas_ = false;               // the picture is a bitmap made only to draw outlines on
    QWidget* canvas_ = nullptr;              // the scroll box's content, on which Image1 lies
    class FocusFrame* focusFrame_ = nullptr; // over the focused hotfield
    int focusedSlot_ = 0;
    std::array<class HotfieldButton*, THotfieldTable::MaxHotfields> hotfieldButtons_{};
};

extern TForm1* Form1;

} // namespace desktop
