#pragma once
// The structure of a Windows metafile: the optional placeable header, the standard header and
// the records up to META_EOF. Every read is checked against the bytes of the file; anything that
// does not fit fails the whole metafile with "Metadatei ist ungültig".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::wmf {

// Fails the whole metafile with "Metadatei ist ungültig".
[[noreturn]] void invalid();

// Raised by a read outside its byte range. Inside a record this means the record's own
// counts do not fit its size: the record is left out, the file around it is still sound.
struct ShortRecord
{
};

// Little-endian reads inside a byte range; a read outside it raises ShortRecord.
class Bytes
{
public:
    Bytes() = default;
    explicit Bytes(std::string_view data) : data_(data) {}

    std::size_t size() const { return data_.size(); }
    std::string_view view() const { return data_; }
    bool has(std::size_t at, std::size_t count) const { return at <= size() && count <= size() - at; }

    uint8_t u8(std::size_t at) const;
    uint16_t u16(std::size_t at) const;
    int16_t s16(std::size_t at) const { return static_cast<int16_t>(u16(at)); }
    uint32_t u32(std::size_t at) const;
    int32_t s32(std::size_t at) const { return static_cast<int32_t>(u32(at)); }
    // `count` bytes from `at`.
    Bytes sub(std::size_t at, std::size_t count) const;
    // Everything from `at` to the end.
    Bytes from(std::size_t at) const;

private:
    std::string_view data_;
};

namespace fn {
constexpr uint16_t kEof = 0x0000;
constexpr uint16_t kSaveDc = 0x001E;
constexpr uint16_t kCreatePalette = 0x00F7;
constexpr uint16_t kSetBkMode = 0x0102;
constexpr uint16_t kSetMapMode = 0x0103;
constexpr uint16_t kSetRop2 = 0x0104;
constexpr uint16_t kSetPolyFillMode = 0x0106;
constexpr uint16_t kSetStretchBltMode = 0x0107;
constexpr uint16_t kRestoreDc = 0x0127;
constexpr uint16_t kSelectClipRegion = 0x012C;
constexpr uint16_t kSelectObject = 0x012D;
constexpr uint16_t kSetTextAlign = 0x012E;
constexpr uint16_t kDibCreatePatternBrush = 0x0142;
constexpr uint16_t kDeleteObject = 0x01F0;
constexpr uint16_t kCreatePatternBrush = 0x01F9;
constexpr uint16_t kSetBkColor = 0x0201;
constexpr uint16_t kSetTextColor = 0x0209;
constexpr uint16_t kSetWindowOrg = 0x020B;
constexpr uint16_t kSetWindowExt = 0x020C;
constexpr uint16_t kSetViewportOrg = 0x020D;
constexpr uint16_t kSetViewportExt = 0x020E;
constexpr uint16_t kOffsetWindowOrg = 0x020F;
constexpr uint16_t kLineTo = 0x0213;
constexpr uint16_t kMoveTo = 0x0214;
constexpr uint16_t kOffsetClipRegion = 0x0220;
constexpr uint16_t kFillRegion = 0x0228;
constexpr uint16_t kSelectPalette = 0x0234;
constexpr uint16_t kCreatePenIndirect = 0x02FA;
constexpr uint16_t kCreateFontIndirect = 0x02FB;
constexpr uint16_t kCreateBrushIndirect = 0x02FC;
constexpr uint16_t kPolygon = 0x0324;
constexpr uint16_t kPolyline = 0x0325;
constexpr uint16_t kScaleWindowExt = 0x0410;
constexpr uint16_t kExcludeClipRect = 0x0415;
constexpr uint16_t kIntersectClipRect = 0x0416;
constexpr uint16_t kEllipse = 0x0418;
constexpr uint16_t kRectangle = 0x041B;
constexpr uint16_t kSetPixel = 0x041F;
constexpr uint16_t kTextOut = 0x0521;
constexpr uint16_t kPolyPolygon = 0x0538;
constexpr uint16_t kRoundRect = 0x061C;
constexpr uint16_t kPatBlt = 0x061D;
constexpr uint16_t kEscape = 0x0626;
constexpr uint16_t kCreateRegion = 0x06FF;
constexpr uint16_t kArc = 0x0817;
constexpr uint16_t kPie = 0x081A;
constexpr uint16_t kChord = 0x0830;
constexpr uint16_t kBitBlt = 0x0922;
constexpr uint16_t kDibBitBlt = 0x0940;
constexpr uint16_t kExtTextOut = 0x0A32;
constexpr uint16_t kStretchBlt = 0x0B23;
constexpr uint16_t kDibStretchBlt = 0x0B41;
constexpr uint16_t kStretchDib = 0x0F43;
} // namespace fn

struct PlaceableHeader
{
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    uint16_t unitsPerInch = 0;
};

struct Record
{
    uint16_t function = 0;
    // The record's parameters: everything after its size and function words.
    Bytes params;
    // Parameter word `i`, as the signed 16-bit number most parameters are.
    int16_t word(std::size_t i) const { return params.s16(2 * i); }
    // True when the record is exactly `words` words long (size and function included).
    bool hasWords(std::size_t words) const { return params.size() + 6 == 2 * words; }
};

struct Metafile
{
    std::optional<PlaceableHeader> placeable;
    uint16_t objectCount = 0;
    // The records before META_EOF.
    std::vector<Record> records;
};

// Checks the headers and walks the records to META_EOF. The header's size field is not
// trusted (writers often count the placeable header in it, or leave bytes after META_EOF);
// every record is checked against the bytes actually there instead.
Metafile parseMetafile(std::string_view bytes);

} // namespace platform::wmf
