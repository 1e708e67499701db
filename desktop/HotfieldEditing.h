#pragma once
// The geometry and table rules of editing hotfields on the picture, apart from the window: the
// outline, the rubber band's normalisation and the slot a new hotfield takes.

#include "desktop/ThemeModel.h"

#include <QImage>
#include <QRegion>

namespace desktop {

// Inverts the one-pixel outline of (left, top, right, bottom) in `bitmap` as four lines, each
// leaving out its end point: top edge, right edge, left edge, bottom edge. So the top-left
// corner is inverted twice and keeps its value, the bottom-right corner is not touched, every
// other border pixel is inverted once, and drawing the same outline twice restores the bitmap.
void invertOutline(QImage& bitmap, std::int16_t left, std::int16_t top, std::int16_t right,
                   std::int16_t bottom);
// The pixels invertOutline may change, as four thin strips (for repainting only those).
QRegion outlineRegion(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom);

// The rubber band after the pointer moved to (x, y): the press point stays the top-left
// corner, and a pointer left of it or above it gives a band 5 pixels wide or high.
Rect16 rubberBandTo(Rect16 band, std::int16_t x, std::int16_t y);

// The slot a new hotfield takes, or 0 when none is left. Slot HotfieldCount + 1 when it is
// empty; otherwise the first empty slot after it, so that a slot in use, counted or not, is
// never overwritten.
int slotForNewHotfield(const THotfieldTable& table);

} // namespace desktop
