// File names on their way from the dialogs, the command line and theme files to the file
// system: kept whole up to 255 bytes, refused beyond, never cut into the name of another file;
// the default extension added only to a name that does not exist.

#include "desktop/Forms.h"
#include "tests/support/AudioCapture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestApp.h"
#include "tests/support/ThemeFixtures.h"
#include "tests/support/X11Session.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <set>

using namespace desktop;
using namespace testing_support;
using platform::Button;

namespace {

// A path of exactly `length` bytes under `dir`, ending in `ending`. Its folders have 90
// characters each, so no part comes near the system's limit for one name.
QString pathOfLength(const QString& dir, int length, const QString& ending)
{
    QString path = dir;
    while (length - path.size() > 101)
        path += QLatin1Char('/') + QString(90, QLatin1Char('d'));
    return path + QLatin1Char('/') + QString(length - path.size() - 1 - ending.size(), QLatin1Char('n')) +
           ending;
}

// A long file name, short enough to read in a failure: its length and its end.
std::string shortName(const QString& file)
{
    return std::to_string(file.size()) + " ..." + file.right(12).toStdString();
}

std::set<std::string> filesUnder(const QString& dir)
{
    std::set<std::string> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.insert(shortName(it.next()));
    }
    return files;
}

AnsiText ansi(const QString& text)
{
    return platform::fromUnicode(text);
}

enum class Way { Save, Load, Wallpaper, Music, Argument, ThemeLine, Run };

const char* nameOf(Way way)
{
    static const char* const names[] = {"save",     "load",       "wallpaper", "music",
                                        "argument", "theme line", "run"};
    return names[static_cast<int>(way)];
}

class FileNameRule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testApp().title = QStringLiteral("Zentaro");
        qunsetenv("SDL_SOUNDFONTS");
    }

    // Puts the right file at `path` and a wrong one at every name that a cut at 79 or 255
    // bytes would make of it, then takes the way; gives back what the user was told ("ok"
    // when nothing) and checks that what happened happened to the right file.
    std::string take(Way way, int length)
    {
        const QString dir = makeTempDir();
        const QString ending = way == Way::Wallpaper || way == Way::ThemeLine ? ".BMP"
                               : way == Way::Music                            ? ".WAV"
                               : way == Way::Run                              ? ""
                                                                              : ".DSK";
        const QString path = pathOfLength(dir, length, ending);
        writeFile(dir + "/SMALL.BMP", bitmapBytes(patternImage(5, 5)));
        const QString marker = dir + "/ran";
        auto fixture = [&](const QString& file, bool right) {
            if (ending == ".BMP") {
                writeFile(file, bitmapBytes(patternImage(right ? 30 : 7, 20)));
            } else if (ending == ".WAV") {
                writeFile(file, toneWave({1000}, 50));
            } else if (ending == ".DSK") {
                ThemeLines lines;
                lines.name = right ? "Richtig" : "Falsch";
                lines.wallpaper = ansi(dir + "/SMALL.BMP");
                writeFile(file, themeBytes(lines));
            } else {
                writeFile(file, "#!/bin/sh\necho " + std::string(right ? "right" : "wrong") + " >> '" +
                                    marker.toStdString() + "'\n");
                QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        };
        if (way == Way::Save)
            QDir().mkpath(QFileInfo(path).path());
        else
            fixture(path, true);
        for (int cutAt : {79, 255})
            if (cutAt < path.size() && !QFileInfo(path.left(cutAt)).isDir())
                fixture(path.left(cutAt), false);
        if (way == Way::ThemeLine) {
            ThemeLines lines;
            lines.name = "Richtig";
            lines.wallpaper = ansi(path);
            writeFile(dir + "/T.DSK", themeBytes(lines));
        }
        const std::set<std::string> before = filesUnder(dir);

        ScriptedDialogs dialogs;
        std::unique_ptr<DesktopForms> forms;
        const QStringList arguments = way == Way::Argument ? QStringList{path} : QStringList{};
        forms = std::make_unique<DesktopForms>(arguments);
        TForm1& form = *forms->form1;
        if (way != Way::Argument && way != Way::ThemeLine)
            dialogs.answerFile(path);
        if (length > 255)
            dialogs.answerMessage(Button::Ok);
        if (way == Way::Argument) {
            form.show();
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
        } else if (way == Way::ThemeLine) {
            platform::Application::handle([&] { form.loadGivenTheme(ansi(dir + "/T.DSK")); });
        } else {
            platform::Application::handle([&] {
                switch (way) {
                case Way::Save:
                    form.Speichern1Click();
                    break;
                case Way::Load:
                    form.Laden1Click();
                    break;
                case Way::Wallpaper:
                    form.directorDialog().SpeedButton3Click();
                    break;
                case Way::Music:
                    form.directorDialog().SpeedButton5Click();
                    break;
                case Way::Run:
                    form.Ausfhren1Click();
                    break;
                default:
                    break;
                }
            });
        }

        // What each way does with the right file, and nothing with any other.
        std::set<std::string> after = filesUnder(dir);
        switch (way) {
        case Way::Save:
            if (after.erase(shortName(path))) {
                EXPECT_EQ(readFile(path).substr(0, 11), "unbenannt\r\n") << length;
            }
            break;
        case Way::Load:
        case Way::Argument:
            EXPECT_EQ(form.settings.ThemeName, length > 255 ? "unbenannt" : "Richtig") << length;
            break;
        case Way::Wallpaper:
        case Way::ThemeLine:
            EXPECT_EQ(form.Image1->picture().isEmpty() ? 0 : form.Image1->width(), length > 255 ? 0 : 30)
                << length;
            EXPECT_EQ(form.settings.WallpaperFile, length > 255 ? "" : ansi(path));
            break;
        case Way::Music:
            EXPECT_EQ(form.MediaPlayer1.fileName(), length > 255 ? "" : ansi(path));
            EXPECT_EQ(form.settings.MusicFile, length > 255 ? "" : ansi(path));
            break;
        case Way::Run:
            // The program runs detached: wait for its mark. A refused name is refused before
            // anything starts; what a fault started anyway gets a moment to give itself away.
            if (length <= 255) {
                EXPECT_TRUE(waitUntil([&] { return QFile::exists(marker); }, 30000)) << length;
            } else {
                EXPECT_FALSE(dialogs.messageTexts().empty()) << "refused without a word";
                waitUntil([&] { return QFile::exists(marker); }, 500);
            }
            after = filesUnder(dir);
            if (after.erase(shortName(marker))) {
                EXPECT_EQ(readFile(marker), "right\n") << length;
            }
            break;
        }
        EXPECT_EQ(after, before) << nameOf(way) << " " << length;
        const auto texts = dialogs.messageTexts();
        return texts.empty() ? "ok" : texts.front().toStdString();
    }

    DiskAudio audio;
};

TEST_F(FileNameRule, NamesAreKeptWholeUpTo255BytesAndRefusedBeyond)
{
    for (Way way :
         {Way::Save, Way::Load, Way::Wallpaper, Way::Music, Way::Argument, Way::ThemeLine, Way::Run})
        for (int length : {79, 80, 255, 256})
            EXPECT_EQ(take(way, length), length <= 255 ? "ok" : "Ungültiger Dateiname.")
                << nameOf(way) << " " << length;
}

TEST_F(FileNameRule, AChosenNameWithACharacterOutsideTheCodePageIsRefused)
{
    const QString dir = makeTempDir();
    const QString path = dir + QStringLiteral("/Тема.DSK");
    ThemeLines lines;
    lines.name = "Richtig";
    writeFile(path, themeBytes(lines));
    ScriptedDialogs dialogs;
    DesktopForms forms;
    forms.form1->OpenDialog1.setFileName("VORHER.DSK");
    dialogs.answerFile(path).answerMessage(Button::Ok);
    platform::Application::handle([&] { forms.form1->Laden1Click(); });
    EXPECT_EQ(dialogs.messageTexts(), std::vector<QString>{"Ungültiger Dateiname."});
    EXPECT_EQ(forms.form1->OpenDialog1.fileName(), "VORHER.DSK");
    EXPECT_EQ(forms.form1->settings.ThemeName, "unbenannt");
}

TEST_F(FileNameRule, TheDefaultExtensionIsAddedOnlyToANameThatDoesNotExist)
{
    const QString dir = makeTempDir();
    writeFile(dir + "/prog", "#!/bin/sh\n");
    writeFile(dir + "/Skript", "echo\n");
    writeFile(dir + "/sub/x", "");
    const struct
    {
        QString typed, want;
    } cases[] = {
        {dir + "/prog", dir + "/prog"},           // an existing program without extension
        {dir + "/SKRIPT", dir + "/SKRIPT"},       // exists in another letter case
        {dir + "/neu", dir + "/neu.EXE"},         // nothing of that name: the extension is added
        {dir + "/neu.bin", dir + "/neu.bin"},     // has an extension
        {dir + "/sub", dir + "/sub"},             // a folder of that name exists
        {dir + "/x.y/neu", dir + "/x.y/neu.EXE"}, // a dot in a folder is no extension
        {"/bin/true", "/bin/true"},
    };
    ScriptedDialogs dialogs;
    platform::OpenFileDialog chooser;
    chooser.defaultExt = "EXE";
    for (const auto& c : cases) {
        dialogs.answerFile(c.typed);
        ASSERT_TRUE(chooser.execute());
        EXPECT_EQ(chooser.fileName(), ansi(c.want)) << c.typed.toStdString();
    }
}

} // namespace
