#pragma once
// Real audio for tests: SDL's disk driver writes what the mixer plays into a file, in real
// time, as signed 16-bit stereo at 44100 Hz; the test reads the samples back. Also small
// music fixtures written at run time.

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

constexpr int kCaptureRate = 44100;

// Points SDL's audio at a fresh capture file; every later audio device open starts it anew.
class DiskAudio
{
public:
    DiskAudio();
    // The samples written so far, both channels interleaved.
    std::vector<std::int16_t> samples() const;
    // How many sample frames the device has written so far.
    std::size_t framesWritten() const;
    const QString& path() const { return path_; }

private:
    QString path_;
};

// The largest absolute sample value in [from, to) sample frames of `samples` (to = -1: the end).
int peak(const std::vector<std::int16_t>& samples, std::size_t fromFrame = 0, long long toFrame = -1);

// The first frame louder than `level`; the number of frames when there is none.
std::size_t firstLouder(const std::vector<std::int16_t>& samples, int level);

// Frames in `ms` milliseconds of capture.
constexpr std::size_t framesIn(int ms)
{
    return static_cast<std::size_t>(ms) * kCaptureRate / 1000;
}

// A 16-bit mono PCM wave file of 440 Hz at 22050 Hz: one segment per entry of `amplitudes`,
// each `segmentMs` long.
std::string toneWave(const std::vector<int>& amplitudes, int segmentMs);
// A Standard MIDI File (format 0) that plays a loud C major chord for `ms` milliseconds.
std::string chordMidi(int ms);

void sleepMs(int ms);

} // namespace testing_support
