/*
 * Pixel rules for editing hotfields. Outlines are inverted in place, so a second pass undoes the
 * first; the rubber band and the choice of a new slot work on plain values.
 */
#include "desktop/HotfieldEditing.h"

#include "platform/picture/Picture.h"

namespace desktop {

void invertOutline(QImage& bitmap, std::int16_t left, std::int16_t top, std::int16_t right,
                   std::int16_t bottom)
{
    platform::invertLineOn(bitmap, {left, top}, {right, top});
    platform::invertLineOn(bitmap, {right, top}, {right, bottom});
    platform::invertLineOn(bitmap, {left, top}, {left, bottom});
    platform::invertLineOn(bitmap, {left, bottom}, {right, bottom});
}

QRegion outlineRegion(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom)
{
    // The span comes from the normalised box, so corners given in either order cover the same
    // strips, while each strip still lies on the given edge line.
    const QRect box = QRect(QPoint(left, top), QPoint(right, bottom)).normalized();
    QRegion region;
    region += QRect(box.left(), top, box.width(), 1);
    region += QRect(box.left(), bottom, box.width(), 1);
    region += QRect(left, box.top(), 1, box.height());
    region += QRect(right, box.top(), 1, box.height());
    return region;
}

Rect16 rubberBandTo(Rect16 band, std::int16_t x, std::int16_t y)
{
    band.Right = x;
    band.Bottom = y;
    // Left + 5 is taken in 16 bits, as the band's fields are.
    if (band.Right < band.Left)
        band.Right = static_cast<std::int16_t>(band.Left + 5);
    if (band.Bottom < band.Top)
        band.Bottom = static_cast<std::int16_t>(band.Top + 5);
    return band;
}

int slotForNewHotfield(const THotfieldTable& table)
{
    // The search starts past the counted slots. Example: HotfieldCount 3 and slot 4 in use give 5;
    // with all of slots 4 to 20 in use the result is 0.
    for (int k = table.HotfieldCount + 1; k <= THotfieldTable::MaxHotfields; ++k)
        if (table.slot(k).isEmpty())
            return k;
    return 0;
}

} // namespace desktop
