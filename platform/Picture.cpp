/*
 * Holds one decoded image and its kind. loadFromFile picks the kind from the name's extension and
 * reads the bytes; decode turns them into a QImage, with bitmaps in RGB32, icons with alpha and
 * metafiles rendered. Only bitmaps can be changed, through bitmap() and invertLine, and asBitmap
 * flattens other kinds onto white.
 */
#include "Picture.h"

#include "Failure.h"
#include "Files.h"
#include "Metafile.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <cstdlib>

namespace platform {
namespace {

constexpr const char* kOnlyBitmaps = "Kann ein Bild nur ändern wenn es ein Bitmap enthält";

std::string unknownExtension(const AnsiText& ext)
{
    return "Unbekannte Bilddateierweiterung (." + toUnicode(ext).toStdString() + ")";
}

// The format is forced and detection is off, so a .BMP file holding another format is refused
// rather than read. fromRawData wraps bytes without copying, and bytes outlives the reader here.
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

} // namespace

Picture Picture::fromBitmap(QImage image)
{
    Picture picture;
    picture.kind_ = image.isNull() ? Kind::None : Kind::Bitmap;
    // A null image gives an empty picture of kind None.
    picture.image_ = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
    return picture;
}

AnsiText Picture::extensionOf(const AnsiText& ansiName)
{
    const std::size_t dot = ansiName.rfind('.');
    // "bild.jpeg" has four characters after the dot and gives an empty extension, later refused as
    // unknown; "a.bmp" gives "BMP".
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

    std::string bytes;
    try {
        bytes = readWholeFile(nativePath(ansiName));
    } catch (const Failure&) {
        throw Failure("Kann Datei " + toUnicode(ansiName).toStdString() + " nicht öffnen");
    }

    return decode(bytes, kind);
}

Picture Picture::decode(const std::string& bytes, Kind kind)
{
    Picture picture;
    picture.kind_ = kind;
    switch (kind) {
    case Kind::Bitmap:
        picture.image_ = decodeForced(bytes, "bmp");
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
        // renderMetafile raises on bad data itself, so no null check follows.
        picture.image_ = renderMetafile(bytes);
        break;
    case Kind::None:
        break;
    }
    return picture;
}

QImage& Picture::bitmap()
{
    if (kind_ != Kind::Bitmap)
        throw InvalidOperation(kOnlyBitmaps);
    return image_;
}

Picture Picture::asBitmap() const
{
    // An empty picture stays empty rather than becoming a blank bitmap.
    if (kind_ == Kind::Bitmap || kind_ == Kind::None)
        return *this;
    QImage flat(image_.size(), QImage::Format_RGB32);
    // Transparent parts of an icon or metafile come out white.
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image_);
    painter.end();
    return fromBitmap(flat);
}

void Picture::invertLine(QPoint from, QPoint to)
{
    QImage& target = bitmap();
    // Bresenham from `from` towards `to`, stopping before `to`.
    int x = from.x(), y = from.y();
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    int err = dx + dy;
    const int width = target.width(), height = target.height();
    // The loop stops before `to`, so equal endpoints invert nothing; points outside the image are
    // skipped but still stepped through.
    while (x != to.x() || y != to.y()) {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            auto* line = reinterpret_cast<QRgb*>(target.scanLine(y));
            // The XOR flips the colour bits and leaves alpha alone; drawing the same line twice
            // restores the picture.
            line[x] ^= 0x00FFFFFFu;
        }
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
