#pragma once
// Plays the records of a metafile onto a picture through QPainter.

#include "platform/metafile/WmfFormat.h"

#include <QImage>
#include <QRectF>
#include <chrono>
#include <cstdint>

namespace platform::wmf {

// The logical rectangle a metafile without a placeable header is seen through: its first
// window extent, else the box around the origin and everything its records draw. Empty when the
// records give neither.
QRectF defaultWindow(const Metafile& metafile);

// What playing the records cost: how many of them were played before the work allowed ran
// out (all of them, normally), and the work spent, in pixels written.
struct PlayResult
{
    std::size_t recordsPlayed = 0;
    std::uint64_t work = 0;
};

// What a picture's records may cost: the work, counted in pixels written, and the time.
struct PlayLimits
{
    std::uint64_t work;
    std::chrono::milliseconds time;
};
// Enough for any real drawing, and a picture ready within about a second whatever the records
// ask for; see WmfPlayer.cpp.
PlayLimits defaultPlayLimits();

// Draws the records into `image`. The logical rectangle `window` fills the whole picture until
// the records set a window origin or extent of their own; the picture is always the viewport.
// Text is drawn only where it meets the picture, and playing stops, keeping what was drawn,
// once the records have cost what `limits` allows.
PlayResult play(const Metafile& metafile, QImage& image, const QRectF& window,
                const PlayLimits& limits = defaultPlayLimits());

} // namespace platform::wmf
