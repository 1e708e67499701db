#pragma once
// The director dialog: the tool window of director mode. It shows the theme's name, wallpaper,
// music and colour settings, edits them in the theme's settings as the user works, and offers
// the editing commands; "&Abfahren..." is its only way out. It is made when first needed.

#include "desktop/ThemeModel.h"
#include "desktop/TiledBackground.h"

#include "platform/core/AnsiText.h"
#include "platform/dialogs/Dialogs.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace desktop {

class TForm2 : public QDialog
{
    Q_OBJECT
public:
    // `settings` is the theme's, which outlives the dialog. The controls carry their names as
    // object names.
    TForm2(TThemeSettings& settings, QWidget* parent = nullptr);

    // Shows the theme's name again after something other than the dialog changed it.
    void showThemeName();
    // Asks for a new hotfield's target: the chosen file's name, nothing after Cancel.
    std::optional<platform::AnsiText> chooseHotfieldTarget();
    // The chooser that asks for it, which keeps the last name chosen.
    platform::OpenFileDialog& hotfieldTargetChooser() { return OpenDialog3; }
    // Shows the dialog above the desktop and gives it the keyboard.
    void bringForward();
    // Shows the dialog again after a window manager minimised it.
    void restoreFromMinimised();
    // Puts the dialog's frame with its top left corner at `place` (screen coordinates).
    void placeAt(QPoint place);

    void BitBtn1Click();      // leave director mode
    void SpeedButton1Click(); // arm drawing
    void SpeedButton2Click(); // arm deletion
    void SpeedButton3Click(); // choose the wallpaper
    void SpeedButton5Click(); // choose the music
    void SpeedButton6Click(); // the password dialog
    void SpeedButton7Click(); // choose the background colour
    void BitBtn3Click();      // save the theme
    void BitBtn2Click();      // the help topic

    // Nothing but "&Abfahren..." closes the dialog: Escape and the window system's close
    // request are ignored.
    void reject() override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void FormPaint();

    TThemeSettings& settings_;

    QToolButton* SpeedButton1 = nullptr; // "&Neues Hotfield"
    QToolButton* SpeedButton2 = nullptr; // "Hotfield &Löschen"
    QToolButton* SpeedButton5 = nullptr; // "Hintergrund&musik"
    QToolButton* SpeedButton3 = nullptr; // "Hintergrund&bild"
    QToolButton* SpeedButton7 = nullptr; // "Hintergrund&farbe"
    QToolButton* SpeedButton6 = nullptr; // "&Passwortschutz"
    QLabel* Label1 = nullptr;            // "&Themenname:"
    QLineEdit* Edit1 = nullptr;          // ThemeName
    QPushButton* BitBtn1 = nullptr;      // "&Abfahren...", the default button
    QPushButton* BitBtn3 = nullptr;      // "&Speichern..."
    QPushButton* BitBtn2 = nullptr;      // "&Hilfe"

    // The choosers open on the setting they choose.
    platform::OpenFileDialog OpenDialog1; // WallpaperFile
    platform::OpenFileDialog OpenDialog2; // MusicFile
    platform::ColourDialog ColorDialog1;  // BackgroundColor
    platform::OpenFileDialog OpenDialog3; // hotfield targets

    TiledBackground background_;
};

} // namespace desktop
