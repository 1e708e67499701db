#pragma once
// The director dialog: the tool window of director mode. It holds the theme's name, wallpaper,
// music and colour settings in its controls.

#include "platform/Dialogs.h"

#include <QDialog>

class QLineEdit;

namespace desktop {

class TForm2 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;          // ThemeName
    platform::TOpenDialog OpenDialog1;   // WallpaperFile
    platform::TOpenDialog OpenDialog2;   // MusicFile
    platform::TColorDialog ColorDialog1; // BackgroundColor
    platform::TOpenDialog OpenDialog3;   // hotfield targets
};

extern TForm2* Form2;

} // namespace desktop
