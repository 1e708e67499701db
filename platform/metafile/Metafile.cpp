#include "platform/metafile/Metafile.h"

#include "platform/metafile/WmfFormat.h"
#include "platform/metafile/WmfPlayer.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr double kScreenDotsPerInch = 96;
// The largest picture a metafile is drawn into: enough for any real drawing at screen
// resolution, small enough that a few header bytes cannot claim gigabytes. A metafile whose
// frame is larger is drawn smaller, keeping its proportions, as picture viewers show it.
constexpr double kMaxSide = 8192;
constexpr double kMaxPixels = 16 * 1024 * 1024;

// The factor that brings a picture of `width` x `height` within the limits; 1 when it fits.
double fittingScale(double width, double height)
{
    double scale = std::min({1.0, kMaxSide / width, kMaxSide / height});
    if (width * scale * height * scale > kMaxPixels)
        scale = std::sqrt(kMaxPixels / (width * height));
    return scale;
}

QImage render(std::string_view bytes)
{
    const wmf::Metafile metafile = wmf::parseMetafile(bytes);

    QRectF window;
    double width = 0, height = 0;
    if (metafile.placeable) {
        const wmf::PlaceableHeader& box = *metafile.placeable;
        window = QRectF(box.left, box.top, box.right - box.left, box.bottom - box.top);
        width = std::abs(window.width()) * kScreenDotsPerInch / box.unitsPerInch;
        height = std::abs(window.height()) * kScreenDotsPerInch / box.unitsPerInch;
    } else {
        window = wmf::defaultWindow(metafile);
        width = std::abs(window.width());
        height = std::abs(window.height());
    }
    if (window.width() == 0 || window.height() == 0)
        wmf::invalid();
    const double scale = fittingScale(width, height);
    // Rounded down once scaled, so that the limits hold.
    const auto pixels = [scale](double side) {
        return std::max(1, static_cast<int>(scale < 1 ? std::floor(side * scale) : std::lround(side)));
    };
    const int pixelsWide = pixels(width);
    const int pixelsHigh = pixels(height);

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
