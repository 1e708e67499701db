#include "platform/sound/MediaPlayer.h"

#include "platform/core/Failure.h"
#include "platform/files/FileNames.h"
#include "platform/sound/MediaPlayerHeaders.h"

#include <QCoreApplication>
#include <QFile>
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// The mixer always runs as signed 16-bit stereo at CD rate; SDL converts to whatever the
// output wants. 2048 frames keep FluidSynth from running short without delaying stop much.
constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;
constexpr int kOutputFrames = 2048;

// Where Debian's soundfont packages register the General MIDI soundfont of the system.
constexpr std::array kDefaultSoundFonts = {"/usr/share/sounds/sf2/default-GM.sf2",
                                           "/usr/share/sounds/sf3/default-GM.sf3"};

enum class DeviceKind { Sequencer, WaveAudio };

// SDL2_mixer brings SDL, FluidSynth, the sound servers' clients and a dozen codecs: some fifty
// libraries that cost every start of the program, with music or not. So it is opened when the
// first piece of music reaches the audio output, and stays loaded from then on.
constexpr const char* kMixerLibraryName = "libSDL2_mixer-2.0.so.0";

// The functions of SDL and SDL2_mixer the player calls, taken from the library at run time.
// The library's own headers give their types.
struct Mixer
{
    decltype(&SDL_SetHint) setHint;
    decltype(&SDL_InitSubSystem) initSubSystem;
    decltype(&SDL_QuitSubSystem) quitSubSystem;
    decltype(&SDL_RWFromFP) rwFromFP;
    decltype(&SDL_GetError) getError;
    decltype(&Mix_OpenAudioDevice) openAudioDevice;
    decltype(&Mix_CloseAudio) closeAudio;
    decltype(&Mix_SetSoundFonts) setSoundFonts;
    decltype(&Mix_LoadMUSType_RW) loadMusicType;
    decltype(&Mix_FreeMusic) freeMusic;
    decltype(&Mix_PlayMusic) playMusic;
    decltype(&Mix_PauseMusic) pauseMusic;
    decltype(&Mix_ResumeMusic) resumeMusic;
};

template <class Function> bool bind(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

std::optional<Mixer> loadMixer()
{
    // SDL's own symbols are found through the mixer, which depends on it.
    void* library = ::dlopen(kMixerLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return std::nullopt;
    Mixer m{};
    const bool complete =
        bind(library, "SDL_SetHint", m.setHint) && bind(library, "SDL_InitSubSystem", m.initSubSystem) &&
        bind(library, "SDL_QuitSubSystem", m.quitSubSystem) && bind(library, "SDL_RWFromFP", m.rwFromFP) &&
        bind(library, "SDL_GetError", m.getError) &&
        bind(library, "Mix_OpenAudioDevice", m.openAudioDevice) &&
        bind(library, "Mix_CloseAudio", m.closeAudio) &&
        bind(library, "Mix_SetSoundFonts", m.setSoundFonts) &&
        bind(library, "Mix_LoadMUSType_RW", m.loadMusicType) && bind(library, "Mix_FreeMusic", m.freeMusic) &&
        bind(library, "Mix_PlayMusic", m.playMusic) && bind(library, "Mix_PauseMusic", m.pauseMusic) &&
        bind(library, "Mix_ResumeMusic", m.resumeMusic);
    if (!complete) {
        ::dlclose(library);
        return std::nullopt;
    }
    return m;
}

// The mixer, loaded by the first call that finds it; null while it is missing or not the one
// we know, which is a machine without audio output as far as the player is concerned.
const Mixer* mixer()
{
    static std::optional<Mixer> loaded;
    if (!loaded)
        loaded = loadMixer();
    return loaded ? &*loaded : nullptr;
}

[[noreturn]] void fail(const char* text)
{
    throw Failure(text);
}

std::optional<DeviceKind> deviceFor(const AnsiText& name)
{
    const auto slash = name.find_last_of("/\\");
    const auto dot = name.find_last_of('.');
    if (dot == AnsiText::npos || (slash != AnsiText::npos && dot < slash))
        return std::nullopt;
    const AnsiText extension = upperAsciiLetters(std::string_view(name).substr(dot));
    if (extension == ".MID")
        return DeviceKind::Sequencer;
    if (extension == ".WAV")
        return DeviceKind::WaveAudio;
    return std::nullopt;
}

// The file being opened, read by position. Closes itself unless handed on.
class MusicFile : public music::ByteSource
{
public:
    explicit MusicFile(const AnsiText& name)
    {
        const QByteArray path = QByteArray::fromStdString(systemName(nativePath(name)));
        if (path.isEmpty())
            fail(media_text::kFileNotFound);
        // Non-blocking, so that a pipe that happens to bear the name cannot hang the program.
        fd_ = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0)
            fail(errno == ENOENT || errno == ENOTDIR ? media_text::kFileNotFound : media_text::kUnknown);
        struct stat st
        {
        };
        if (::fstat(fd_, &st) != 0) {
            closeFile();
            fail(media_text::kUnknown);
        }
        if (!S_ISREG(st.st_mode)) {
            closeFile();
            fail(media_text::kInvalidFile);
        }
        size_ = static_cast<std::uint64_t>(st.st_size);
    }
    ~MusicFile() { closeFile(); }
    MusicFile(const MusicFile&) = delete;
    MusicFile& operator=(const MusicFile&) = delete;

    std::uint64_t size() const override { return size_; }

    std::optional<std::string> bytesAt(std::uint64_t offset, std::size_t count) const override
    {
        if (offset > size_ || count > size_ - offset)
            return std::nullopt;
        std::string bytes(count, '\0');
        std::size_t done = 0;
        while (done < count) {
            const ssize_t got =
                ::pread(fd_, bytes.data() + done, count - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return std::nullopt;
            done += static_cast<std::size_t>(got);
        }
        return bytes;
    }

    // The file as a stream for the decoder, from its beginning; the stream owns it from now.
    SDL_RWops* release(const Mixer& sdl)
    {
        ::lseek(fd_, 0, SEEK_SET);
        FILE* stream = ::fdopen(fd_, "rb");
        if (!stream)
            fail(media_text::kUnknown);
        fd_ = -1;
        SDL_RWops* rw = sdl.rwFromFP(stream, SDL_TRUE);
        if (!rw) {
            std::fclose(stream);
            fail(media_text::kUnknown);
        }
        return rw;
    }

private:
    void closeFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// The soundfonts FluidSynth is to load: those the user named in SDL_SOUNDFONTS, else the
// system's General MIDI soundfont. Empty when none of them exists.
std::string soundFonts()
{
    auto exists = [](const std::string& path) { return !path.empty() && ::access(path.c_str(), R_OK) == 0; };
    if (const char* named = std::getenv("SDL_SOUNDFONTS"); named && *named) {
        const std::string list = named;
        for (std::size_t from = 0; from <= list.size();) {
            const std::size_t to = std::min(list.find(';', from), list.size());
            if (exists(list.substr(from, to - from)))
                return list;
            from = to + 1;
        }
        return {};
    }
    for (const char* path : kDefaultSoundFonts)
        if (exists(path))
            return path;
    return {};
}

// SDL's audio output, opened for one device and closed with it, so that the sound card is
// held only while music is open and a changed audio set-up is taken up at the next open.
class AudioOutput
{
public:
    AudioOutput() : sdl(loadedMixer())
    {
        // The application handles its own signals; SDL must not take SIGINT and SIGTERM.
        sdl.setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        const QByteArray appName = QCoreApplication::applicationName().toUtf8();
        if (!appName.isEmpty())
            sdl.setHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, appName.constData());
        if (sdl.initSubSystem(SDL_INIT_AUDIO) != 0)
            fail(media_text::kNoAudioOutput);
        if (sdl.openAudioDevice(kOutputRate, AUDIO_S16SYS, kOutputChannels, kOutputFrames, nullptr, 0) != 0) {
            sdl.quitSubSystem(SDL_INIT_AUDIO);
            fail(media_text::kNoAudioOutput);
        }
    }
    ~AudioOutput()
    {
        sdl.closeAudio();
        sdl.quitSubSystem(SDL_INIT_AUDIO);
    }
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    const Mixer& sdl;

private:
    static const Mixer& loadedMixer()
    {
        // Without the mixer there is no way to the speakers.
        const Mixer* loaded = mixer();
        if (!loaded)
            fail(media_text::kNoAudioOutput);
        return *loaded;
    }
};

} // namespace

struct MediaPlayer::Device
{
    enum class State { AtBeginning, Playing, Stopped };

    AudioOutput output;
    Mix_Music* music = nullptr;
    State state = State::AtBeginning;

    ~Device()
    {
        if (music)
            output.sdl.freeMusic(music); // halts it first when it plays
    }
};

MediaPlayer::MediaPlayer() = default;

MediaPlayer::~MediaPlayer()
{
    close();
}

void MediaPlayer::setFileName(const AnsiText& name)
{
    fileName_ = cut(name);
}

void MediaPlayer::open()
{
    close();
    const auto kind = deviceFor(fileName_);
    if (!kind)
        fail(media_text::kNoDevice);
    MusicFile file(fileName_);
    if (!(*kind == DeviceKind::Sequencer ? music::isStandardMidiFile(file) : music::isWaveFile(file)))
        fail(media_text::kInvalidFile);

    std::string fonts;
    if (*kind == DeviceKind::Sequencer) {
        // Without a soundfont the sequencer has no instruments: there is no MIDI device.
        fonts = soundFonts();
        if (fonts.empty())
            fail(media_text::kNoDevice);
    }

    auto device = std::make_unique<Device>();
    const Mixer& sdl = device->output.sdl;
    if (*kind == DeviceKind::Sequencer)
        sdl.setSoundFonts(fonts.c_str());
    // The type is given, not guessed: the extension decides the device, as checked above.
    device->music =
        sdl.loadMusicType(file.release(sdl), *kind == DeviceKind::Sequencer ? MUS_MID : MUS_WAV, 1);
    if (!device->music)
        fail(media_text::kInvalidFile);
    device_ = std::move(device);
    playError_.clear();
}

void MediaPlayer::play()
{
    if (!device_) {
        playError_ = "no device open";
        return;
    }
    switch (device_->state) {
    case Device::State::AtBeginning:
        if (device_->output.sdl.playMusic(device_->music, 1) != 0) {
            playError_ = device_->output.sdl.getError();
            return;
        }
        break;
    case Device::State::Stopped:
        device_->output.sdl.resumeMusic();
        break;
    case Device::State::Playing:
        return; // still playing, or at its end: there is nothing left to play
    }
    device_->state = Device::State::Playing;
    playError_.clear();
}

void MediaPlayer::stop()
{
    if (!device_ || device_->state != Device::State::Playing)
        return;
    // Pausing keeps the position; the mixer holds its lock while it pauses, so no more music
    // is mixed once this returns.
    device_->output.sdl.pauseMusic();
    device_->state = Device::State::Stopped;
}

void MediaPlayer::close()
{
    device_.reset();
}

bool MediaPlayer::isOpen() const
{
    return device_ != nullptr;
}

} // namespace platform
