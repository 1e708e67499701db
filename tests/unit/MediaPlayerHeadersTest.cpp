// The checks a music file passes before it is decoded: what they take, and how little of a
// file they read to decide.

#include "platform/sound/MediaPlayerHeaders.h"

#include "tests/support/AudioCapture.h"

#include <gtest/gtest.h>

using namespace platform::music;

namespace {

void putLittle32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A file of `size` bytes that begins with `head` and is zeros after it, as a file with a hole
// in it reads; counts the bytes the checks ask for.
class SparseFile : public ByteSource
{
public:
    SparseFile(std::string head, std::uint64_t size) : head_(std::move(head)), size_(size) {}
    std::uint64_t size() const override { return size_; }
    std::optional<std::string> bytesAt(std::uint64_t offset, std::size_t count) const override
    {
        if (offset > size_ || count > size_ - offset)
            return std::nullopt;
        bytesRead += count;
        std::string bytes(count, '\0');
        for (std::size_t i = 0; i < count && offset + i < head_.size(); ++i)
            bytes[i] = head_[offset + i];
        return bytes;
    }
    mutable std::uint64_t bytesRead = 0;

private:
    std::string head_;
    std::uint64_t size_;
};

constexpr std::size_t kRateAt = 24; // in the format chunk of a plain wave file

std::string waveAtRate(std::uint32_t rate)
{
    std::string wave = testing_support::toneWave({12000}, 20);
    putLittle32(wave, kRateAt, rate);
    return wave;
}

} // namespace

TEST(WaveHeader, SampleRatesNoSoundCardPlaysAreRefused)
{
    const struct
    {
        std::uint32_t rate;
        bool taken;
    } cases[] = {{0, false},    {1, false},     {999, false},    {1000, true},       {8000, true},
                 {22050, true}, {384000, true}, {384001, false}, {0xFFFFFFFF, false}};
    for (const auto& c : cases) {
        const std::string wave = waveAtRate(c.rate);
        EXPECT_EQ(isWaveFile(MemoryBytes(wave)), c.taken) << c.rate << " Hz";
    }
}

// A chunk that claims four gigabytes, or a file of nothing but empty chunks, costs a few
// hundred bytes of reading, not the file.
TEST(MusicHeaders, OnlyTheBytesAHeaderNeedsAreRead)
{
    constexpr std::uint64_t kFourGigabytes = 0x100000000ull + 64;
    const std::string wave = waveAtRate(22050).substr(0, 36); // up to the data chunk
    std::string hugeFormat = wave;
    putLittle32(hugeFormat, 16, 0xFFFFFF00u);                              // the format chunk's length
    const std::string midi = testing_support::chordMidi(20).substr(0, 14); // the header alone
    const struct
    {
        const char* what;
        bool (*check)(const ByteSource&);
        std::string head;
    } cases[] = {
        {"wave: huge format chunk", isWaveFile, hugeFormat},
        {"wave: empty chunks to the end", isWaveFile, wave},
        {"midi: empty chunks to the end", isStandardMidiFile, midi},
    };
    for (const auto& c : cases) {
        const SparseFile file(c.head, kFourGigabytes);
        EXPECT_FALSE(c.check(file)) << c.what;
        EXPECT_LT(file.bytesRead, 64u * 1024) << c.what;
    }
}
