// The diary log without a window: template, load normalisation and limits, saved form,
// append rule, the three values, the file on disk and the date and time texts.

#include "diary/DiaryLog.h"
#include "platform/core/Failure.h"
#include "tests/support/TestApp.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace diary;
using testing_support::CurrentDir;
using testing_support::failureOf;
using testing_support::makeTempDir;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Runs each test in a fresh, empty current folder, as the program runs in its own.
class InFreshFolder : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir_ + QLatin1Char('/') + name; }

    QString dir_ = makeTempDir();
    CurrentDir inDir_{dir_};
};

} // namespace

TEST(DiaryTemplate, IsEightLinesEachEndedByCrLf)
{
    EXPECT_EQ(logTemplate("OMEGA"), "OMEGA\r\n"
                                    "The line above represents your passwort.\r\n"
                                    "Caution: The passwort is not decoded!\r\n"
                                    "Please insert your name in the next line.\r\n"
                                    "<Name>\r\n"
                                    "<Picture-Filename (for view function)>\r\n"
                                    "-----------------------------------------\r\n"
                                    "Logbook opend the first time:\r\n");
    EXPECT_EQ(newLogStatusText("OMEGA"), QStringLiteral("NEW LOGFILE GENERATED. (PASSWORD OMEGA !)"));
}

TEST(DiaryTemplate, PasswordComesFromTheSettingAsThePromptWouldTypeItWithOmegaAsDefault)
{
    const struct
    {
        const char* value; // nullptr: not set
        std::optional<std::string> want;
    } cases[] = {
        {nullptr, "OMEGA"},
        {"", "OMEGA"},
        {"Geheim 1", "GEHEIM 1"},
        {"first\nsecond", "FIRST"},                  // a line break would break the template's lines
        {"caf\xc3\xa9", "CAF\xc9"},                  // the prompt gives a capital \xc9 for it
        {"\xc3\xbf", "\x9f"},                        // and the capital of \xff lies elsewhere
        {"\xc5\xbc\xc3\xb3\xc5\x82w", std::nullopt}, // no key gives what the log would hold
        {"\xc2\xb5", std::nullopt},                  // its capital is Greek
    };
    for (const auto& c : cases) {
        if (c.value)
            qputenv("QUORVANT_INITIAL_PASSWORD", c.value);
        else
            qunsetenv("QUORVANT_INITIAL_PASSWORD");
        const std::optional<platform::AnsiText> got = initialPassword();
        EXPECT_EQ(got ? std::optional<std::string>(*got) : std::nullopt, c.want)
            << (c.value ? c.value : "(unset)");
    }
    qunsetenv("QUORVANT_INITIAL_PASSWORD");
}

TEST(DiaryLoad, LineEndsBecomeCrLfAndNulCutsTheText)
{
    const struct
    {
        std::string file;
        std::string want;
    } cases[] = {
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\rb\r", "a\r\nb\r\n"},
        {"a\n\rb", "a\r\n\r\nb"},   // LF then CR: two line ends
        {"a\r\r\nb", "a\r\n\r\nb"}, // lone CR, then CR LF
        {"no end", "no end"},
        {std::string("ab\0cd\r\n", 7), "ab"},
        {std::string("\0rest", 5), ""},
        {"", ""},
        {"\xe9\xa0\x80\x1a", "\xe9\xa0\x80\x1a"}, // other bytes stay, Ctrl-Z included
    };
    for (const auto& c : cases)
        EXPECT_EQ(normaliseLoaded(c.file), c.want) << c.file;
}

TEST(DiaryLoad, RefusesMoreThan32758Bytes)
{
    const std::string limit(kMaxLogBytes, 'x');
    EXPECT_EQ(normaliseLoaded(limit), limit);
    EXPECT_EQ(failureOf([&] { normaliseLoaded(limit + "x"); }), kTooLargeText);
    // A NUL early on does not make a large file loadable: the file's size counts.
    EXPECT_EQ(failureOf([&] { normaliseLoaded(std::string(1, '\0') + limit); }), kTooLargeText);
    // Lone LFs growing into CR LF past the limit: what the memo would save could not load.
    EXPECT_EQ(failureOf([&] { normaliseLoaded(std::string(kMaxLogBytes - 1, 'x') + "\n"); }), kTooLargeText);
    EXPECT_EQ(normaliseLoaded(std::string(kMaxLogBytes - 2, 'x') + "\n").size(), kMaxLogBytes);
}

TEST(DiarySave, MemoTextGoesBackUnchanged)
{
    // Every byte but CR and LF survives the way into the memo and back, line ends as CR LF,
    // no line end added and a final one kept.
    std::string allBytes;
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            allBytes += static_cast<char>(b);
    for (const std::string& text : {allBytes, std::string("a\r\nb"), std::string("a\r\nb\r\n"),
                                    std::string("\r\n\r\n"), std::string()}) {
        EXPECT_EQ(toSavedText(toMemoText(text)), text);
        EXPECT_EQ(savedSize(toMemoText(text)), text.size());
    }
    // Line breaks the editor may hold in other forms are saved as CR LF.
    const QString breaks = QStringLiteral("a") + QChar::ParagraphSeparator + QStringLiteral("b") +
                           QChar::LineSeparator + QStringLiteral("c\r\nd");
    EXPECT_EQ(toSavedText(breaks), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(savedSize(breaks), 10u);
    // Characters outside the code page are saved as '?', one byte each.
    EXPECT_EQ(toSavedText(QStringLiteral("\u20ac\u4e2d")), "\x80?");
}

TEST(DiaryAppend, LineEndGoesAfterOrBeforeTheNewLine)
{
    EXPECT_EQ(lineAppendix("", "x"), "x\r\n");
    EXPECT_EQ(lineAppendix("abc\r\n", "x"), "x\r\n");
    EXPECT_EQ(lineAppendix("abc", "x"), "\r\nx");
    EXPECT_EQ(lineAppendix("abc", ""), "\r\n");
}

TEST(DiaryValues, PasswordCapitalsOnlyAToZAndEveryValueIsCutTo255)
{
    const auto v = takeValues(" omega z\xe9\xe4 ", "Jo Name", "pic.bmp");
    EXPECT_EQ(v.LogPassword, " OMEGA Z\xe9\xe4 ");
    EXPECT_EQ(v.LogOwnerName, "Jo Name");
    EXPECT_EQ(v.LogPictureFileName, "pic.bmp");

    const std::string longLine = std::string(255, 'a') + "bcd";
    const auto cut = takeValues(longLine, longLine, longLine);
    EXPECT_EQ(cut.LogPassword, std::string(255, 'A'));
    EXPECT_EQ(cut.LogOwnerName, std::string(255, 'a'));
    EXPECT_EQ(cut.LogPictureFileName, std::string(255, 'a'));
}

using DiaryFile = InFreshFolder;

TEST_F(DiaryFile, TemplateIsWrittenAndReadBackAsTheSameBytes)
{
    EXPECT_FALSE(logExists());
    writeTemplate("OMEGA");
    EXPECT_TRUE(logExists());
    EXPECT_EQ(readFile(path("diary.log")), logTemplate("OMEGA"));
    EXPECT_EQ(readLog(), logTemplate("OMEGA"));
    EXPECT_EQ(QDir(dir_).entryList(QDir::Files), QStringList{"diary.log"});
}

TEST_F(DiaryFile, EitherSpellingReachesOneFile)
{
    writeFile(path("DIARY.LOG"), "upper\n");
    EXPECT_TRUE(logExists());
    EXPECT_EQ(readLog(), "upper\r\n");
    saveLog("saved\r\n");
    EXPECT_EQ(readFile(path("DIARY.LOG")), "saved\r\n");
    EXPECT_EQ(QDir(dir_).entryList(QDir::Files), QStringList{"DIARY.LOG"});
}

TEST_F(DiaryFile, LoadAndSaveFailuresNameTheFile)
{
    EXPECT_EQ(failureOf([] { readLog(); }), "Kann Datei diary.log nicht öffnen");
    writeFile(path("diary.log"), std::string(kMaxLogBytes + 1, 'x'));
    EXPECT_EQ(failureOf([] { readLog(); }), kTooLargeText);

    // A folder of that name is no log: the template cannot be written and nothing saves.
    QFile::remove(path("diary.log"));
    QDir(dir_).mkdir(QStringLiteral("diary.log"));
    EXPECT_FALSE(logExists());
    EXPECT_EQ(failureOf([] { writeTemplate("OMEGA"); }), "Dateizugriff verweigert");
    EXPECT_EQ(failureOf([] { saveLog("x"); }), "Kann Datei diary.log nicht erstellen");
    EXPECT_EQ(QDir(dir_).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

TEST_F(DiaryFile, ANewLogIsTheOwnersAloneAndASaveKeepsTheModeItHas)
{
    const mode_t previous = ::umask(0);
    auto modeOf = [&] {
        struct stat info
        {
        };
        ::stat(QFile::encodeName(path("diary.log")).constData(), &info);
        return info.st_mode & 0777;
    };
    writeTemplate("OMEGA");
    EXPECT_EQ(modeOf(), 0600u);
    QFile::remove(path("diary.log"));
    saveLog("x");
    EXPECT_EQ(modeOf(), 0600u);
    ::chmod(QFile::encodeName(path("diary.log")).constData(), 0640);
    saveLog("y");
    EXPECT_EQ(modeOf(), 0640u);
    ::umask(previous);
}

TEST_F(DiaryFile, OneDiaryAtATimeWorksOnALog)
{
    {
        LogLock first;
        EXPECT_EQ(failureOf([] { LogLock second; }), kLogInUseText);
    }
    LogLock again;
    EXPECT_EQ(QDir(dir_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
}

TEST(DiaryText, OnlyWhatTheCodePageHoldsIsLogText)
{
    EXPECT_TRUE(isLogText(u"Caf\u00e9 \u201cquoted\u201d \u20ac 5\n\u2029\u00ad\t"));
    for (const char16_t* text : {u"\u0142\u00f3d\u017a", u"\U0001F600", u"\u65e5", u"\u200d"})
        EXPECT_FALSE(isLogText(QStringView(text))) << QString::fromUtf16(text).toStdString();
}

TEST_F(DiaryFile, SaveReplacesTheFileALinkPointsTo)
{
    QDir(dir_).mkdir(QStringLiteral("store"));
    writeFile(path("store/real.log"), "old\r\n");
    ASSERT_TRUE(QFile::link(path("store/real.log"), path("diary.log")));
    saveLog("new\r\n");
    EXPECT_EQ(readFile(path("store/real.log")), "new\r\n");
    EXPECT_TRUE(QFileInfo(path("diary.log")).isSymLink());
}

TEST_F(DiaryFile, ALinkAnotherUserPlantedInASharedFolderIsNeitherLockedReadNorWritten)
{
    ::chmod(QFile::encodeName(dir_).constData(), 01777);
    writeFile(path("victim.txt"), "abc");
    ASSERT_TRUE(QFile::link(path("victim.txt"), path("diary.log")));
    ::lchown(QFile::encodeName(path("diary.log")).constData(), 65534, 65534);
    EXPECT_EQ(failureOf([] { LogLock lock; }), "Dateizugriff verweigert");
    EXPECT_EQ(failureOf([] { readLog(); }), "Dateizugriff verweigert");
    EXPECT_EQ(failureOf([] { saveLog("x"); }), "Dateizugriff verweigert");
    EXPECT_EQ(readFile(path("victim.txt")), "abc");
}

TEST_F(DiaryFile, AFullDiskIsSaidAsItIs)
{
    if (::geteuid() != 0 || QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", dir_}) != 0)
        GTEST_SKIP() << "no small file system could be mounted here (needs root)";
    {
        const CurrentDir onTheSmallDisk(dir_); // the folder mounted over
        const std::string log(20000, 'l');
        writeFile(path("diary.log"), log);
        writeFile(path("filler"), std::string(40000, 'f'));
        EXPECT_EQ(failureOf([&] { saveLog(log); }), "Kapazität des Datenträgers erschöpft");
        EXPECT_EQ(readFile(path("diary.log")), log);
    }
    QProcess::execute("umount", {"-l", dir_});
}

TEST(DiaryDates, RegionalFormatsAndTheTwoJoins)
{
    const QDateTime when(QDate(2024, 3, 7), QTime(14, 5, 9));
    const struct
    {
        QLocale locale;
        const char* stamp;
    } cases[] = {
        {QLocale::c(), "3/7/24 2:05:09 PM"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "3/7/24 2:05:09 PM"},
        {QLocale(QLocale::German, QLocale::Germany), "07.03.24 14:05:09"},
        // Time marks and digits the log's code page cannot hold give way to plain numbers.
        {QLocale(QLocale::Japanese, QLocale::Japan), "2024/03/07 14:05:09"},
        {QLocale(QLocale::Arabic, QLocale::Egypt), "2024-03-07 14:05:09"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stampText(regionalFormats(c.locale), when), QString::fromUtf8(c.stamp)) << c.stamp;

    const auto c = regionalFormats(QLocale::c());
    EXPECT_EQ(clockText(c, QDateTime(QDate(2024, 12, 24), QTime(9, 0, 0))),
              QStringLiteral("12/24/24  9:00:00 AM"));
}
