#pragma once
// The checks a music file passes before it is handed to the decoder: a Standard MIDI File with
// all its tracks, or a RIFF WAVE file with uncompressed samples at a rate a sound card plays.
// They read only the few bytes each header needs, however large the file or its chunks claim
// to be.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::music {

// The sample rates taken: below and above these no sound card plays, and resampling to the
// output's rate would cost memory out of all proportion to the file.
inline constexpr std::uint32_t kMinSampleRate = 1000;
inline constexpr std::uint32_t kMaxSampleRate = 384000;

// A file as the checks read it, by position.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // `count` bytes at `offset`, or nothing when the file ends before them.
    virtual std::optional<std::string> bytesAt(std::uint64_t offset, std::size_t count) const = 0;
};

// Bytes already in memory.
class MemoryBytes : public ByteSource
{
public:
    explicit MemoryBytes(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::optional<std::string> bytesAt(std::uint64_t offset, std::size_t count) const override;

private:
    std::string_view bytes_;
};

// The header chunk, then as many track chunks as it announces, each complete. Other chunks
// between them are skipped; bytes after the last track are ignored.
bool isStandardMidiFile(const ByteSource& file);

// A format chunk that describes uncompressed samples, followed by a data chunk that is all
// there. A recording cut short is refused rather than played in part.
bool isWaveFile(const ByteSource& file);

} // namespace platform::music
