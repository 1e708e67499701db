// Music as loading a theme starts it, heard through SDL's disk driver.

#include "desktop/Forms.h"
#include "desktop/ThemeFile.h"
#include "platform/app/Application.h"
#include "platform/sound/MediaPlayer.h"

#include "tests/support/AudioCapture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestApp.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace desktop;
using namespace testing_support;
namespace text = platform::media_text;

namespace {

// Well above what resampling noise or a dither could produce.
constexpr int kAudible = 1000;

class MusicTheme : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testApp();
        forms = std::make_unique<DesktopForms>();
        QImage wallpaper(16, 16, QImage::Format_RGB32);
        wallpaper.fill(Qt::darkGreen);
        wallpaper.save(dir + QStringLiteral("/wall.bmp"), "BMP");
        qunsetenv("SDL_SOUNDFONTS");
    }

    AnsiText path(const char* name) const { return QFile::encodeName(dir).toStdString() + '/' + name; }

    AnsiText music(const char* name, const std::string& bytes) const
    {
        writeFile(QFile::decodeName(QByteArray::fromStdString(path(name))), bytes);
        return path(name);
    }

    // A theme file with the given music line, password "geheim", colour 4 and one hotfield.
    AnsiText theme(const char* name, const AnsiText& musicFile) const
    {
        TThemeSettings settings;
        settings.ThemeName = name;
        settings.WallpaperFile = path("wall.bmp");
        settings.MusicFile = musicFile;
        settings.Password = "geheim";
        settings.BackgroundColor = 4;
        THotfieldTable table;
        table.slot(1) = {1, 1, 10, 10, "Feld", "NOTEPAD.EXE"};
        saveThemeFile(QFile::decodeName(QByteArray::fromStdString(path(name))), settings, table);
        return path(name);
    }

    // Loads as a hotfield or the command line does, inside the application's failure handler.
    void load(const AnsiText& themeFile)
    {
        platform::Application::handle([&] { forms->form1->loadGivenTheme(themeFile); });
    }

    ScriptedDialogs dialogs; // an error box nobody expected fails the test
    DiskAudio audio;
    QString dir = makeTempDir();
    std::unique_ptr<DesktopForms> forms;
};

TEST_F(MusicTheme, LoadingTheSameThemeAgainStartsItsMusicFromTheBeginning)
{
    const AnsiText piece = music("start.wav", toneWave({20000, 2000, 2000, 2000, 2000}, 300));
    const AnsiText themeFile = theme("A.DSK", piece);
    const auto first = audio.mark();
    load(themeFile);
    const auto intoTheRest =
        audio.waitFor(first, "the loud start and 200 ms of the rest", [](const Samples& heard) {
            return heard.size() / 2 > firstLouder(heard, 15000) + framesIn(500);
        });
    EXPECT_LT(lastPeak(intoTheRest, 100), 2500); // into the soft part
    const auto again = audio.mark();
    load(themeFile);
    audio.waitUntilHeard(15000, again);
}

TEST_F(MusicTheme, AThemeWithoutMusicLeavesTheMusicPlaying)
{
    load(theme("A.DSK", music("long.wav", toneWave({12000}, 1500))));
    audio.waitUntilHeard(10000);
    const auto loaded = audio.mark();
    load(theme("B.DSK", ""));
    EXPECT_EQ(forms->form1->settings.ThemeName, "B.DSK"); // B was loaded whole
    EXPECT_EQ(forms->form1->theme.HotfieldCount, 1);
    const auto after = audio.waitForFrames(framesIn(250), loaded);
    EXPECT_GT(lastPeak(after, 100), 10000);
}

TEST_F(MusicTheme, MusicThatFailsEndsTheLoadThereAndSilencesTheOldMusic)
{
    const std::string tone = toneWave({12000}, 400);
    struct Case
    {
        AnsiText file;
        const char* text;
    };
    const Case cases[] = {
        {path("missing.wav"), text::kFileNotFound},
        {music("tone.mp3", tone), text::kNoDevice},
        {music("notes.mid", "not a midi file\r\n"), text::kInvalidFile},
        {music("half.wav", tone.substr(0, tone.size() / 2)), text::kInvalidFile},
    };
    const AnsiText playing = theme("PLAYING.DSK", music("long.wav", toneWave({12000}, 3000)));
    for (const auto& c : cases) {
        const auto start = audio.mark();
        load(playing);
        audio.waitUntilHeard(kAudible, start);
        forms->form1->theme.slot(1) = {};
        forms->form1->settings.Password = "vorher";
        forms->form1->setDesktopColour(7);

        dialogs.clear();
        dialogs.answerMessage(platform::Button::Ok);
        load(theme("BROKEN.DSK", c.file));
        const auto failed = audio.mark();
        ASSERT_EQ(dialogs.messageTexts().size(), 1u) << c.file;
        EXPECT_EQ(dialogs.messageTexts().front(), QString::fromUtf8(c.text) + QLatin1Char('.')) << c.file;
        // Name and wallpaper were applied; password, colour and hotfields were not read.
        EXPECT_EQ(forms->form1->settings.ThemeName, "BROKEN.DSK") << c.file;
        EXPECT_EQ(forms->form1->settings.Password, "vorher") << c.file;
        EXPECT_EQ(forms->form1->colour(), 7) << c.file;
        EXPECT_TRUE(forms->form1->theme.slot(1).isEmpty()) << c.file;

        // Silence, written or because no device writes any more: what the device had already
        // taken before the failure may still come out.
        EXPECT_EQ(peak(audio.waitForFrames(2 * 2048 + framesIn(200), failed), 2 * 2048), 0) << c.file;
    }
}

} // namespace
