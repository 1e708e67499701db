#include "Unit2.h"

#include <QLineEdit>

namespace desktop {

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Regie Dialog"));
    Edit1 = new QLineEdit(QStringLiteral("unbenannt"), this);
    Edit1->setMaxLength(255);

    OpenDialog1.Title = QStringLiteral("Wallpaper auswählen");
    OpenDialog1.Filter = QStringLiteral("Windows Bitmap|*.BMP");
    OpenDialog1.DefaultExt = QStringLiteral("BMP");
    OpenDialog2.Title = QStringLiteral("Hintergrundmusik wählen");
    OpenDialog2.Filter = QStringLiteral("MIDI Mapper|*.MID|Digital Audio|*.WAV");
    OpenDialog2.DefaultExt = QStringLiteral("MID");
    OpenDialog3.Title = QStringLiteral("Verknüpfung auswählen");
    OpenDialog3.Filter = QStringLiteral("Windows Executables|*.EXE|DOS 64K Executables|*.COM|DOS "
                                        "Batchdateien|*.BAT|WinDOS Files|*.PIF|Anderes Thema|*.DSK");
    OpenDialog3.DefaultExt = QStringLiteral("EXE");
}

} // namespace desktop
