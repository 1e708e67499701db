#pragma once
// Plays the records of a metafile onto a picture through QPainter.

#include "WmfFormat.h"

#include <QImage>
#include <QRectF>

namespace platform::wmf {

// The logical rectangle a metafile without a placeable header is seen through: its first
// window extent, else the box around the origin and everything its records draw. Empty when the
// records give neither.
QRectF defaultWindow(const Metafile& metafile);

// Draws the records into `image`. The logical rectangle `window` fills the whole picture until
// the records set a window origin or extent of their own; the picture is always the viewport.
void play(const Metafile& metafile, QImage& image, const QRectF& window);

} // namespace platform::wmf
