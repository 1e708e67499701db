// quorvant as a user meets it: a real X server with a window manager, real clicks and keys,
// the real clipboard, and diary.log in a fresh folder. Nothing is typed that a person would
// not type: the text goes where the diary puts the cursor.

#include "diary/DiaryLog.h"
#include "tests/support/DiaryDriver.h"
#include "tests/support/TestApp.h"
#include "tests/support/X11Session.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// The bar's colour, matched exactly, so any other shade on the bar counts as a letter.
const QColor kGold(231, 189, 0);

// Each test gets a fresh fixture: its own X server with a window manager, an empty folder and a
// DiaryDriver for both. driver_ is declared after x_, so it is destroyed before the server.
class DiaryEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir_ = makeTempDir();
        // Made in SetUp, once dir_ holds the folder the driver is given.
        driver_ = std::make_unique<DiaryDriver>(x_, dir_);
    }

    QString path(const QString& name) const { return dir_ + QLatin1Char('/') + name; }
    std::string log() const { return readFile(path("diary.log")); }
    // One character per byte, so a byte such as 0xF3 stays a single character for the patterns.
    static QString latin1(const std::string& bytes)
    {
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    // A log with the password PW, owner Jo, and `lines` lines of text after the template.
    static std::string longLog(int lines)
    {
        std::string text = "PW\r\nc1\r\nc2\r\nc3\r\nJo\r\npic.bmp\r\n---\r\n";
        for (int i = 1; i <= lines; ++i)
            text += "line " + std::to_string(i) + "\r\n";
        return text;
    }

    X11Session x_{1024, 768, true};
    QString dir_;

    DiaryDriver& diary() { return *driver_; }
    std::unique_ptr<DiaryDriver> driver_;
};

TEST_F(DiaryEndToEnd, AnEntryIsTypedBelowItsStampAndTheLogOpensAgain)
{
    auto process = diary().start();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(path("diary.log")); }, 5000));
    EXPECT_EQ(log(), diary::logTemplate("OMEGA"));
    struct stat info
    {
    };
    // encodeName gives the path in the file system's encoding for stat.
    ASSERT_EQ(::stat(QFile::encodeName(path("diary.log")).constData(), &info), 0);
    // Only the owner's read and write bits may be set.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "line 0 holds the password";
    EXPECT_GT(diary().statusInk(), 50) << "the new-log status line is not shown";

    ASSERT_TRUE(diary().openLog(QStringLiteral("omega")));
    EXPECT_EQ(diary().statusInk(), 0) << "a press on the picture hides the status line";
    diary().clickPicture(20, 150); // ADD LOG
    // No click into the memo: the words go where ADD LOG left the cursor, and the pattern below
    // wants them straight after the owner line.
    diary().type(QStringLiteral("Went hiking"));
    const QString today = QLocale::c().toString(QDate::currentDate(), QStringLiteral("M/d/yy"));
    ASSERT_TRUE(diary().close(*process));

    const QRegularExpression entry(QStringLiteral("^OMEGA\r\n(.*\r\n){6}Logbook opend the first "
                                                  "time:\r\n\r\n---\r\n%1 \\d{1,2}:\\d\\d:\\d\\d [AP]M\r\n"
                                                  "Personal Log: <Name>\r\nWent hiking$")
                                       .arg(QRegularExpression::escape(today)));
    EXPECT_TRUE(entry.match(latin1(log())).hasMatch()) << log();

    // The password line is whole: the next start opens with it.
    process = diary().start();
    EXPECT_TRUE(diary().openLog(QStringLiteral("OMEGA")));
    ASSERT_TRUE(diary().close(*process));
}

TEST_F(DiaryEndToEnd, InALongLogTheEntryIsWrittenAfterTheStampInView)
{
    // Two hundred lines put the log's end, and so the new stamp, far below what the memo first
    // shows.
    writeFile(path("diary.log"), longLog(200));
    auto process = diary().start();
    ASSERT_TRUE(diary().openLog(QStringLiteral("pw")));
    diary().clickPicture(20, 150); // ADD LOG
    const QImage before = diary().picture();
    diary().type(QStringLiteral("Went hiking"));
    // What is typed shows where the memo lies: the view follows the cursor.
    EXPECT_TRUE(waitUntil(
        [&] { return diary().picture().copy(88, 151, 271, 271) != before.copy(88, 151, 271, 271); }, 5000));
    ASSERT_TRUE(diary().close(*process));
    const QRegularExpression entry(
        QStringLiteral("line 200\r\n\r\n---\r\n[^\r\n]+\r\nPersonal Log: Jo\r\nWent hiking$"));
    // On failure only the last 80 bytes are printed, where the entry should be.
    EXPECT_TRUE(entry.match(latin1(log())).hasMatch()) << log().substr(log().size() - 80);
}

TEST_F(DiaryEndToEnd, AtTheLimitNoCharacterGoesInWhateverItIs)
{
    // longLog(0) is 34 bytes, so kMaxLogBytes − 34 x's bring the file exactly to the limit.
    std::string full = longLog(0);
    full += std::string(diary::kMaxLogBytes - full.size(), 'x');
    ASSERT_EQ(full.size(), diary::kMaxLogBytes);
    writeFile(path("diary.log"), full);
    diary().addKeysFor(QStringLiteral("\u00ad") + QString::fromUcs4(U"\U0001F600"));
    auto process = diary().start();
    ASSERT_TRUE(diary().openLog(QStringLiteral("pw")));
    // A plain letter, a soft hyphen, an emoji, Enter.
    diary().type(QStringLiteral("y\u00ad") + QString::fromUcs4(U"\U0001F600"));
    diary().key(QStringLiteral("Return"));
    EXPECT_TRUE(waitUntil([&] { return diary().statusInk() > 50; }, 5000)) << "the refusal is not said";
    ASSERT_TRUE(diary().close(*process));
    EXPECT_EQ(log(), full);
}

TEST_F(DiaryEndToEnd, CharactersTheLogCannotHoldAreRefusedAndTheStampIsWhole)
{
    writeFile(path("diary.log"), longLog(1));
    // ł, ó, d, ź: only ó and d have Latin-1 codes, so the log is expected to end in their bytes
    // 0xF3 and 'd', with the other two refused.
    const QString typed = QStringLiteral("\u0142\u00f3d\u017a");
    diary().addKeysFor(typed);
    // Japanese time marks cannot stand in the log; the stamp is written in what can.
    auto process = diary().start({QStringLiteral("LC_ALL=ja_JP.UTF-8"), QStringLiteral("LANG=ja_JP.UTF-8")});
    ASSERT_TRUE(diary().openLog(QStringLiteral("pw")));
    diary().clickPicture(20, 150); // ADD LOG
    diary().type(typed);
    EXPECT_TRUE(waitUntil([&] { return diary().statusInk() > 50; }, 5000)) << "the refusal is not said";
    ASSERT_TRUE(diary().close(*process));
    const std::string text = log();
    // No '?' anywhere: neither a refused letter nor any part of the stamp may be replaced by one.
    EXPECT_EQ(text.find('?'), std::string::npos) << text;
    // The stamp under this locale: a date of digits and / . - and a time of two-digit fields
    // without AM or PM.
    const QRegularExpression entry(
        QStringLiteral("line 1\r\n\r\n---\r\n[0-9/.-]+ \\d\\d:\\d\\d:\\d\\d\r\nPersonal Log: Jo\r\n\xf3"
                       "d$"));
    EXPECT_TRUE(entry.match(latin1(text)).hasMatch()) << text;
}

TEST_F(DiaryEndToEnd, AfterAFailedLoadTheDiaryDoesNotOpenForWriting)
{
    // One byte over the limit, so the load fails.
    const std::string tooLarge(diary::kMaxLogBytes + 1, 'x');
    writeFile(path("diary.log"), tooLarge);
    // Started here with the C locale; the first window to wait for is the error box captioned VYX
    // Tellavo, answered with Return.
    Process process(QStringLiteral(ZT_BIN_DIR "/quorvant"), {},
                    x_.env() << QStringLiteral("LC_ALL=C") << QStringLiteral("LANG=C"), dir_);
    const QString box = x_.waitForWindow(QStringLiteral("VYX Tellavo"));
    ASSERT_FALSE(box.isEmpty()) << "no error box";
    x_.xdotool({"windowactivate", "--sync", box});
    x_.key("Return");
    ASSERT_TRUE(waitUntil([&] { return x_.windowsNamed(QStringLiteral("VYX Tellavo")).isEmpty(); }, 10000));
    // With the box gone, the driver is attached to the diary's window for the steps below.
    diary().attach();
    EXPECT_TRUE(waitUntil([&] { return diary().statusInk() > 50; }, 5000))
        << "the status line does not say why";

    // The empty prompt matches the empty password of the empty memo: the diary stays shut.
    diary().clickPicture(20, 60); // FILE
    diary().key(QStringLiteral("Return"));
    diary().clickPicture(20, 150); // ADD LOG
    diary().type(QStringLiteral("lost"));
    // Fewer than 10 teal pixels: the typed word did not reach the memo.
    EXPECT_LT(diary().memoInk(), 10);
    EXPECT_GT(diary().statusInk(), 50);
    ASSERT_TRUE(diary().close(process));
    // The file that failed to load is left exactly as it was.
    EXPECT_EQ(log(), tooLarge);
}

TEST_F(DiaryEndToEnd, TheSessionsEndSavesWhatWasTyped)
{
    // Each signal gets its own run on a freshly written longLog(1).
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        writeFile(path("diary.log"), longLog(1));
        auto process = diary().start();
        ASSERT_TRUE(diary().openLog(QStringLiteral("pw")));
        diary().type(QStringLiteral("Until the end"));
        ::kill(process->pid(), signal);
        // Both signals are expected to end the program with exit code 0.
        EXPECT_EQ(process->waitFor(10s), std::optional<int>(0));
        // The typed words are saved right after the log's last line ending.
        EXPECT_EQ(log(), longLog(1) + "Until the end");
        // Hidden files are listed too, so no lock, backup or temporary file may remain beside the
        // log.
        EXPECT_EQ(QDir(dir_).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("diary.log")});
    }
}

TEST_F(DiaryEndToEnd, ASecondDiaryOnTheSameLogIsRefusedAndTheFirstKeepsItsEntries)
{
    writeFile(path("diary.log"), longLog(1));
    auto first = diary().start();
    // Started on the same folder while the first diary runs.
    Process second(QStringLiteral(ZT_BIN_DIR "/quorvant"), {},
                   x_.env() << QStringLiteral("LC_ALL=C") << QStringLiteral("LANG=C"), dir_);
    const QString box = x_.waitForWindow(QStringLiteral("VYX Tellavo"));
    ASSERT_FALSE(box.isEmpty()) << "the second start says nothing";
    // A single Tellavo window: the second start showed its box but no diary.
    EXPECT_EQ(x_.windowsNamed(QStringLiteral("Tellavo")).size(), 1) << "the second diary opened";
    x_.xdotool({"windowactivate", "--sync", box});
    x_.key("Return");
    // Once its box is answered, the second program ends with EXIT_FAILURE.
    EXPECT_EQ(second.waitFor(10s), std::optional<int>(EXIT_FAILURE));

    ASSERT_TRUE(diary().openLog(QStringLiteral("pw")));
    diary().type(QStringLiteral("First"));
    ASSERT_TRUE(diary().close(*first));
    EXPECT_EQ(log(), longLog(1) + "First");

    // A diary that was killed leaves no lock behind.
    auto killed = diary().start();
    ::kill(killed->pid(), SIGKILL);
    killed->waitFor(10s);
    auto next = diary().start();
    ASSERT_TRUE(diary().openLog(QStringLiteral("pw")));
    ASSERT_TRUE(diary().close(*next));
}

TEST_F(DiaryEndToEnd, DeleteCutsTheSelectionToTheClipboard)
{
    // Written in capitals; the last two checks expect it saved back under that name.
    writeFile(path("DIARY.LOG"), diary::logTemplate("OMEGA"));
    auto process = diary().start();
    ASSERT_TRUE(diary().openLog(QStringLiteral("OMEGA")));
    diary().clickPicture(200, 400);
    // Ctrl+Home and Shift+End select the first line, the password OMEGA, which DELETE then cuts.
    diary().key(QStringLiteral("ctrl+Home"));
    diary().key(QStringLiteral("shift+End"));
    diary().clickPicture(20, 250); // DELETE
    QString clip;
    waitUntil(
        [&] {
            clip = x_.run(QStringLiteral("xclip"), {"-selection", "clipboard", "-o"}).out;
            return !clip.isEmpty();
        },
        5000);
    EXPECT_EQ(clip, QStringLiteral("OMEGA"));
    EXPECT_GT(diary().statusInk(), 50);
    ASSERT_TRUE(diary().close(*process));
    EXPECT_EQ(readFile(path("DIARY.LOG")).substr(0, 2), "\r\n");
    EXPECT_FALSE(QFile::exists(path("diary.log")));
}

TEST_F(DiaryEndToEnd, TheImageWindowIsSizedToThePictureWithItsFrame)
{
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(path("pic.bmp"), "BMP"));
    // The password line is empty and VIEW is pressed without opening the log.
    writeFile(path("diary.log"), "pw\r\n\r\n\r\n\r\nJo\r\npic.bmp\r\n");
    auto process = diary().start();
    diary().clickPicture(20, 330); // VIEW
    const QString image = x_.waitForWindow(QStringLiteral("-IMAGE DISPLAY-"));
    ASSERT_FALSE(image.isEmpty());
    // The window manager frames the window; the outer size is the picture's plus 30.
    QSize outer;
    waitUntil(
        [&] {
            // Polled because the frame extents may be set only after the window shows; the outer
            // size adds left+right and top+bottom of _NET_FRAME_EXTENTS to the first Width and
            // Height.
            const QString info = x_.run(QStringLiteral("xwininfo"), {"-id", image, "-frame"}).out;
            const QString extents = x_.run(QStringLiteral("xprop"), {"-id", image, "_NET_FRAME_EXTENTS"}).out;
            const auto w = QRegularExpression(QStringLiteral("Width: (\\d+)")).match(info);
            const auto h = QRegularExpression(QStringLiteral("Height: (\\d+)")).match(info);
            const auto e =
                QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extents);
            if (!w.hasMatch() || !h.hasMatch() || !e.hasMatch())
                return false;
            outer = QSize(w.captured(1).toInt() + e.captured(1).toInt() + e.captured(2).toInt(),
                          h.captured(1).toInt() + e.captured(3).toInt() + e.captured(4).toInt());
            return outer == QSize(230, 130);
        },
        5000);
    EXPECT_EQ(outer, QSize(230, 130));
    ASSERT_TRUE(diary().close(*process));
}

// The first password is shown only on the status line: it lies whole on the gold bar, with
// gold after its last letter, at both scales.
TEST(DiaryStatusLine, TheFirstStartsTextLiesWholeOnTheGoldBar)
{
    // Each scale gets its own X server, folder and driver.
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        X11Session x(1024, 1100, true);
        const QString dir = makeTempDir();
        DiaryDriver diary(x, dir, scale);
        auto process = diary.start();
        ASSERT_TRUE(waitUntil([&] { return diary.statusInk() > 50; }, 5000));
        const QImage shown = diary.picture();
        if (qEnvironmentVariableIsSet("DIARY_SHOT"))
            shown.save(QStringLiteral("/tmp/diary_status_%1.png").arg(scale));
        // Letters are whatever is not gold where the bar is gold.
        int lastInk = -1;
        // A column counts only where row 130 is gold, so nothing off the bar is taken for a
        // letter; lastInk ends as the rightmost column with a non-gold pixel in rows 131 to 139.
        for (int y = 131; y <= 139; ++y)
            for (int px = 101; px <= 374; ++px)
                if (QColor(shown.pixel(px, 130)) == kGold && QColor(shown.pixel(px, y)) != kGold)
                    lastInk = std::max(lastInk, px);
        ASSERT_GT(lastInk, 200) << "the text is far too short";
        // Nothing of the text may run to the bar's end: gold follows the last letter.
        for (int px = lastInk + 1; px <= 345; ++px)
            EXPECT_EQ(QColor(shown.pixel(px, 135)), kGold) << px;
        EXPECT_LE(lastInk, 342);
        ASSERT_TRUE(diary.close(*process));
    }
}

} // namespace
