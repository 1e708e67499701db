/*
 * Builds the forms' fonts: a family list with a sans serif fallback, sized in pixels.
 */
#include "platform/app/Fonts.h"

namespace platform {

QFont formFont(const QStringList& families, int pixels, bool bold)
{
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace platform
