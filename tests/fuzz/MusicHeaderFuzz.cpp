// Arbitrary bytes as a music file, checked as a MIDI file and as a wave file: an answer, never
// a crash, a read outside the file or more reading than the headers need. Each input is checked
// twice: as it is, and followed by a hole of four gigabytes, as a file whose chunks claim that
// much and whose rest reads as zeros.

#include "platform/sound/MediaPlayerHeaders.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using platform::music::ByteSource;

class FuzzFile : public ByteSource
{
public:
    FuzzFile(std::string_view bytes, std::uint64_t size) : bytes_(bytes), size_(size) {}
    std::uint64_t size() const override { return size_; }
    std::optional<std::string> bytesAt(std::uint64_t offset, std::size_t count) const override
    {
        if (offset > size_ || count > size_ - offset)
            return std::nullopt;
        read += count;
        std::string out(count, '\0');
        if (offset < bytes_.size())
            std::memcpy(out.data(), bytes_.data() + offset,
                        std::min<std::size_t>(count, bytes_.size() - offset));
        return out;
    }
    mutable std::uint64_t read = 0;

private:
    std::string_view bytes_;
    std::uint64_t size_;
};

std::uint32_t little32(std::string_view b, std::size_t at)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v |= std::uint32_t(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return v;
}

void check(std::string_view bytes, std::uint64_t size)
{
    const FuzzFile file(bytes, size);
    platform::music::isStandardMidiFile(file);
    // A few bytes for each chunk header, the few dozen of a format description: a check that
    // reads more than this has read a chunk's body.
    if (file.read > 8 * (65536 + 1100) + 64)
        std::abort();
    const std::uint64_t midiRead = file.read;

    const bool wave = platform::music::isWaveFile(file);
    if (file.read - midiRead > 8 * 1100 + 64)
        std::abort();
    // A wave file taken is one a sound card plays: here the format chunk is the first chunk.
    if (wave && bytes.size() >= 28 && bytes.substr(12, 4) == "fmt ") {
        const std::uint32_t rate = little32(bytes, 24);
        if (rate < platform::music::kMinSampleRate || rate > platform::music::kMaxSampleRate)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check(bytes, bytes.size());
    check(bytes, bytes.size() + (std::uint64_t{1} << 32));
    return 0;
}
