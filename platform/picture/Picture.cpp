#include "platform/picture/Picture.h"

#include "platform/core/Failure.h"
#include "platform/files/FileContent.h"
#include "platform/files/FileNames.h"
#include "platform/metafile/Metafile.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace platform {
namespace {

constexpr const char* kOnlyBitmaps = "Kann ein Bild nur ändern wenn es ein Bitmap enthält";
constexpr const char* kTooLarge = "Bild ist zu groß";

// The largest bitmap taken: an 8K screen's worth of pixels (7680 x 4320 fits), 128 MB once
// held at four bytes a pixel, and no side longer than a window system can show.
constexpr std::int64_t kMaxBitmapPixels = 32 * 1024 * 1024;
constexpr std::int64_t kMaxBitmapSide = 32767;

// Enough of a bitmap file to see its size: the file header and the start of the info header.
constexpr std::size_t kBitmapHeadSize = 14 + 40;

std::string unknownExtension(const AnsiText& ext)
{
    return "Unbekannte Bilddateierweiterung (." + toUnicode(ext).toStdString() + ")";
}

std::uint32_t little32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= std::uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

void putLittle32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Qt's reader knows the 12-, 40-, 108- and 124-byte bitmap headers. The 52- and 56-byte ones
// that some painting programs write are the 40-byte header followed by the colour masks, so they
// are widened to the 108-byte form with its remaining fields zero.
std::string withKnownBitmapHeader(const std::string& bytes)
{
    constexpr std::size_t fileHeader = 14, wideHeader = 108;
    if (bytes.size() < fileHeader + 4)
        return bytes;
    const std::uint32_t size = little32(bytes, fileHeader);
    if ((size != 52 && size != 56) || bytes.size() < fileHeader + size)
        return bytes;
    const std::uint32_t added = wideHeader - size;
    std::string widened = bytes.substr(0, fileHeader + size);
    widened.append(added, '\0');
    widened.append(bytes, fileHeader + size);
    putLittle32(widened, fileHeader, wideHeader);
    putLittle32(widened, 2, little32(bytes, 2) + added);   // file size
    putLittle32(widened, 10, little32(bytes, 10) + added); // offset of the pixels
    return widened;
}

// Raises "Bild ist zu groß" for a bitmap whose header asks for more pixels than are taken,
// before any of them is read. The header alone decides: a bitmap that size is refused whether
// its pixels follow or not.
void checkBitmapSize(std::string_view head)
{
    constexpr std::size_t fileHeader = 14;
    if (head.size() < fileHeader + 12)
        return;
    const std::string bytes(head);
    const std::uint32_t infoSize = little32(bytes, fileHeader);
    std::int64_t width = 0, height = 0;
    if (infoSize == 12) { // the old core header: 16-bit sizes
        width = little32(bytes, 18) & 0xFFFF;
        height = little32(bytes, 18) >> 16;
    } else if (infoSize >= 40 && head.size() >= fileHeader + 20) {
        width = static_cast<std::int32_t>(little32(bytes, 18));
        height = std::abs(std::int64_t{static_cast<std::int32_t>(little32(bytes, 22))}); // < 0: top down
    } else {
        return;
    }
    if (width <= 0 || height <= 0)
        return;
    if (width > kMaxBitmapSide || height > kMaxBitmapSide || width * height > kMaxBitmapPixels)
        throw Failure(kTooLarge);
}

QImage decodeForced(const std::string& bytes, const char* format)
{
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

[[noreturn]] void cannotOpen(const AnsiText& ansiName)
{
    // The picture reader names the file, whatever the file system said.
    throw Failure("Kann Datei " + toUnicode(ansiName).toStdString() + " nicht öffnen");
}

// The whole file; of a bitmap, only once its header has shown that its size is taken.
std::string readPictureBytes(const AnsiText& ansiName, Picture::Kind kind)
{
    std::optional<InputFile> file;
    std::string bytes;
    char buffer[65536];
    const auto readMore = [&](std::size_t most) {
        try {
            const std::size_t got = file->read(buffer, most);
            bytes.append(buffer, got);
            return got;
        } catch (const Failure&) {
            cannotOpen(ansiName);
        }
    };
    try {
        file.emplace(nativePath(ansiName));
    } catch (const Failure&) {
        cannotOpen(ansiName);
    }
    if (kind == Picture::Kind::Bitmap) {
        while (bytes.size() < kBitmapHeadSize && readMore(kBitmapHeadSize - bytes.size()) != 0) {
        }
        checkBitmapSize(bytes);
    }
    while (readMore(sizeof buffer) != 0) {
    }
    return bytes;
}

// The pixels from `from` (included) to `to` (left out) on one row or column, clipped to
// [0, size): the first and the one-past-last index in the direction of travel.
struct Span
{
    int first, end, step;
};

Span clippedSpan(int from, int to, int size)
{
    if (from < to)
        return {std::max(from, 0), std::min(to, size), 1};
    // Travelling backwards: from `from` down to `to` + 1.
    return {std::min(from, size - 1), std::max(to, -1), -1};
}

} // namespace

Picture Picture::fromBitmap(QImage image)
{
    Picture picture;
    picture.kind_ = image.isNull() ? Kind::None : Kind::Bitmap;
    picture.image_ = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
    return picture;
}

AnsiText Picture::extensionOf(const AnsiText& ansiName)
{
    const std::size_t dot = ansiName.rfind('.');
    if (dot == AnsiText::npos || ansiName.size() - dot - 1 > 3)
        return {};
    return upperAsciiLetters(ansiName.substr(dot + 1));
}

Picture Picture::loadFromFile(const AnsiText& ansiName)
{
    const AnsiText ext = extensionOf(ansiName);
    Kind kind;
    if (ext == "BMP")
        kind = Kind::Bitmap;
    else if (ext == "ICO")
        kind = Kind::Icon;
    else if (ext == "WMF")
        kind = Kind::Metafile;
    else
        throw Failure(unknownExtension(ext));

    return decode(readPictureBytes(ansiName, kind), kind);
}

Picture Picture::decode(const std::string& bytes, Kind kind)
{
    Picture picture;
    picture.kind_ = kind;
    switch (kind) {
    case Kind::Bitmap:
        checkBitmapSize(bytes);
        picture.image_ = decodeForced(withKnownBitmapHeader(bytes), "bmp");
        if (picture.image_.isNull())
            throw Failure("Bitmap ist ungültig");
        picture.image_ = picture.image_.convertToFormat(QImage::Format_RGB32);
        break;
    case Kind::Icon:
        picture.image_ = decodeForced(bytes, "ico");
        if (picture.image_.isNull())
            throw Failure("Ungültiges Symbol");
        picture.image_ = picture.image_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        break;
    case Kind::Metafile:
        picture.image_ = renderMetafile(bytes);
        break;
    case Kind::None:
        break;
    }
    return picture;
}

Picture Picture::loadBitmapFile(const AnsiText& ansiName)
{
    return decode(readPictureBytes(ansiName, Kind::Bitmap), Kind::Bitmap);
}

QImage& Picture::bitmap()
{
    if (kind_ != Kind::Bitmap)
        throw InvalidOperation(kOnlyBitmaps);
    return image_;
}

Picture Picture::asBitmap(QColor background) const
{
    if (kind_ == Kind::Bitmap || kind_ == Kind::None)
        return *this;
    QImage flat(image_.size(), QImage::Format_RGB32);
    flat.fill(background);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image_);
    painter.end();
    return fromBitmap(flat);
}

void Picture::invertLine(QPoint from, QPoint to)
{
    invertLineOn(bitmap(), from, to);
}

void invertLineOn(QImage& bitmap, QPoint from, QPoint to)
{
    const int width = bitmap.width(), height = bitmap.height();
    const auto invert = [&bitmap](int x, int y) {
        reinterpret_cast<QRgb*>(bitmap.scanLine(y))[x] ^= 0x00FFFFFFu;
    };
    if (from == to)
        return;
    // Outlines are made of rows and columns only: those are walked over the visible part.
    if (from.y() == to.y()) {
        if (from.y() < 0 || from.y() >= height)
            return;
        const Span span = clippedSpan(from.x(), to.x(), width);
        for (int x = span.first; (x - span.end) * span.step < 0; x += span.step)
            invert(x, from.y());
        return;
    }
    if (from.x() == to.x()) {
        if (from.x() < 0 || from.x() >= width)
            return;
        const Span span = clippedSpan(from.y(), to.y(), height);
        for (int y = span.first; (y - span.end) * span.step < 0; y += span.step)
            invert(from.x(), y);
        return;
    }
    // Any other line: Bresenham from `from` towards `to`, stopping before `to`.
    int x = from.x(), y = from.y();
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    int err = dx + dy;
    while (x != to.x() || y != to.y()) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            invert(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

} // namespace platform
