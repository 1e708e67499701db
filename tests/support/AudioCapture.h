#pragma once
// Real audio for tests: SDL's disk driver writes what the mixer plays into a file, at the
// pace of the clock, as signed 16-bit stereo at 44100 Hz; the test reads the samples back.
// Also small music fixtures written at run time.

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

constexpr int kCaptureRate = 44100;

using Samples = std::vector<std::int16_t>;

// Points SDL's audio at a capture file of its own. Tests wait for what they need to hear (or
// for enough silence) in the samples written, never for a time: the device writes at the pace
// of the clock only while the machine keeps up.
class DiskAudio
{
public:
    // A point in what was heard. A device opened after it writes a capture of its own, so that
    // what follows a mark is found whether the old device plays on or a new one took over.
    struct Mark
    {
        int capture;
        std::size_t frame;
    };
    // The start of the first capture.
    static constexpr Mark kStart{0, 0};

    DiskAudio();
    // Marks what was written so far; devices opened from now on write a new capture.
    Mark mark();

    // Waits until `enough` holds for the samples written since `from` (both channels
    // interleaved) and gives them back. After a deadline that only bounds a failure, the test
    // fails with `what` it waited for.
    Samples waitFor(const Mark& from, const std::string& what,
                    const std::function<bool(const Samples&)>& enough) const;
    // Waits until a sample since `from` is louder than `level`.
    Samples waitUntilHeard(int level, const Mark& from = kStart) const;
    // Waits until `frames` sample frames were written since `from`, or until no device writes
    // any more, which leaves the samples as they stay.
    Samples waitForFrames(std::size_t frames, const Mark& from = kStart) const;

private:
    QString capturePath(int capture) const;
    int newestCapture() const;
    // The samples written after `from`: by the newest device when one opened since, else the
    // rest of the capture the mark was set in.
    Samples samplesSince(const Mark& from) const;
    // How many sample frames the newest capture holds.
    std::size_t framesWritten() const;
    // A device of this program still writes the newest capture.
    bool deviceWrites() const;
    Samples poll(const Mark& from, const std::string& what, const std::function<bool(const Samples&)>& enough,
                 bool orUntilClosed) const;

    QString dir_;
    int capture_ = 0;
};

// The largest absolute sample value in [from, to) sample frames of `samples` (to = -1: the end).
int peak(const Samples& samples, std::size_t fromFrame = 0, long long toFrame = -1);

// The first frame louder than `level`; the number of frames when there is none.
std::size_t firstLouder(const Samples& samples, int level);

// Frames in `ms` milliseconds of capture.
constexpr std::size_t framesIn(int ms)
{
    return static_cast<std::size_t>(ms) * kCaptureRate / 1000;
}

// The largest absolute sample value of the last `ms` milliseconds of `samples`.
int lastPeak(const Samples& samples, int ms);

// A 16-bit mono PCM wave file of 440 Hz at 22050 Hz: one segment per entry of `amplitudes`,
// each `segmentMs` long.
std::string toneWave(const std::vector<int>& amplitudes, int segmentMs);
// A Standard MIDI File (format 0) that plays a loud C major chord for `ms` milliseconds.
std::string chordMidi(int ms);

} // namespace testing_support
