#pragma once
// The two bitmap layouts found inside metafile records: device-independent bitmaps (DIBs, as
// in a BMP file after its file header) and the old device-dependent Bitmap16.

#include "platform/metafile/WmfFormat.h"

#include <QColor>
#include <QImage>
#include <vector>

namespace platform::wmf {

// Largest bitmap a record may carry, in pixels, so a few bytes cannot ask for gigabytes.
constexpr qint64 kMaxBitmapPixels = 16 * 1024 * 1024;

// Decodes the DIB `dib` (info header, colour table, bits). With `paletteIndices` the colour
// table holds 16-bit indices into `palette` instead of colours. Returns a null image for
// layouts we do not draw (JPEG or PNG inside, unknown headers) and for damaged bitmaps; such a
// record is left out rather than failing the whole picture.
QImage decodeDib(const Bytes& dib, bool paletteIndices, const std::vector<QColor>& palette);

// Decodes a Bitmap16 whose 10-byte header is `header` and whose rows start at `bits`.
// Monochrome pixels take `foreground` for 0 and `background` for 1, as when a monochrome
// bitmap is copied onto a colour picture. Null for depths other than 1, 24 and 32 bits.
QImage decodeBitmap16(const Bytes& header, const Bytes& bits, QColor foreground, QColor background);

} // namespace platform::wmf
