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

    // The loudest sample of the last 100 ms heard.
    int lastHeard() const
    {
        const auto samples = audio.samples();
        return peak(samples, samples.size() / 2 - std::min(samples.size() / 2, framesIn(100)));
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
    load(themeFile);
    sleepMs(500);
    EXPECT_LT(lastHeard(), 2500); // into the soft part
    load(themeFile);
    sleepMs(150);
    EXPECT_GT(lastHeard(), 15000);
}

TEST_F(MusicTheme, AThemeWithoutMusicLeavesTheMusicPlaying)
{
    load(theme("A.DSK", music("long.wav", toneWave({12000}, 1500))));
    sleepMs(200);
    load(theme("B.DSK", ""));
    EXPECT_EQ(Form2->Edit1->text(), QStringLiteral("B.DSK")); // B was loaded whole
    EXPECT_EQ(forms->form1->theme.HotfieldCount, 1);
    sleepMs(250);
    EXPECT_GT(lastHeard(), 10000);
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
        load(playing);
        forms->form1->theme.slot(1) = {};
        Form3->Edit1->setText(QStringLiteral("vorher"));
        forms->form1->setDesktopColour(7);

        dialogs.clear();
        dialogs.answerMessage(platform::Button::Ok);
        load(theme("BROKEN.DSK", c.file));
        const std::size_t failedAt = audio.framesWritten();
        ASSERT_EQ(dialogs.messageTexts().size(), 1u) << c.file;
        EXPECT_EQ(dialogs.messageTexts().front(), QString::fromUtf8(c.text) + QLatin1Char('.')) << c.file;
        // Name and wallpaper were applied; password, colour and hotfields were not read.
        EXPECT_EQ(Form2->Edit1->text(), QStringLiteral("BROKEN.DSK")) << c.file;
        EXPECT_EQ(Form3->Edit1->text(), QStringLiteral("vorher")) << c.file;
        EXPECT_EQ(forms->form1->colour(), 7) << c.file;
        EXPECT_TRUE(forms->form1->theme.slot(1).isEmpty()) << c.file;

        sleepMs(200);
        EXPECT_EQ(peak(audio.samples(), failedAt + 2 * 2048), 0) << c.file;
    }
}

} // namespace
