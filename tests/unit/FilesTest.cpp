// Files as the programs see them: DOS-style names, the German failure texts of real failing
// operations, and a save that never destroys the previous file.

#include "platform/Files.h"
#include "ChildProcess.h"
#include "TestApp.h"
#include "platform/Failure.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;

namespace {

std::string local(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// A temporary folder every user may enter, for the checks that run as an ordinary user.
QString openTempDir()
{
    const QString dir = makeTempDir();
    ::chmod(local(dir).c_str(), 0777);
    return dir;
}

QStringList entriesOf(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

TEST(DosNames, BackslashSeparatesAndLetterCaseIsMatched)
{
    const QString dir = makeTempDir();
    writeFile(dir + "/Themes/Wall.bmp", "w");
    writeFile(dir + "/autorun.dsk", "a");
    writeFile(dir + "/Exact.TXT", "e");
    writeFile(dir + "/exact.txt", "f");

    const struct
    {
        QString name, want;
    } cases[] = {
        {dir + "/Themes/Wall.bmp", dir + "/Themes/Wall.bmp"},
        {dir + "\\Themes\\Wall.bmp", dir + "/Themes/Wall.bmp"},
        {dir + "\\THEMES\\WALL.BMP", dir + "/Themes/Wall.bmp"},
        {dir + "/themes/wall.BMP", dir + "/Themes/Wall.bmp"},
        {dir + "/AUTORUN.DSK", dir + "/autorun.dsk"},
        {dir + "/Exact.TXT", dir + "/Exact.TXT"}, // the exact name wins over a case match
        {dir + "/exact.txt", dir + "/exact.txt"},
        {dir + "\\Nowhere\\x.bmp", dir + "/Nowhere/x.bmp"}, // nothing to match: only the separators change
        {dir + "/THEMES/missing.bmp", dir + "/Themes/missing.bmp"},
        {"C:\\WINDOWS\\NOTEPAD.EXE", "C:/WINDOWS/NOTEPAD.EXE"}, // drive letters are not mapped
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::nativePath(platform::fromUnicode(c.name)), c.want) << c.name.toStdString();

    CurrentDir here(dir);
    EXPECT_EQ(platform::nativePath("AUTORUN.DSK"), "autorun.dsk");
    EXPECT_EQ(platform::nativePath("themes\\WALL.bmp"), "Themes/Wall.bmp");
    EXPECT_EQ(platform::readWholeFile(platform::nativePath("THEMES\\wall.bmp")), "w");
}

TEST(FileNames, KeptWholeOrRefusedNeverCutOrTurnedIntoQuestionMarks)
{
    const struct
    {
        QString name;
        std::string want; // the bytes held, or the failure
    } cases[] = {
        {QString(255, 'n'), std::string(255, 'n')},
        {QString(256, 'n'), "Ungültiger Dateiname"},
        {QString(254, 'n') + QStringLiteral("€"), std::string(254, 'n') + "\x80"},
        {QStringLiteral("/home/jürgen/Bäume.BMP"), "/home/j\xFCrgen/B\xE4ume.BMP"},
        {QStringLiteral("/home/ivan/Тема.DSK"), "Ungültiger Dateiname"},
        {QStringLiteral("/tmp/\U0001F600.DSK"), "Ungültiger Dateiname"},
        {QStringLiteral("/tmp/?.DSK"), "/tmp/?.DSK"},
    };
    for (const auto& c : cases) {
        std::string got;
        const std::string failure = failureOf([&] { got = platform::fileNameFromUnicode(c.name); });
        EXPECT_EQ(failure == "no failure" ? got : failure, c.want) << c.name.toStdString();
    }
}

TEST(DosNames, NonAsciiNamesAreMatchedToo)
{
    const QString dir = makeTempDir();
    writeFile(dir + QStringLiteral("/Bäume.bmp"), "b");
    EXPECT_EQ(platform::readWholeFile(
                  platform::nativePath(platform::fromUnicode(dir + QStringLiteral("/bäume.BMP")))),
              "b");
}

TEST(FileFailures, OpeningForReading)
{
    const QString dir = makeTempDir();
    writeFile(dir + "/sub/file.txt", "x");
    ::mkfifo(local(dir + "/pipe").c_str(), 0666);

    const struct
    {
        QString path;
        std::string want;
    } cases[] = {
        {dir + "/missing.dsk", "Datei nicht gefunden"},
        {"", "Datei nicht gefunden"},
        {dir + "/nofolder/file.dsk", "Ungültiger Dateiname"},
        {dir + "/sub/file.txt/inner.dsk", "Ungültiger Dateiname"}, // a file used as a folder
        {dir + "/" + QString(300, 'n'), "Ungültiger Dateiname"},
        {dir + "/sub", "Dateizugriff verweigert"},  // a folder
        {dir + "/pipe", "Dateizugriff verweigert"}, // never blocks waiting for a writer
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf([&] { platform::readWholeFile(c.path); }), c.want) << c.path.toStdString();
}

TEST(FileFailures, AccessRefusedAndTooManyFiles)
{
    const QString dir = openTempDir();
    writeFile(dir + "/secret.dsk", "x");
    ::chmod(local(dir + "/secret.dsk").c_str(), 0000);
    EXPECT_EQ(runInChild([&] {
                  dropRootRights();
                  return failureOf([&] { platform::readWholeFile(dir + "/secret.dsk"); });
              }),
              "Dateizugriff verweigert");

    writeFile(dir + "/open.dsk", "x");
    EXPECT_EQ(runInChild([&] {
                  // No descriptor left for one more file. The limit comes back before the
                  // failure is looked at: the sanitizers' run time needs descriptors too.
                  rlimit old{};
                  ::getrlimit(RLIMIT_NOFILE, &old);
                  const int next = ::dup(0);
                  ::close(next);
                  const rlimit none{static_cast<rlim_t>(next), old.rlim_max};
                  ::setrlimit(RLIMIT_NOFILE, &none);
                  std::string result = "no failure";
                  try {
                      platform::readWholeFile(dir + "/open.dsk");
                  } catch (const platform::Failure& f) {
                      ::setrlimit(RLIMIT_NOFILE, &old);
                      result = f.message();
                  }
                  return result;
              }),
              "Zu viele Dateien geöffnet");
}

TEST(FileFailures, OtherErrorsNameTheirCode)
{
    const std::string text = platform::ioErrorText(EIO);
    EXPECT_EQ(text.rfind("I/O-Fehler ", 0), 0u) << text;
    EXPECT_GT(text.size(), std::string("I/O-Fehler ").size());
}

TEST(ReplaceFileContent, WritesExactlyAndKeepsTheFileMode)
{
    const QString dir = makeTempDir();
    const QString path = dir + "/THEMA.DSK";
    platform::replaceFileContent(path, std::string("a\r\nb\0c", 6));
    EXPECT_EQ(readFile(path), std::string("a\r\nb\0c", 6));

    ::chmod(local(path).c_str(), 0640);
    platform::replaceFileContent(path, "new");
    EXPECT_EQ(readFile(path), "new");
    struct stat st
    {
    };
    ::stat(local(path).c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entriesOf(dir), QStringList{"THEMA.DSK"}); // no temporary file left
}

TEST(ReplaceFileContent, SymbolicLinkStaysALink)
{
    const QString dir = makeTempDir();
    writeFile(dir + "/real/THEMA.DSK", "old");
    ::symlink(local(dir + "/real/THEMA.DSK").c_str(), local(dir + "/LINK.DSK").c_str());
    platform::replaceFileContent(dir + "/LINK.DSK", "new");
    EXPECT_TRUE(QFileInfo(dir + "/LINK.DSK").isSymLink());
    EXPECT_EQ(readFile(dir + "/real/THEMA.DSK"), "new");
}

TEST(ReplaceFileContent, DiskFullLeavesThePreviousFileUntouched)
{
    const QString dir = makeTempDir();
    const QString path = dir + "/THEMA.DSK";
    const std::string previous = "the previous theme\r\n";
    writeFile(path, previous);

    const std::string message = runInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{10, 10};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return failureOf([&] { platform::replaceFileContent(path, std::string(5000, 'x')); });
    });
    EXPECT_EQ(message, "Kapazität des Datenträgers erschöpft");
    EXPECT_EQ(readFile(path), previous);
    EXPECT_EQ(entriesOf(dir), QStringList{"THEMA.DSK"});
}

TEST(ReplaceFileContent, RefusedSavesChangeNothing)
{
    const QString dir = openTempDir();
    writeFile(dir + "/readonly/THEMA.DSK", "old");
    writeFile(dir + "/folder/THEMA.DSK", "old");
    ::chmod(local(dir + "/readonly").c_str(), 0777);
    ::chmod(local(dir + "/readonly/THEMA.DSK").c_str(), 0444);
    ::chmod(local(dir + "/folder").c_str(), 0555);
    QDir().mkpath(dir + "/ADIR.DSK");

    const struct
    {
        QString path;
        std::string want;
    } cases[] = {
        {dir + "/readonly/THEMA.DSK", "Dateizugriff verweigert"}, // the file may not be written
        {dir + "/folder/THEMA.DSK", "Dateizugriff verweigert"},   // nothing may be made in the folder
        {dir + "/folder/NEW.DSK", "Dateizugriff verweigert"},
        {dir + "/ADIR.DSK", "Dateizugriff verweigert"},
        {dir + "/nofolder/NEW.DSK", "Ungültiger Dateiname"},
        {dir + "/" + QString(300, 'n'), "Ungültiger Dateiname"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runInChild([&] {
                      dropRootRights();
                      return failureOf([&] { platform::replaceFileContent(c.path, "new"); });
                  }),
                  c.want)
            << c.path.toStdString();
    }
    EXPECT_EQ(readFile(dir + "/readonly/THEMA.DSK"), "old");
    EXPECT_EQ(readFile(dir + "/folder/THEMA.DSK"), "old");
    EXPECT_EQ(entriesOf(dir + "/readonly"), QStringList{"THEMA.DSK"});
    EXPECT_EQ(entriesOf(dir + "/folder"), QStringList{"THEMA.DSK"});
}

} // namespace
