#include "Metafile.h"

#include "WmfFormat.h"
#include "WmfPlayer.h"

#include <cmath>

namespace platform {
namespace {

constexpr double ScreenDotsPerInch = 96;
// The largest picture a metafile may ask for: enough for any real drawing at screen resolution,
// small enough that a few damaged header bytes cannot claim gigabytes.
constexpr int MaxSide = 8192;
constexpr qint64 MaxPixels = 16 * 1024 * 1024;

QImage render(std::string_view bytes)
{
    const wmf::Metafile metafile = wmf::parseMetafile(bytes);

    QRectF window;
    double width = 0, height = 0;
    if (metafile.placeable) {
        const wmf::PlaceableHeader& box = *metafile.placeable;
        window = QRectF(box.left, box.top, box.right - box.left, box.bottom - box.top);
        width = std::abs(window.width()) * ScreenDotsPerInch / box.unitsPerInch;
        height = std::abs(window.height()) * ScreenDotsPerInch / box.unitsPerInch;
    } else {
        window = wmf::defaultWindow(metafile);
        width = std::abs(window.width());
        height = std::abs(window.height());
    }
    if (window.width() == 0 || window.height() == 0 || width > MaxSide || height > MaxSide)
        wmf::invalid();
    const int pixelsWide = std::max(1, static_cast<int>(std::lround(width)));
    const int pixelsHigh = std::max(1, static_cast<int>(std::lround(height)));
    if (qint64{pixelsWide} * pixelsHigh > MaxPixels)
        wmf::invalid();

    // Parts the records do not draw stay transparent, so the picture shows on the control's
    // own colour like any drawing that does not cover its whole frame.
    QImage image(pixelsWide, pixelsHigh, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        wmf::invalid();
    image.fill(Qt::transparent);
    wmf::play(metafile, image, window);
    return image;
}

} // namespace

QImage renderMetafile(std::string_view bytes)
{
    try {
        return render(bytes);
    } catch (const wmf::ShortRecord&) {
        wmf::invalid(); // a read past the bytes outside any single record
    }
}

} // namespace platform
