// The music player on real audio: SDL's disk driver records what would reach the speakers.

#include "platform/sound/MediaPlayer.h"
#include "platform/core/Failure.h"

#include "tests/support/AudioCapture.h"
#include "tests/support/TestApp.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <gtest/gtest.h>

using platform::MediaPlayer;
namespace text = platform::media_text;
using namespace testing_support;

namespace {

// Well above what resampling noise or a dither could produce.
constexpr int kAudible = 1000;
// What is left of a synthesizer's reverb half a second after its last note.
constexpr int kQuiet = 100;

class MediaPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override { qunsetenv("SDL_SOUNDFONTS"); }

    std::string fixture(const std::string& name, const std::string& bytes)
    {
        const QString path = dir + QLatin1Char('/') + QString::fromStdString(name);
        writeFile(path, bytes);
        return QFile::encodeName(path).toStdString();
    }

    // The text of the failure that opening `name` raises, empty when it opens.
    static std::string openFailure(MediaPlayer& player, const std::string& name)
    {
        player.setFileName(name);
        try {
            player.open();
        } catch (const platform::Failure& failure) {
            return failure.message();
        }
        return {};
    }

    DiskAudio audio;
    QString dir = makeTempDir();
};

TEST_F(MediaPlayerTest, WaveAndMidiFilesAreHeard)
{
    const std::string files[] = {
        fixture("tone.Wav", toneWave({12000}, 400)),
        fixture("chord.MID", chordMidi(400)),
        QFile::encodeName(corpusPath("wav/soundicons__piano-3.wav")).toStdString(),
        QFile::encodeName(corpusPath("wav/cpython__pluck-pcm8.wav")).toStdString(),
        QFile::encodeName(corpusPath("midi/openmsx__coconut_run2.mid")).toStdString(),
        QFile::encodeName(corpusPath("midi/jazzsoft__test-all-gm-sounds.mid")).toStdString(),
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        const auto start = audio.mark();
        MediaPlayer player;
        player.setFileName(file);
        player.open();
        player.play();
        EXPECT_TRUE(player.playError().empty()) << player.playError();
        audio.waitUntilHeard(kAudible, start);
        player.close();
    }
}

TEST_F(MediaPlayerTest, MusicPlaysOnceAndEndsByItself)
{
    struct Piece
    {
        std::string file;
        int lengthMs;
    };
    const Piece pieces[] = {
        {fixture("short.wav", toneWave({12000}, 200)), 200},
        {fixture("short.mid", chordMidi(200)), 200},
    };
    for (const auto& piece : pieces) {
        const auto start = audio.mark();
        MediaPlayer player;
        player.setFileName(piece.file);
        player.open();
        player.play();
        // Measured from the first note: the device may have run silent while the piece loaded.
        // It ran on well past the end, and after the piece (and a synthesizer's release) it
        // stayed quiet instead of starting over.
        const auto samples =
            audio.waitFor(start, "the piece and 1.2 s after its first note", [](const Samples& heard) {
                const std::size_t onset = firstLouder(heard, kAudible);
                return onset < heard.size() / 2 && heard.size() / 2 > onset + framesIn(1200);
            });
        const std::size_t onset = firstLouder(samples, kAudible);
        ASSERT_GT(samples.size() / 2, onset + framesIn(1200)) << piece.file;
        EXPECT_LT(peak(samples, onset + framesIn(piece.lengthMs + 600)), kQuiet) << piece.file;
        EXPECT_TRUE(player.isOpen()) << piece.file;
    }
}

TEST_F(MediaPlayerTest, StopSilencesAtOnceAndKeepsTheFileOpen)
{
    MediaPlayer player;
    const auto file = fixture("long.wav", toneWave({12000}, 1500));
    player.setFileName(file);
    player.open();
    player.play();
    audio.waitUntilHeard(kAudible);
    player.stop();
    const auto stopped = audio.mark();
    // What the device had already taken before stop returned may still come out; after that,
    // 300 ms of the silence a device that plays on writes.
    const auto after = audio.waitForFrames(2 * 2048 + framesIn(300), stopped);
    EXPECT_GE(after.size() / 2, 2 * 2048 + framesIn(300)) << "the device closed";
    EXPECT_EQ(peak(after, 2 * 2048), 0);
    EXPECT_TRUE(player.isOpen());
    EXPECT_EQ(player.fileName(), file);

    // Play goes on from where it stopped; stopping twice, or with nothing open, is harmless.
    const auto resumed = audio.mark();
    player.play();
    audio.waitUntilHeard(kAudible, resumed);
    player.stop();
    player.stop();
    player.close();
    player.stop();
    EXPECT_FALSE(player.isOpen());
}

TEST_F(MediaPlayerTest, OpeningAgainReplacesWhatPlays)
{
    MediaPlayer player;
    player.setFileName(fixture("loud.wav", toneWave({20000}, 1500)));
    player.open();
    player.play();
    audio.waitUntilHeard(15000);
    const auto replaced = audio.mark();
    player.setFileName(fixture("soft.wav", toneWave({2000}, 1500)));
    player.open();
    player.play();
    // 300 ms from the first sound after the new open; the loud piece would still play then.
    const auto samples = audio.waitFor(replaced, "300 ms of the soft piece", [](const Samples& heard) {
        return heard.size() / 2 > firstLouder(heard, 1000) + framesIn(300);
    });
    const int heard = peak(samples, firstLouder(samples, 1000) + framesIn(200));
    EXPECT_GT(heard, 1000);
    EXPECT_LT(heard, 2500); // the loud piece is gone, not mixed in

    // The same piece again starts from its beginning: a loud start, then a soft rest.
    const auto first = audio.mark();
    player.setFileName(fixture("start.wav", toneWave({20000, 2000, 2000, 2000}, 300)));
    player.open();
    player.play();
    const auto intoTheRest =
        audio.waitFor(first, "the loud start and 200 ms of the rest", [](const Samples& heard) {
            return heard.size() / 2 > firstLouder(heard, 15000) + framesIn(500);
        });
    EXPECT_LT(lastPeak(intoTheRest, 100), 2500);
    const auto again = audio.mark();
    player.open();
    player.play();
    audio.waitUntilHeard(15000, again);
}

TEST_F(MediaPlayerTest, OpenFailsWithOneTextForEachCause)
{
    const std::string tone = toneWave({12000}, 200);
    const std::string chord = chordMidi(200);
    std::string oneHertz = tone;
    oneHertz.replace(24, 4, std::string("\x01\0\0\0", 4)); // the sample rate
    struct Case
    {
        std::string file;
        const char* text;
    };
    const Case cases[] = {
        {dir.toStdString() + "/missing.wav", text::kFileNotFound},
        {dir.toStdString() + "/nofolder/missing.mid", text::kFileNotFound},
        {dir.toStdString() + "/missing.mp3",
         text::kNoDevice}, // the device is chosen before the file is looked at
        {fixture("tone.mp3", tone), text::kNoDevice},
        {fixture("noextension", tone), text::kNoDevice},
        {fixture("wav.folder/tone", tone), text::kNoDevice},
        {fixture("notes.mid", "not a midi file\r\n"), text::kInvalidFile},
        {fixture("chord.wav", chord), text::kInvalidFile}, // the extension decides, not the content
        {fixture("tone.mid", tone), text::kInvalidFile},
        {fixture("half.wav", tone.substr(0, tone.size() / 2)), text::kInvalidFile},
        {fixture("header.wav", tone.substr(0, 20)), text::kInvalidFile},
        {fixture("empty.wav", ""), text::kInvalidFile},
        {fixture("halftrack.mid", chord.substr(0, chord.size() - 3)), text::kInvalidFile},
        {fixture("1hz.wav", oneHertz), text::kInvalidFile}, // no sound card plays it
    };
    QDir(dir).mkdir(QStringLiteral("folder.wav"));
    MediaPlayer player;
    const auto playing = fixture("playing.wav", toneWave({12000}, 3000));
    for (const auto& c : cases) {
        // Whatever played before is closed by the failed open.
        ASSERT_EQ(openFailure(player, playing), "");
        player.play();
        EXPECT_EQ(openFailure(player, c.file), c.text) << c.file;
        EXPECT_FALSE(player.isOpen()) << c.file;
        player.play(); // with nothing open: noted, not raised
        EXPECT_FALSE(player.playError().empty());
    }
    EXPECT_EQ(openFailure(player, dir.toStdString() + "/folder.wav"), text::kInvalidFile);
    EXPECT_EQ(openFailure(player, ""), text::kNoDevice);
}

TEST_F(MediaPlayerTest, MidiNeedsASoundfont)
{
    MediaPlayer player;
    qputenv("SDL_SOUNDFONTS", "/nonexistent/none.sf2");
    EXPECT_EQ(openFailure(player, fixture("chord.mid", chordMidi(200))), text::kNoDevice);
    EXPECT_EQ(openFailure(player, fixture("tone.wav", toneWave({12000}, 200))), "");

    // A soundfont named there is taken even though it is not the system's default.
    qputenv("SDL_SOUNDFONTS", "/nonexistent/none.sf2;/usr/share/sounds/sf2/default-GM.sf2");
    EXPECT_EQ(openFailure(player, fixture("chord.mid", chordMidi(200))), "");
}

TEST_F(MediaPlayerTest, WithoutAudioOutputOpenFailsAndLaterOpensWork)
{
    MediaPlayer player;
    const auto tone = fixture("tone.wav", toneWave({12000}, 200));
    const auto chord = fixture("chord.mid", chordMidi(200));
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    EXPECT_EQ(openFailure(player, tone), text::kNoAudioOutput);
    EXPECT_EQ(openFailure(player, chord), text::kNoAudioOutput);
    EXPECT_FALSE(player.isOpen());
    player.play();
    player.stop();

    qputenv("SDL_AUDIODRIVER", "disk");
    EXPECT_EQ(openFailure(player, tone), "");
    player.play();
    audio.waitUntilHeard(kAudible);
    player.close();
}

// The audio stack is loaded when the first music is opened. Where it is missing, every check
// of the file comes first, as before, and what fails then is the audio output. Run by the
// test below in a program of its own, which finds a broken SDL2_mixer before the real one.
TEST_F(MediaPlayerTest, DISABLED_WithoutTheMixerLibrary)
{
    const struct
    {
        std::string file;
        const char* text;
    } cases[] = {
        {dir.toStdString() + "/missing.mid", text::kFileNotFound},
        {fixture("tone.mp3", toneWave({12000}, 200)), text::kNoDevice},
        {fixture("notes.mid", "not a midi file\r\n"), text::kInvalidFile},
        {fixture("tone.wav", toneWave({12000}, 200)), text::kNoAudioOutput},
        {fixture("chord.mid", chordMidi(200)), text::kNoAudioOutput},
    };
    MediaPlayer player;
    for (const auto& c : cases) {
        EXPECT_EQ(openFailure(player, c.file), c.text) << c.file;
        EXPECT_FALSE(player.isOpen());
    }
    qputenv("SDL_SOUNDFONTS", "/nonexistent/none.sf2");
    EXPECT_EQ(openFailure(player, fixture("chord.mid", chordMidi(200))), text::kNoDevice);
    player.play();
    player.stop();
    EXPECT_FALSE(player.playError().empty());
}

TEST_F(MediaPlayerTest, WithoutTheMixerLibraryOpenFailsAsWithoutAudioOutput)
{
    writeFile(dir + QStringLiteral("/lib/libSDL2_mixer-2.0.so.0"), "not a shared library");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString path = env.value(QStringLiteral("LD_LIBRARY_PATH"));
    env.insert(QStringLiteral("LD_LIBRARY_PATH"),
               dir + QStringLiteral("/lib") + (path.isEmpty() ? QString() : QLatin1Char(':') + path));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("/proc/self/exe"),
                {QStringLiteral("--gtest_filter=MediaPlayerTest.DISABLED_WithoutTheMixerLibrary"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

// Every music file of the corpus: the valid ones open, the damaged ones fail as invalid files,
// the questionable ones may do either, and none brings the program down.
TEST_F(MediaPlayerTest, CorpusFilesOpenOrFailCleanly)
{
    QFile manifest(corpusPath(QStringLiteral("MANIFEST.tsv")));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&manifest);
    int tried = 0;
    MediaPlayer player;
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char('\t'));
        if (fields.size() < 3 || (fields[1] != QLatin1String("midi") && fields[1] != QLatin1String("wav")))
            continue;
        const std::string file = QFile::encodeName(corpusPath(fields[0])).toStdString();
        const std::string failure = openFailure(player, file);
        if (fields[2] == QLatin1String("valid")) {
            EXPECT_EQ(failure, "") << file;
        } else if (fields[2] == QLatin1String("damaged")) {
            EXPECT_EQ(failure, text::kInvalidFile) << file;
        }
        if (failure.empty())
            player.play();
        ++tried;
    }
    player.close();
    EXPECT_GT(tried, 40);
}

} // namespace
