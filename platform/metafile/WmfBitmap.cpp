/*
 * Turns the bitmaps of metafile records into images, giving a null image for any input it refuses.
 * decodeDib rebuilds a BMP file in memory, a 14-byte file header before the DIB's own header,
 * colour table and bits, and leaves the pixels to Qt's BMP reader; it can first swap a table of
 * 16-bit palette indices for colours from the given palette. decodeBitmap16 decodes
 * device-dependent bitmaps of 1, 24 or 32 bits per pixel by hand. Both refuse any size sizeAllowed
 * rejects.
 */
#include "platform/metafile/WmfBitmap.h"

#include <QBuffer>
#include <QImageReader>

namespace platform::wmf {
namespace {

// Compression codes of the DIB header: uncompressed and bit masks; codes 1 and 2 pass on to the
// BMP reader.
constexpr uint32_t kBiRgb = 0, kBiBitfields = 3;

// Little-endian, low byte first, as the BMP header needs.
void putU16(QByteArray& out, uint16_t value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>(value >> 8));
}

void putU32(QByteArray& out, uint32_t value)
{
    putU16(out, static_cast<uint16_t>(value & 0xFFFF));
    putU16(out, static_cast<uint16_t>(value >> 16));
}

bool sizeAllowed(qint64 width, qint64 height)
{
    // The product is taken in 64 bits, so two sides of 32767 cannot overflow it.
    return width > 0 && height > 0 && width <= 32767 && height <= 32767 && width * height <= kMaxBitmapPixels;
}

} // namespace

QImage decodeDib(const Bytes& dib, bool paletteIndices, const std::vector<QColor>& palette)
{
    if (!dib.has(0, 4))
        return {};
    const uint32_t headerSize = dib.u32(0);
    qint64 width = 0, height = 0;
    unsigned bitCount = 0;
    uint32_t compression = kBiRgb, coloursUsed = 0;
    std::size_t entrySize = 4;
    // The 12-byte core header has 16-bit sizes, 3-byte colour entries and no compression field.
    if (headerSize == 12 && dib.has(0, 12)) {
        width = dib.u16(4);
        height = dib.u16(6);
        bitCount = dib.u16(10);
        entrySize = 3;
    } else if (headerSize >= 40 && headerSize <= 124 && dib.has(0, headerSize)) {
        width = dib.s32(4);
        height = dib.s32(8);
        bitCount = dib.u16(14);
        compression = dib.u32(16);
        coloursUsed = dib.u32(32);
    } else {
        return {};
    }
    if (!sizeAllowed(width, height < 0 ? -height : height))
        return {};
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return {};
    if (compression > kBiBitfields)
        return {};

    std::size_t entries = coloursUsed;
    // Up to 8 bits a missing or too large count means the full table: 4 bits with a count of 0
    // gives 16 entries.
    if (bitCount <= 8 && (coloursUsed == 0 || coloursUsed > (1u << bitCount)))
        entries = std::size_t{1} << bitCount;
    // Only the 40-byte header has its three 4-byte masks after it; larger headers hold them
    // inside.
    const std::size_t masks = (compression == kBiBitfields && headerSize == 40) ? 12 : 0;
    // Palette indices take 2 bytes each: 256 of them read as 512 bytes are written as 1024 with
    // 4-byte entries.
    const std::size_t tableBytes = entries * (paletteIndices ? 2 : entrySize);
    const std::size_t tableAt = headerSize + masks;
    if (!dib.has(tableAt, tableBytes))
        return {};

    // Give the DIB the file header of a BMP file and let the BMP reader do the pixels.
    QByteArray file;
    const std::size_t outTable = entries * entrySize;
    const std::size_t bitsAt = tableAt + tableBytes;
    const std::size_t bitsSize = dib.size() - bitsAt;
    file.reserve(static_cast<qsizetype>(14 + tableAt + outTable + bitsSize));
    file.append("BM");
    // File size: 14-byte file header, DIB header and masks, the table as written, and the bits.
    putU32(file, static_cast<uint32_t>(14 + tableAt + outTable + bitsSize));
    putU32(file, 0);
    // The pixels' offset counts the table as written, which may differ in size from the one read.
    putU32(file, static_cast<uint32_t>(14 + tableAt + outTable));
    file.append(dib.view().data(), static_cast<qsizetype>(tableAt));
    if (paletteIndices) {
        for (std::size_t i = 0; i < entries; ++i) {
            const uint16_t index = dib.u16(tableAt + 2 * i);
            // An index past the palette's end gives black.
            const QColor colour = index < palette.size() ? palette[index] : QColor(Qt::black);
            // BMP colour entries are blue, green, red, with a fourth zero byte except in the core
            // format.
            file.append(static_cast<char>(colour.blue()));
            file.append(static_cast<char>(colour.green()));
            file.append(static_cast<char>(colour.red()));
            if (entrySize == 4)
                file.append('\0');
        }
    } else {
        file.append(dib.view().data() + tableAt, static_cast<qsizetype>(tableBytes));
    }
    file.append(dib.view().data() + bitsAt, static_cast<qsizetype>(bitsSize));

    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    // The format is fixed to BMP instead of being guessed from the bytes.
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QImage decodeBitmap16(const Bytes& header, const Bytes& bits, QColor foreground, QColor background)
{
    // Width at byte 2, height at 4, bytes per row at 6, planes at 8, bits per pixel at 9.
    const qint64 width = header.s16(2), height = header.s16(4);
    const qint64 rowBytes = header.s16(6);
    const unsigned planes = header.u8(8), bitsPerPixel = header.u8(9);
    if (!sizeAllowed(width, height) || planes != 1)
        return {};
    if (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return {};
    // Each row must hold width times bits: 20 pixels at 1 bit need 3 bytes (24 bits), and the bits
    // must cover every row.
    if (rowBytes * 8 < width * bitsPerPixel || !bits.has(0, static_cast<std::size_t>(rowBytes * height)))
        return {};

    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const QRgb fore = foreground.rgb(), back = background.rgb();
    const auto* data = reinterpret_cast<const uint8_t*>(bits.view().data());
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = data + y * rowBytes;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (bitsPerPixel == 1) {
                // The leftmost pixel is the highest bit; a set bit gives the background, a clear
                // bit the foreground.
                out[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? back : fore;
            } else {
                const uint8_t* pixel = row + x * (bitsPerPixel / 8);
                // Bytes are blue, green, red; at 32 bits the fourth byte is ignored.
                out[x] = qRgb(pixel[2], pixel[1], pixel[0]);
            }
        }
    }
    return image;
}

} // namespace platform::wmf
