// Resources that misbehave: each fails with its message or goes on, and nothing hangs or is lost.

#include "desktop/Forms.h"
#include "helpviewer/HelpWindow.h"
#include "platform/core/Failure.h"
#include "tests/support/AudioCapture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestApp.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace testing_support;

namespace {

TEST(BadInput, AWallpaperThatIsAPipeFailsAtOnceInsteadOfWaitingForAWriter)
{
    testApp().title = QStringLiteral("Zentaro");
    const QString dir = makeTempDir();
    // A named pipe: a plain open for reading would block until some writer appeared, so the test
    // only ends if loading refuses it at once.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/PIPE.BMP").constData(), 0600), 0);
    // The wallpaper line names the pipe; the lines after it are empty and the last is the number
    // 0.
    std::string theme = "Rohr\r\n" + QFile::encodeName(dir).toStdString() + "/PIPE.BMP\r\n\r\n\r\n0\r\n";
    writeFile(dir + "/T.DSK", theme);

    desktop::DesktopForms forms;
    ScriptedDialogs dialogs;
    // One OK is queued for the single message the load should raise.
    dialogs.answerMessage(platform::Button::Ok);
    platform::Application::handle(
        [&] { forms.form1->loadGivenTheme(QFile::encodeName(dir).toStdString() + "/T.DSK"); });
    ASSERT_EQ(dialogs.messageTexts().size(), 1u);
    EXPECT_EQ(dialogs.messageTexts()[0], "Kann Datei " + dir + "/PIPE.BMP nicht öffnen.");
    // The refused wallpaper still stays in the settings as its path.
    EXPECT_EQ(forms.form1->settings.WallpaperFile, QFile::encodeName(dir).toStdString() + "/PIPE.BMP");
}

TEST(BadInput, MusicWhoseFileVanishesAfterOpeningStillPlays)
{
    testApp();
    DiskAudio audio;
    const QString dir = makeTempDir();
    const QString path = dir + "/weg.wav";
    writeFile(path, toneWave({12000, 12000, 12000}, 200));
    platform::MediaPlayer player;
    player.setFileName(QFile::encodeName(path).toStdString());
    player.open();
    // The file is removed only after open(), so play() must be served by what open() already took.
    ASSERT_TRUE(QFile::remove(path));
    player.play();
    audio.waitUntilHeard(6000);
    player.close();

    // The next open of the vanished file fails with the player's own message.
    try {
        // A second open looks for the path again and now finds nothing.
        player.open();
        FAIL() << "opened a file that is gone";
    } catch (const platform::Failure& failure) {
        EXPECT_EQ(failure.message(), platform::media_text::kFileNotFound);
    }
}

TEST(BadInput, AHelpFileThatIsAFolderIsReportedByTheViewer)
{
    testApp();
    const QString file = makeTempDir() + "/ZT.HLP";
    // A folder carries the help file's name, so reading it as a file has to fail.
    ASSERT_TRUE(QDir().mkdir(file));
    help::HelpWindow window(file);
    ScriptedDialogs dialogs;
    dialogs.answerMessage(platform::Button::Ok);
    // The viewer answers false and reports the failure in one message box, whose text names the
    // file.
    EXPECT_FALSE(window.execute(platform::HelpCommand::Contents, {}));
    ASSERT_EQ(dialogs.messageTexts().size(), 1u);
    EXPECT_TRUE(dialogs.messageTexts()[0].contains("ZT.HLP")) << dialogs.messageTexts()[0].toStdString();
    EXPECT_EQ(dialogs.asked()[0].message.title, "Fehler");
}

} // namespace
