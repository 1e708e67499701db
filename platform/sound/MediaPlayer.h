#pragma once
// The background-music player: one hidden player that opens a MIDI sequence or a wave
// recording, plays it once in the background and stops or closes it. The device is chosen by
// the file name's extension (".MID" the MIDI sequencer, ".WAV" wave audio) and the file is
// checked before anything is decoded, so that a file of the wrong kind fails at open instead
// of "playing" silence. Sound goes out through SDL2_mixer; MIDI is rendered by FluidSynth with
// the system's General MIDI soundfont.
//
// Only one piece of music sounds at a time in the whole process.

#include "platform/core/AnsiText.h"

#include <memory>
#include <string>

namespace platform {

// The failure texts of open, one for each cause.
namespace media_text {
inline constexpr const char* kFileNotFound = "Die Musikdatei wurde nicht gefunden";
inline constexpr const char* kNoDevice = "Für diese Art von Datei ist kein Wiedergabegerät vorhanden";
inline constexpr const char* kInvalidFile = "Die Datei ist für dieses Wiedergabegerät ungültig";
inline constexpr const char* kNoAudioOutput =
    "Das Wiedergabegerät ist belegt oder es ist keine Audioausgabe verfügbar";
inline constexpr const char* kUnknown = "Unbekannter Fehlercode";
} // namespace media_text

class MediaPlayer
{
public:
    MediaPlayer();
    ~MediaPlayer(); // closes an open device, so the music ends with its owner
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    // The file the next open uses; setting it has no effect of its own. Cut to 255 bytes.
    void setFileName(const AnsiText& name);
    const AnsiText& fileName() const { return fileName_; }

    // Closes any open device, then opens the device for the file name's extension with that
    // file, positioned at its beginning. Raises a Failure with one of the media_text texts;
    // after a failure no device is open.
    void open();
    // Starts playing from the current position to the end, once, and returns at once. Does
    // nothing while the music already plays or after it has reached its end. A failure is
    // only noted (playError).
    void play();
    // Silences the music before it returns; the device stays open with its file, and a later
    // play goes on from where it stopped. Does nothing when no device is open.
    void stop();
    // Closes the open device, if any.
    void close();

    bool isOpen() const;
    // Why the last play failed; empty when it did not.
    const std::string& playError() const { return playError_; }

private:
    struct Device;

    AnsiText fileName_;
    std::unique_ptr<Device> device_;
    std::string playError_;
};

} // namespace platform
