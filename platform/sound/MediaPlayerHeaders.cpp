/*
 * Checks that a file really is a Standard MIDI File or a playable RIFF wave before anything
 * decodes it. It reads only headers, chunk headers and the format description through a
 * ByteSource, which yields nothing for a range that reaches past the end. The MIDI check walks the
 * chunks after the header until it has counted as many "MTrk" chunks as the header declares. The
 * wave check walks to the "data" chunk and wants one acceptable "fmt " chunk before it. Both give
 * up after a bounded number of other chunks.
 */
#include "platform/sound/MediaPlayerHeaders.h"

#include <algorithm>

namespace platform::music {
namespace {

std::uint32_t bigEndian32(const std::string& b, std::size_t at)
{
    return std::uint32_t(std::uint8_t(b[at])) << 24 | std::uint32_t(std::uint8_t(b[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 8 | std::uint32_t(std::uint8_t(b[at + 3]));
}
std::uint16_t bigEndian16(const std::string& b, std::size_t at)
{
    return std::uint16_t(std::uint8_t(b[at]) << 8 | std::uint8_t(b[at + 1]));
}
std::uint32_t littleEndian32(const std::string& b, std::size_t at)
{
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}
std::uint16_t littleEndian16(const std::string& b, std::size_t at)
{
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The plain format description, and the extensible one with its sub-format identifier: all
// that is read of a format chunk, whatever length it claims.
constexpr std::size_t kPlainFormatBytes = 16;
constexpr std::size_t kExtensibleFormatBytes = 40;
// Real files carry a handful of chunks besides the ones looked for (names, cue points, a
// broadcast description). A file of nothing but empty chunks would otherwise be walked eight
// bytes at a time to its end, however many gigabytes that is.
constexpr int kMostOtherChunks = 1024;

// `fmt` holds at least the 16 plain bytes, as isWaveFile checks; the extensible tag needs all 40.
// For example, 2 channels, PCM and 16 bits pass if the rate lies in the allowed range.
bool isPlayableFormat(const std::string& fmt)
{
    std::uint16_t tag = littleEndian16(fmt, 0);
    const std::uint16_t channels = littleEndian16(fmt, 2);
    const std::uint32_t rate = littleEndian32(fmt, 4);
    const std::uint16_t bits = littleEndian16(fmt, 14);
    if (tag == kFormatExtensible) {
        // The real format is the first two bytes of the sub-format identifier.
        if (fmt.size() < kExtensibleFormatBytes)
            return false;
        tag = littleEndian16(fmt, 24);
    }
    if (channels < 1 || channels > 8 || rate < kMinSampleRate || rate > kMaxSampleRate)
        return false;
    if (tag == kFormatPcm)
        return bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (tag == kFormatFloat)
        return bits == 32 || bits == 64;
    return false;
}

} // namespace

std::optional<std::string> MemoryBytes::bytesAt(std::uint64_t offset, std::size_t count) const
{
    // Written as `count > size - offset` so that `offset + count` cannot overflow.
    if (offset > bytes_.size() || count > bytes_.size() - offset)
        return std::nullopt;
    return std::string(bytes_.substr(offset, count));
}

bool isStandardMidiFile(const ByteSource& file)
{
    // Fourteen bytes: "MThd", the header length, then format, track count and division, each
    // 16-bit big-endian.
    const auto header = file.bytesAt(0, 14);
    if (!header || header->compare(0, 4, "MThd") != 0)
        return false;
    const std::uint32_t headerLength = bigEndian32(*header, 4);
    const std::uint16_t format = bigEndian16(*header, 8);
    const std::uint16_t tracks = bigEndian16(*header, 10);
    const std::uint16_t division = bigEndian16(*header, 12);
    if (headerLength < 6 || format > 2 || tracks == 0 || division == 0)
        return false;

    // The header length counts only what follows its own 8-byte tag and length, so a longer header
    // is skipped whole; a length of 6 puts the first chunk at 14.
    std::uint64_t at = 8 + std::uint64_t(headerLength);
    for (int found = 0, others = 0; found < tracks;) {
        const auto chunk = file.bytesAt(at, 8);
        if (!chunk)
            return false;
        // The 32-bit length is added in 64 bits, so a huge length cannot wrap round; a chunk
        // running past the file's end refuses the file.
        const std::uint64_t end = at + 8 + bigEndian32(*chunk, 4);
        if (end > file.size())
            return false;
        if (chunk->compare(0, 4, "MTrk") == 0)
            ++found;
        else if (++others > kMostOtherChunks)
            return false;
        at = end;
    }
    return true;
}

bool isWaveFile(const ByteSource& file)
{
    const auto riff = file.bytesAt(0, 12);
    if (!riff || riff->compare(0, 4, "RIFF") != 0 || riff->compare(8, 4, "WAVE") != 0)
        return false;
    bool formatSeen = false;
    // `chunks` counts every chunk passed, the format chunk included.
    for (std::uint64_t at = 12, chunks = 0;; ++chunks) {
        if (chunks > kMostOtherChunks)
            return false;
        const auto chunk = file.bytesAt(at, 8);
        if (!chunk)
            return false;
        const std::uint32_t length = littleEndian32(*chunk, 4);
        const std::uint64_t end = at + 8 + std::uint64_t(length);
        // The data chunk ends the walk, and nothing after it is read. It is accepted only when the
        // format came first and its declared length fits in the file.
        if (chunk->compare(0, 4, "data") == 0)
            return formatSeen && end <= file.size();
        if (chunk->compare(0, 4, "fmt ") == 0) {
            if (formatSeen || length < kPlainFormatBytes || end > file.size())
                return false;
            const auto fmt = file.bytesAt(at + 8, std::min<std::size_t>(length, kExtensibleFormatBytes));
            if (!fmt || !isPlayableFormat(*fmt))
                return false;
            formatSeen = true;
        }
        // RIFF chunks are padded to an even length. A 5-byte chunk at 12 puts the next one at 12 +
        // 8 + 5 + 1 = 26.
        at = end + (length & 1);
    }
}

} // namespace platform::music
