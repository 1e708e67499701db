/*
 * Reads the byte layout of a Windows metafile: bounded little-endian reads in Bytes, the optional
 * placeable header, the standard header and the record list. parseMetafile checks every header and
 * record size against the bytes actually present and calls invalid() on any mismatch. Reads by
 * Bytes outside their range throw ShortRecord instead, so callers can drop a single record.
 * Records hold string_views into the caller's buffer, so that buffer must outlive the returned
 * Metafile.
 */
#include "platform/metafile/WmfFormat.h"

#include "platform/core/Failure.h"

namespace platform::wmf {
namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr std::size_t kPlaceableSize = 22;
constexpr std::size_t kHeaderSize = 18;
constexpr std::size_t kRecordHeaderSize = 6;

PlaceableHeader readPlaceable(const Bytes& file)
{
    // The checksum (word 10) is not looked at: many writers get it wrong, and the readers
    // people use ignore it, so a file with a wrong one is an ordinary picture to them.
    if (file.u16(4) != 0) // handle, always zero on disk
        invalid();
    PlaceableHeader header;
    header.left = file.s16(6);
    header.top = file.s16(8);
    header.right = file.s16(10);
    header.bottom = file.s16(12);
    header.unitsPerInch = file.u16(14);
    // A zero unit count or a bounding box with no width or height gives no usable size or scale.
    if (header.unitsPerInch == 0 || header.left == header.right || header.top == header.bottom)
        invalid();
    return header;
}

} // namespace

void invalid()
{
    throw Failure("Metadatei ist ungültig");
}

uint8_t Bytes::u8(std::size_t at) const
{
    if (!has(at, 1))
        throw ShortRecord();
    return static_cast<uint8_t>(data_[at]);
}

uint16_t Bytes::u16(std::size_t at) const
{
    if (!has(at, 2))
        throw ShortRecord();
    // The low byte comes first.
    return static_cast<uint16_t>(static_cast<uint8_t>(data_[at]) | static_cast<uint8_t>(data_[at + 1]) << 8);
}

uint32_t Bytes::u32(std::size_t at) const
{
    // Low word first; each half is bounds-checked by u16.
    return static_cast<uint32_t>(u16(at)) | static_cast<uint32_t>(u16(at + 2)) << 16;
}

Bytes Bytes::sub(std::size_t at, std::size_t count) const
{
    if (!has(at, count))
        throw ShortRecord();
    return Bytes(data_.substr(at, count));
}

Bytes Bytes::from(std::size_t at) const
{
    if (at > size())
        throw ShortRecord();
    return Bytes(data_.substr(at));
}

Metafile parseMetafile(std::string_view bytes)
{
    const Bytes file(bytes);
    Metafile metafile;
    std::size_t at = 0;
    // The placeable header is read only when at least 22 bytes are present and the first double
    // word matches the key; otherwise the standard header starts at byte 0.
    if (file.has(0, kPlaceableSize) && file.u32(0) == kPlaceableKey) {
        metafile.placeable = readPlaceable(file);
        at = kPlaceableSize;
    }

    if (!file.has(at, kHeaderSize))
        invalid();
    const Bytes header = file.sub(at, kHeaderSize);
    const uint16_t type = header.u16(0);
    const uint16_t headerWords = header.u16(2);
    const uint16_t version = header.u16(4);
    // The header must declare exactly 9 words, and only versions 0x0100 and 0x0300 are accepted.
    if ((type != 1 && type != 2) || headerWords != kHeaderSize / 2 ||
        (version != 0x0100 && version != 0x0300))
        invalid();
    metafile.objectCount = header.u16(10);
    at += kHeaderSize;

    // Each record is at least three words long, so the walk always moves on and ends.
    for (;;) {
        if (!file.has(at, kRecordHeaderSize))
            invalid();
        const Bytes head = file.sub(at, kRecordHeaderSize);
        const uint32_t words = head.u32(0);
        const uint16_t function = head.u16(4);
        // The size counts 16-bit words and must fit what remains: with 100 bytes left, at most 50
        // words are allowed.
        if (words < 3 || words > (file.size() - at) / 2)
            invalid();
        // The end record is not stored, and any bytes after it are ignored.
        if (function == fn::kEof)
            break;
        const std::size_t length = static_cast<std::size_t>(words) * 2;
        // The stored parameters leave out the six-byte size and function head.
        metafile.records.push_back({function, file.sub(at + kRecordHeaderSize, length - kRecordHeaderSize)});
        at += length;
    }
    return metafile;
}

} // namespace platform::wmf
