/*
 * Sets up SDL's disk audio driver to write what is played into numbered raw capture files in a
 * temporary folder, and reads them back as interleaved 16-bit samples. mark() records the newest
 * capture and its length, then moves the driver's file name on, so a device opened later writes a
 * fresh capture. samplesSince() picks between the newest capture and the rest of the marked one.
 * poll() rereads the samples until a predicate holds, the device has closed, or a deadline passes.
 * Free helpers measure loudness and build the wave and MIDI fixtures.
 */
#include "tests/support/AudioCapture.h"

#include "tests/support/TestApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace testing_support {
namespace {

// Little-endian, low byte first, as wave headers and samples need.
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
// Big-endian, high byte first, as MIDI headers need.
void putBig32(std::string& out, unsigned long value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xFF);
}

// One frame: a 16-bit sample for each of the two channels.
constexpr qint64 kFrameBytes = 4;
// Bounds only a failure: a device that keeps up writes what any test needs within seconds.
constexpr auto kPatience = std::chrono::seconds(30);
constexpr auto kPoll = std::chrono::milliseconds(20);

// A missing file or a failed seek gives no samples. Bytes are cut to whole frames before the count
// is taken: 10 bytes give 2 frames, which is 4 samples, and the last 2 bytes are dropped. Each
// sample is read low byte first as a signed value.
Samples samplesOf(const QString& path, std::size_t fromFrame)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(static_cast<qint64>(fromFrame) * kFrameBytes))
        return {};
    const QByteArray bytes = file.readAll();
    Samples out(static_cast<std::size_t>(bytes.size()) / kFrameBytes * 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::uint8_t(bytes[qsizetype(2 * i)]) |
                                           std::uint8_t(bytes[qsizetype(2 * i + 1)]) << 8);
    return out;
}

} // namespace

DiskAudio::DiskAudio() : dir_(makeTempDir())
{
    // The file name is only set here; devices opened later take whatever name is set then, which
    // is why mark() rewrites it.
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(capturePath(capture_)));
}

// For example, capture 2 is dir_/capture-2.raw.
QString DiskAudio::capturePath(int capture) const
{
    return dir_ + QStringLiteral("/capture-%1.raw").arg(capture);
}

// Counts down from capture_ to 1 and returns the first file that exists. Capture 0, the
// constructor's file, is never checked: it is the answer when no later capture exists.
int DiskAudio::newestCapture() const
{
    for (int capture = capture_; capture > 0; --capture)
        if (QFile::exists(capturePath(capture)))
            return capture;
    return 0;
}

DiskAudio::Mark DiskAudio::mark()
{
    // Taken before the number moves on, so a device still writing the old capture is read from
    // this frame onward.
    const Mark here{newestCapture(), framesWritten()};
    ++capture_;
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(capturePath(capture_)));
    return here;
}

Samples DiskAudio::samplesSince(const Mark& from) const
{
    const int newest = newestCapture();
    // A capture newer than the mark belongs to a device opened after it, so that capture is read
    // whole from frame 0.
    return newest > from.capture ? samplesOf(capturePath(newest), 0)
                                 : samplesOf(capturePath(from.capture), from.frame);
}

std::size_t DiskAudio::framesWritten() const
{
    // A capture not written yet has size 0, which gives 0 frames.
    return static_cast<std::size_t>(QFileInfo(capturePath(newestCapture())).size()) / kFrameBytes;
}

bool DiskAudio::deviceWrites() const
{
    // Each entry in /proc/self/fd links to the file that descriptor has open. A match means this
    // process still holds the capture.
    const QString capture = QFileInfo(capturePath(newestCapture())).canonicalFilePath();
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (QFileInfo(descriptors.filePath(fd)).symLinkTarget() == capture)
            return true;
    return false;
}

Samples DiskAudio::waitFor(const Mark& from, const std::string& what,
                           const std::function<bool(const Samples&)>& enough) const
{
    return poll(from, what, enough, false);
}

Samples DiskAudio::poll(const Mark& from, const std::string& what,
                        const std::function<bool(const Samples&)>& enough, bool orUntilClosed) const
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        // Asked first: a device closed by now has written all it will.
        const bool closed = orUntilClosed && !deviceWrites();
        Samples heard = samplesSince(from);
        if (closed || enough(heard))
            return heard;
        if (std::chrono::steady_clock::now() > deadline) {
            // Reports frames, which is samples over two, and the peak, to show how far playback
            // got.
            ADD_FAILURE() << "waited in vain for " << what << ": " << heard.size() / 2
                          << " frames written, the loudest " << peak(heard);
            return heard;
        }
        std::this_thread::sleep_for(kPoll);
    }
}

Samples DiskAudio::waitUntilHeard(int level, const Mark& from) const
{
    // Only strictly louder counts: a peak equal to level keeps waiting.
    return waitFor(from, "a sample louder than " + std::to_string(level),
                   [level](const Samples& heard) { return peak(heard) > level; });
}

Samples DiskAudio::waitForFrames(std::size_t frames, const Mark& from) const
{
    // orUntilClosed is set, so a device that closes early ends the wait with fewer frames and no
    // failure.
    return poll(
        from, std::to_string(frames) + " frames written",
        [frames](const Samples& heard) { return heard.size() / 2 >= frames; }, true);
}

int peak(const Samples& samples, std::size_t fromFrame, long long toFrame)
{
    // toFrame -1 means the end. Otherwise it is clamped to the samples, and a fromFrame past the
    // end gives 0.
    const std::size_t end =
        toFrame < 0 ? samples.size() : std::min(samples.size(), static_cast<std::size_t>(toFrame) * 2);
    int most = 0;
    for (std::size_t i = fromFrame * 2; i < end; ++i)
        most = std::max(most, std::abs(int(samples[i])));
    return most;
}

int lastPeak(const Samples& samples, int ms)
{
    const std::size_t frames = samples.size() / 2;
    // For example, 100 ms is 4410 frames. With fewer frames than that, min() makes the start 0
    // instead of wrapping.
    return peak(samples, frames - std::min(frames, framesIn(ms)));
}

std::size_t firstLouder(const Samples& samples, int level)
{
    // Either channel counts; the sample index is halved to a frame.
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (std::abs(int(samples[i])) > level)
            return i / 2;
    return samples.size() / 2;
}

std::string toneWave(const std::vector<int>& amplitudes, int segmentMs)
{
    constexpr int rate = 22050;
    // For example, 100 ms gives 2205 samples per segment. n keeps running across segments, so the
    // sine's phase carries on between amplitudes.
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
    // Seven bits to a byte, each new byte put in front so the most significant comes first, and
    // the high bit set on every byte but the last. For 200 ticks this gives 0x81 0x48. The first
    // flag writes a single 0 byte when ticks is 0.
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

} // namespace testing_support
