#include "tests/support/AudioCapture.h"

#include "tests/support/TestApp.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace testing_support {
namespace {

void put16(std::string& out, unsigned value)
{
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}
void put32(std::string& out, unsigned long value)
{
    put16(out, value & 0xFFFF);
    put16(out, (value >> 16) & 0xFFFF);
}
void putBig32(std::string& out, unsigned long value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xFF);
}

} // namespace

DiskAudio::DiskAudio()
{
    path_ = makeTempDir() + QStringLiteral("/capture.raw");
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(path_));
}

std::vector<std::int16_t> DiskAudio::samples() const
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<std::int16_t> out(static_cast<std::size_t>(bytes.size()) / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::uint8_t(bytes[qsizetype(2 * i)]) |
                                           std::uint8_t(bytes[qsizetype(2 * i + 1)]) << 8);
    return out;
}

std::size_t DiskAudio::framesWritten() const
{
    return static_cast<std::size_t>(QFileInfo(path_).size()) / 4;
}

int peak(const std::vector<std::int16_t>& samples, std::size_t fromFrame, long long toFrame)
{
    const std::size_t end =
        toFrame < 0 ? samples.size() : std::min(samples.size(), static_cast<std::size_t>(toFrame) * 2);
    int most = 0;
    for (std::size_t i = fromFrame * 2; i < end; ++i)
        most = std::max(most, std::abs(int(samples[i])));
    return most;
}

std::size_t firstLouder(const std::vector<std::int16_t>& samples, int level)
{
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (std::abs(int(samples[i])) > level)
            return i / 2;
    return samples.size() / 2;
}

std::string toneWave(const std::vector<int>& amplitudes, int segmentMs)
{
    constexpr int rate = 22050;
    const std::size_t perSegment = std::size_t(rate) * segmentMs / 1000;
    std::string data;
    std::size_t n = 0;
    for (const int amplitude : amplitudes)
        for (std::size_t i = 0; i < perSegment; ++i, ++n)
            put16(data, unsigned(std::int16_t(
                            std::lround(amplitude * std::sin(2 * M_PI * 440.0 * double(n) / rate)))));
    std::string out = "RIFF";
    put32(out, 36 + data.size());
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, rate);
    put32(out, rate * 2); // bytes per second
    put16(out, 2);        // block align
    put16(out, 16);       // bits per sample
    out += "data";
    put32(out, data.size());
    return out + data;
}

std::string chordMidi(int ms)
{
    // 96 ticks to a quarter note at the default 120 beats per minute: 192 ticks a second.
    const unsigned ticks = unsigned(ms) * 192 / 1000;
    std::string track;
    track += std::string("\x00\xC0\x00", 3); // piano
    for (const char key : {'\x3C', '\x40', '\x43'})
        track += std::string("\x00\x90", 2) + key + '\x7F';
    // Delta time as a variable-length number.
    std::string delta;
    for (unsigned rest = ticks, first = 1; first || rest; first = 0, rest >>= 7)
        delta.insert(delta.begin(), char((rest & 0x7F) | (first ? 0 : 0x80)));
    track += delta + std::string("\x80\x3C\x40", 3);
    track += std::string("\x00\x80\x40\x40\x00\x80\x43\x40", 8);
    track += std::string("\x00\xFF\x2F\x00", 4);
    std::string out = "MThd";
    putBig32(out, 6);
    out += std::string("\x00\x00\x00\x01\x00\x60", 6);
    out += "MTrk";
    putBig32(out, track.size());
    return out + track;
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace testing_support
