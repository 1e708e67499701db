#include "DialogLook.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

namespace desktop {

QFont dialogFont(int pixels)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setFamilies(
        {QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

QPalette dialogPalette()
{
    const QColor grey(192, 192, 192);
    const QColor darkGrey(128, 128, 128);
    // window text, button, light, dark, mid, text, bright text, base, window
    QPalette palette(Qt::black, grey, Qt::white, darkGrey, darkGrey, Qt::black, Qt::white, Qt::white, grey);
    palette.setColor(QPalette::ButtonText, Qt::black);
    return palette;
}

void fixAndCentre(QDialog& dialog, QSize clientSize)
{
    dialog.setFixedSize(clientSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        dialog.move(area.x() + (area.width() - clientSize.width()) / 2,
                    area.y() + (area.height() - clientSize.height()) / 2);
    }
}

} // namespace desktop
