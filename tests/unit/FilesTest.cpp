// Files as the programs see them: DOS-style names, the German failure texts of real failing
// operations, and a save that never destroys the previous file.

#include "platform/core/Failure.h"
#include "platform/files/FileContent.h"
#include "platform/files/FileNames.h"
#include "resources/SharedNames.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing_support;
using platform::AnsiText;
using programs::kLeftoverPrefix;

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
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                               QDir::Name);
}

struct stat statOf(const QString& path)
{
    struct stat st
    {
    };
    ::lstat(local(path).c_str(), &st);
    return st;
}

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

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

// Names that are no UTF-8 on disk (made on a system of another code page), from the
// command line and from folders: each keeps its bytes on the way to the system.
TEST(DosNames, NamesKeepTheirBytes)
{
    const QString dir = makeTempDir();
    const auto raw = [](std::string_view bytes) { return platform::fromSystemName(bytes); };
    // Made with the bytes as they stand: Qt's own file names would turn them into '?'.
    ::mkdir((local(dir) + "/\xC4RGER").c_str(), 0755);
    platform::replaceFileContent(dir + "/" + raw("TH\xE9ME.DSK"), "raw theme", kLeftoverPrefix);
    platform::replaceFileContent(dir + "/" + raw("\xC4RGER") + "/x.dsk", "in a raw folder", kLeftoverPrefix);
    ASSERT_TRUE(QFile::exists(dir + "/" + raw("TH\xE9ME.DSK")) == false); // Qt cannot name it
    struct stat st
    {
    };
    ASSERT_EQ(::stat((local(dir) + "/TH\xE9ME.DSK").c_str(), &st), 0);
    writeFile(dir + QStringLiteral("/Bäume.bmp"), "utf-8");
    const AnsiText base = platform::fromUnicode(dir);

    const struct
    {
        AnsiText name;
        std::string want;
    } cases[] = {
        {base + "/TH\xE9ME.DSK", "raw theme"},
        {base + "/th\xE9me.dsk", "raw theme"}, // letter case matched on the raw entry
        {base + "/TH\xC9ME.DSK", "raw theme"}, // É and é are one letter in two cases
        {base + "\\\xC4RGER\\X.DSK", "in a raw folder"},
        {base + "/\xE4rger/x.dsk", "in a raw folder"},
        {base + "/B\xE4ume.bmp", "utf-8"}, // the usual case: the character, in UTF-8
        {base + "/b\xC4UME.BMP", "utf-8"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            failureOf([&] { EXPECT_EQ(platform::readWholeFile(platform::nativePath(c.name)), c.want); }),
            "no failure")
            << c.name;

    CurrentDir here(dir);
    EXPECT_EQ(platform::readWholeFile(platform::nativePath("TH\xE9ME.DSK")), "raw theme");
    EXPECT_EQ(platform::readWholeFile(platform::nativePath("\xC4rger\\x.dsk")), "in a raw folder");
    // A save by such a name replaces that file; a new name is made in UTF-8.
    platform::replaceFileContent(platform::nativePath("th\xE9me.dsk"), "saved", kLeftoverPrefix);
    platform::replaceFileContent(platform::nativePath("NEU\xE9.DSK"), "new", kLeftoverPrefix);
    EXPECT_EQ(platform::readWholeFile(dir + "/" + raw("TH\xE9ME.DSK")), "saved");
    EXPECT_EQ(readFile(dir + QStringLiteral("/NEUé.DSK")), "new");
    for (const std::string name : {"B\xC3\xA4ume.bmp", "NEU\xC3\xA9.DSK", "TH\xE9ME.DSK", "\xC4RGER/x.dsk"})
        EXPECT_EQ(::stat((local(dir) + "/" + name).c_str(), &st), 0) << name;
    // Qt lists only the names it can read, and cannot remove the others with the folder.
    EXPECT_EQ(entriesOf(dir), (QStringList{QStringLiteral("Bäume.bmp"), QStringLiteral("NEUé.DSK")}));
    ::unlink((local(dir) + "/TH\xE9ME.DSK").c_str());
    ::unlink((local(dir) + "/\xC4RGER/x.dsk").c_str());
    ::rmdir((local(dir) + "/\xC4RGER").c_str());
}

TEST(DosNames, SystemNamesRoundTripByteForByte)
{
    const std::string names[] = {
        "plain.dsk",
        "TH\xE9ME.DSK",
        "B\xC3\xA4ume",        // UTF-8
        "\xC3",                // cut short
        "\xC0\xAF",            // overlong
        "\xED\xA0\x80",        // an encoded surrogate
        "\xF4\x90\x80\x80",    // beyond U+10FFFF
        "\xF0\x9F\x98\x80 ok", // a character beyond 16 bits
        "\xFF\xFE\x80\xBF",
    };
    for (const std::string& bytes : names)
        EXPECT_EQ(platform::systemName(platform::fromSystemName(bytes)), bytes) << bytes;

    std::string first = "TH\xE9ME.DSK", second = "B\xC3\xA4ume.bmp", third = "-x";
    char program[] = "zt";
    char* argv[] = {program, first.data(), second.data(), third.data(), nullptr};
    const QStringList arguments = platform::commandLineArguments(4, argv);
    ASSERT_EQ(arguments.size(), 3);
    EXPECT_EQ(platform::ansiName(arguments[0]), "TH\xE9ME.DSK"); // the byte, as Windows-1252 reads it
    EXPECT_EQ(platform::ansiName(arguments[1]), "B\xE4ume.bmp"); // the character
    EXPECT_EQ(arguments[2], "-x");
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
                  // failure is looked at: the sanitizers' run time needs descriptors too, also
                  // to check a failure's type the first time one is made, so one is made first.
                  (void)platform::IoFailure(EMFILE).message();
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
    platform::replaceFileContent(path, std::string("a\r\nb\0c", 6), kLeftoverPrefix);
    EXPECT_EQ(readFile(path), std::string("a\r\nb\0c", 6));

    ::chmod(local(path).c_str(), 0640);
    platform::replaceFileContent(path, "new", kLeftoverPrefix);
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
    platform::replaceFileContent(dir + "/LINK.DSK", "new", kLeftoverPrefix);
    EXPECT_TRUE(QFileInfo(dir + "/LINK.DSK").isSymLink());
    EXPECT_EQ(readFile(dir + "/real/THEMA.DSK"), "new");
}

TEST(ReplaceFileContent, LinkToAFileNotYetMadeMakesIt)
{
    const QString dir = makeTempDir();
    QDir().mkpath(dir + "/diary");
    QDir().mkpath(dir + "/elsewhere");
    ::symlink("../elsewhere/real.log", local(dir + "/diary/diary.log").c_str());
    ::symlink("diary/diary.log", local(dir + "/CHAIN.LOG").c_str()); // a link to that link
    platform::replaceFileContent(dir + "/diary/diary.log", "first", kLeftoverPrefix);
    EXPECT_TRUE(QFileInfo(dir + "/diary/diary.log").isSymLink());
    EXPECT_EQ(readFile(dir + "/elsewhere/real.log"), "first");
    platform::replaceFileContent(dir + "/CHAIN.LOG", "second", kLeftoverPrefix);
    EXPECT_TRUE(QFileInfo(dir + "/CHAIN.LOG").isSymLink());
    EXPECT_TRUE(QFileInfo(dir + "/diary/diary.log").isSymLink());
    EXPECT_EQ(readFile(dir + "/elsewhere/real.log"), "second");
    EXPECT_EQ(entriesOf(dir + "/elsewhere"), QStringList{"real.log"});

    ::symlink("LOOP.DSK", local(dir + "/LOOP.DSK").c_str());
    EXPECT_EQ(failureOf([&] { platform::replaceFileContent(dir + "/LOOP.DSK", "x", kLeftoverPrefix); }),
              "Ungültiger Dateiname");
}

TEST(ReplaceFileContent, LinkPlantedByAnotherUserInASharedFolderIsNotFollowed)
{
    // A folder like /tmp: everybody may write, entries belong to their owners.
    const QString dir = makeTempDir();
    ::chmod(local(dir).c_str(), 01777);
    const QString victim = dir + "/victim.txt";
    writeFile(victim, "precious");
    ::chmod(local(victim).c_str(), 0666);
    const QString link = dir + "/diary.log";
    ::symlink(local(victim).c_str(), local(link).c_str());
    ::lchown(local(link).c_str(), kNobody, kNoGroup);
    // Root owns the folder, and a link of the folder's owner is followed.
    const QString own = dir + "/own.log";
    ::symlink("victim.txt", local(own).c_str());

    EXPECT_EQ(failureOf([&] { platform::replaceFileContent(link, "planted", kLeftoverPrefix); }),
              "Dateizugriff verweigert");
    EXPECT_EQ(readFile(victim), "precious");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    platform::replaceFileContent(own, "mine", kLeftoverPrefix);
    EXPECT_EQ(readFile(victim), "mine");
}

TEST(ReplaceFileContent, EveryLinkOnThePathIsCheckedByTheSharedFolderRule)
{
    const QString dir = makeTempDir();
    const QString share = dir + "/share";
    QDir().mkpath(share);
    ::chmod(local(share).c_str(), 01777);
    QDir().mkpath(dir + "/home");
    writeFile(dir + "/home/notes.txt", "precious");
    // Another user's link in the middle of the path, and one of the folder's owner.
    ::symlink(local(dir + "/home").c_str(), local(share + "/dir").c_str());
    ::lchown(local(share + "/dir").c_str(), kNobody, kNoGroup);
    ::symlink(local(dir + "/home").c_str(), local(share + "/own").c_str());
    // A link outside the shared folder that leads into it, onto the planted link.
    ::symlink(local(share).c_str(), local(dir + "/toshare").c_str());

    for (const QString& path : {share + "/dir/notes.txt", share + "/dir/new.txt",
                                dir + "/toshare/dir/notes.txt", share + "/./dir/../dir/notes.txt"}) {
        EXPECT_EQ(failureOf([&] { platform::replaceFileContent(path, "planted", kLeftoverPrefix); }),
                  "Dateizugriff verweigert")
            << path.toStdString();
        EXPECT_EQ(failureOf([&] { platform::resolvedPath(path); }), "Dateizugriff verweigert")
            << path.toStdString();
    }
    EXPECT_EQ(readFile(dir + "/home/notes.txt"), "precious");
    EXPECT_EQ(entriesOf(dir + "/home"), QStringList{"notes.txt"});

    EXPECT_EQ(platform::resolvedPath(share + "/own/new.txt"), dir + "/home/new.txt");
    platform::replaceFileContent(dir + "/toshare/own/notes.txt", "mine", kLeftoverPrefix);
    EXPECT_EQ(readFile(dir + "/home/notes.txt"), "mine");
}

TEST(ReplaceFileContent, WhereNoFileCanBeMadeBesideItTheFileIsWrittenInPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "folders of another user need root";
    const QString dir = openTempDir();
    // A folder of root's that the user may not write to, and a shared folder that keeps each
    // file to its owner: neither lets the save put a new file in the old one's place.
    QDir().mkpath(dir + "/rootfolder");
    QDir().mkpath(dir + "/sticky");
    ::chmod(local(dir + "/sticky").c_str(), 01777);
    writeFile(dir + "/rootfolder/diary.log", "old content");
    ::chown(local(dir + "/rootfolder/diary.log").c_str(), kNobody, kNoGroup);
    ::chmod(local(dir + "/rootfolder/diary.log").c_str(), 0600);
    writeFile(dir + "/sticky/THEMA.DSK", "old content");
    ::chmod(local(dir + "/sticky/THEMA.DSK").c_str(), 0666);

    for (const QString& path : {dir + "/rootfolder/diary.log", dir + "/sticky/THEMA.DSK"}) {
        const ino_t inode = statOf(path).st_ino;
        for (const std::string& content : {std::string(5000, 'l'), std::string("short")}) {
            EXPECT_EQ(runInChild([&] {
                          dropRootRights();
                          return failureOf(
                              [&] { platform::replaceFileContent(path, content, kLeftoverPrefix); });
                      }),
                      "no failure")
                << path.toStdString();
            EXPECT_EQ(readFile(path), content) << path.toStdString();
        }
        EXPECT_EQ(statOf(path).st_ino, inode) << "written in place";
    }
    EXPECT_EQ(statOf(dir + "/rootfolder/diary.log").st_uid, kNobody);
    EXPECT_EQ(statOf(dir + "/sticky/THEMA.DSK").st_uid, 0u);
    EXPECT_EQ(entriesOf(dir + "/sticky"), QStringList{"THEMA.DSK"});
}

// A small file system of its own, filled up; skipped where nothing can be mounted.
class FullDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir_ = makeTempDir();
        if (::geteuid() != 0 ||
            QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", dir_}) != 0)
            GTEST_SKIP() << "no small file system could be mounted here (needs root)";
        mounted_ = true;
        writeFile(dir_ + "/THEMA.DSK", std::string(100 * 1024, 'o'));
        // The rest of the room taken, all but a few bytes.
        QFile filler(dir_ + "/filler");
        filler.open(QIODevice::WriteOnly);
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    void TearDown() override
    {
        if (mounted_)
            QProcess::execute("umount", {dir_});
    }

    QString dir_;
    bool mounted_ = false;
};

TEST_F(FullDisk, TheSaveSaysTheDiskIsFullAndTheFileStaysAsItWas)
{
    const std::string previous = readFile(dir_ + "/THEMA.DSK");
    EXPECT_EQ(failureOf([&] {
                  platform::replaceFileContent(dir_ + "/THEMA.DSK", std::string(50 * 1024, 'n'),
                                               kLeftoverPrefix);
              }),
              "Kapazität des Datenträgers erschöpft");
    EXPECT_EQ(readFile(dir_ + "/THEMA.DSK"), previous);
    EXPECT_EQ(entriesOf(dir_), (QStringList{"THEMA.DSK", "filler"}));

    // Written in place (the folder is not the user's), a longer content finds the disk full
    // before it overwrites anything.
    ::chmod(local(dir_).c_str(), 0755);
    ::chown(local(dir_ + "/THEMA.DSK").c_str(), kNobody, kNoGroup);
    EXPECT_EQ(runInChild([&] {
                  dropRootRights();
                  return failureOf([&] {
                      platform::replaceFileContent(dir_ + "/THEMA.DSK", std::string(200 * 1024, 'n'),
                                                   kLeftoverPrefix);
                  });
              }),
              "Kapazität des Datenträgers erschöpft");
    EXPECT_EQ(readFile(dir_ + "/THEMA.DSK"), previous);
}

TEST(ReplaceFileContent, KeepsOwnerAndGroupOrNeverWidensAccess)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving files to other users needs root";
    const QString dir = openTempDir();
    const struct
    {
        const char* name;
        bool savedByRoot;
        uid_t uid;
        gid_t gid;
        mode_t mode;
        uid_t wantUid;
        gid_t wantGid;
        mode_t wantMode;
    } cases[] = {
        // Root saves another user's file: it stays theirs, special bits and all.
        {"nobody.log", true, kNobody, kNoGroup, 06640, kNobody, kNoGroup, 06640},
        {"other.dsk", true, 1234, 4321, 0604, 1234, 4321, 0604},
        // An ordinary user cannot give a file away: the set-ID bits go, and the user's own
        // group gets none of the rights meant for the file's group.
        {"root.dsk", false, 0, 0, 06666, kNobody, kNoGroup, 00606},
        {"group.dsk", false, kNobody, 0, 02664, kNobody, kNoGroup, 00604},
        {"own.dsk", false, kNobody, kNoGroup, 04660, kNobody, kNoGroup, 04660},
    };
    for (const auto& c : cases) {
        const QString path = dir + "/" + c.name;
        writeFile(path, "old");
        ::chown(local(path).c_str(), c.uid, c.gid);
        ::chmod(local(path).c_str(), c.mode);
        EXPECT_EQ(runInChild([&] {
                      if (!c.savedByRoot)
                          dropRootRights();
                      return failureOf([&] { platform::replaceFileContent(path, "new", kLeftoverPrefix); });
                  }),
                  "no failure")
            << c.name;
        const struct stat st = statOf(path);
        EXPECT_EQ(readFile(path), "new") << c.name;
        EXPECT_EQ(st.st_uid, c.wantUid) << c.name;
        EXPECT_EQ(st.st_gid, c.wantGid) << c.name;
        EXPECT_EQ(st.st_mode & 07777, c.wantMode) << c.name;
    }
}

TEST(ReplaceFileContent, KilledSavesLeaveNoCopyBehind)
{
    const QString dir = makeTempDir();
    const QString path = dir + "/diary.log";
    writeFile(path, "old");
    const std::string next(16 << 20, 'n');
    for (int round = 0; round < 8; ++round) {
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(started[0]);
            ::close(started[1]); // tells the parent that saving begins
            for (;;)
                platform::replaceFileContent(path, next, kLeftoverPrefix);
        }
        ::close(started[1]);
        char none;
        (void)::read(started[0], &none, 1);
        ::close(started[0]);
        ::usleep(static_cast<useconds_t>(3000 + 9000 * round)); // somewhere inside a save
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        EXPECT_EQ(entriesOf(dir), QStringList{"diary.log"}) << "round " << round;
        const std::string now = readFile(path);
        EXPECT_TRUE(now == "old" || now == next) << "round " << round << ": " << now.size() << " bytes";
    }
}

TEST(ReplaceFileContent, RemovesOnlyLeftoversNoSaveHolds)
{
    const QString dir = makeTempDir();
    for (const char* name : {".zt-save-AbC123", ".zt-save-held00", ".zt-save-toolong", "notes.zt-save-AbC123",
                             ".zt-save-nobody"})
        writeFile(dir + "/" + name, "copy");
    ::chown(local(dir + "/.zt-save-nobody").c_str(), kNobody, kNoGroup);
    // A save still writing holds its file locked.
    const int held = ::open(local(dir + "/.zt-save-held00").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    platform::replaceFileContent(dir + "/THEMA.DSK", "theme", kLeftoverPrefix);
    const QStringList kept{".zt-save-held00", ".zt-save-nobody", ".zt-save-toolong", "THEMA.DSK",
                           "notes.zt-save-AbC123"};
    EXPECT_EQ(entriesOf(dir), kept);
    ::close(held);
    // Without a prefix every name of six characters would pass for a leftover.
    EXPECT_THROW(platform::replaceFileContent(dir + "/THEMA.DSK", "x", ""), std::invalid_argument);
    EXPECT_EQ(entriesOf(dir), kept);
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
        return failureOf(
            [&] { platform::replaceFileContent(path, std::string(5000, 'x'), kLeftoverPrefix); });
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
                      return failureOf([&] { platform::replaceFileContent(c.path, "new", kLeftoverPrefix); });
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
