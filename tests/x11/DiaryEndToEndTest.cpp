// quorvant as a user meets it: a real X server with a window manager, real clicks and keys,
// the real clipboard, and diary.log in a fresh folder.

#include "DiaryLog.h"
#include "TestApp.h"
#include "X11Session.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <thread>

using namespace testing_support;
using namespace std::chrono_literals;

// The close button's request as the window manager delivers it to the window (WM_DELETE_WINDOW),
// sent directly so that it arrives also when no window manager happens to manage the window.
void askToClose(const QString& display, const QString& window);

namespace {

// ZT_BIN_DIR is joined to the name at compile time, so every test here starts the same binary.
const QString kProgram = QStringLiteral(ZT_BIN_DIR "/quorvant");
// Picture coordinates plus the panel's place in the window and the picture's in the panel.
constexpr int kPictureOffset = 9 + 2;

// Each test gets a new fixture object, so each has its own X server with a window manager and its
// own empty folder; nothing a test leaves behind reaches the next.
class DiaryEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override { dir_ = makeTempDir(); }

    // Starts quorvant in dir_ under the C locale, the locale the expected stamp below is built
    // with (QLocale::c(), AM/PM). It waits for the Tellavo window, makes it active with --sync so
    // keys reach it, and leaves 300 ms before the first input. The returned Process has to be kept
    // for closeDiary.
    std::unique_ptr<Process> startDiary()
    {
        QStringList env = x_.env();
        env << QStringLiteral("LC_ALL=C") << QStringLiteral("LANG=C");
        auto process = std::make_unique<Process>(kProgram, QStringList{}, env, dir_);
        window_ = x_.waitForWindow(QStringLiteral("Tellavo"));
        EXPECT_FALSE(window_.isEmpty());
        x_.xdotool({"windowactivate", "--sync", window_});
        std::this_thread::sleep_for(300ms);
        return process;
    }

    // Reads the client area's screen position from xwininfo's "Absolute upper-left" lines; the
    // optional minus admits a window partly off screen. Without a match it gives (0,0), and clicks
    // then land relative to the screen's corner.
    QPoint clientOrigin(const QString& window) const
    {
        const QString out = x_.run(QStringLiteral("xwininfo"), {"-id", window}).out;
        const auto m =
            QRegularExpression(
                QStringLiteral("Absolute upper-left X: +(-?\\d+)\\s+Absolute upper-left Y: +(-?\\d+)"))
                .match(out);
        return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint();
    }

    // Picture coordinates become screen ones: with the window at 100,50, clickPicture(20, 60)
    // moves to 131,121 (100 + 11 + 20, 50 + 11 + 60). --sync waits for the pointer to arrive
    // before the click, and the pause leaves 300 ms for the diary to react.
    void clickPicture(int x, int y)
    {
        const QPoint at = clientOrigin(window_) + QPoint(kPictureOffset + x, kPictureOffset + y);
        x_.xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
        x_.xdotool({"click", "1"});
        std::this_thread::sleep_for(300ms);
    }

    void openLog(const QString& typed)
    {
        // Activated first so that the password goes to the diary whatever held the focus before.
        x_.xdotool({"windowactivate", "--sync", window_});
        clickPicture(20, 60); // FILE
        // Type once the prompt is there, one key at a time, as a person types.
        EXPECT_TRUE(waitUntil([&] { return inkIn(QRect(97, 52, 122, 13), QColor(0, 128, 128)) > 20; }, 10000))
            << "no prompt";
        for (QChar c : typed) {
            x_.xdotool({"type", QString(c)});
            std::this_thread::sleep_for(100ms);
        }
        x_.xdotool({"key", "Return"});
        // The memo's teal letters show once the password was taken.
        const bool opened = waitUntil([&] { return memoInk() > 100; }, 10000);
        EXPECT_TRUE(opened) << "the log did not open";
        // With DIARY_SHOT set a failed open leaves the screen in /tmp/diary_fail.png; closeDiary
        // writes the same file.
        if (!opened && qEnvironmentVariableIsSet("DIARY_SHOT"))
            x_.screenshot().save(QStringLiteral("/tmp/diary_fail.png"));
    }

    // Pixels of `colour` in a rectangle of the picture.
    int inkIn(QRect area, const QColor& colour)
    {
        // One screenshot serves the whole count, so every pixel comes from the same moment.
        const QImage shot = x_.screenshot();
        const QPoint origin = clientOrigin(window_) + QPoint(kPictureOffset, kPictureOffset);
        int ink = 0;
        // Both bounds are inclusive: QRect(97, 52, 122, 13) has right 218 and bottom 64, so 122 ×
        // 13 = 1586 pixels are looked at. Colours must match exactly.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (QColor(shot.pixel(origin + QPoint(x, y))) == colour)
                    ++ink;
        return ink;
    }
    // The memo's area, 212 × 100 = 21200 pixels; openLog wants more than 100 of them teal.
    int memoInk() { return inkIn(QRect(88, 151, 212, 100), QColor(0, 128, 128)); }

    // Dark pixels on the upper gold bar: the status line's letters.
    int statusInk()
    {
        const QImage shot = x_.screenshot();
        // With DIARY_SHOT set, each call saves its screenshot under the next number in shots_.
        if (qEnvironmentVariableIsSet("DIARY_SHOT"))
            shot.save(QStringLiteral("/tmp/diary_shot_%1.png").arg(shots_++));
        const QPoint origin = clientOrigin(window_) + QPoint(kPictureOffset, kPictureOffset);
        int ink = 0;
        // Columns 104 to 340 and rows 131 to 139, inclusive: 237 × 9 = 2133 pixels, each counted
        // when its gray value is below 60.
        for (int y = 131; y <= 139; ++y)
            for (int x = 104; x <= 340; ++x)
                if (qGray(shot.pixel(origin + QPoint(x, y))) < 60)
                    ++ink;
        return ink;
    }

    // Sends the request the window manager's close button would send, then allows 10 s; only
    // has_value() is checked, so any exit code counts as ended.
    void closeDiary(Process& process)
    {
        askToClose(x_.display(), window_);
        const bool ended = process.waitFor(10s).has_value();
        if (!ended && qEnvironmentVariableIsSet("DIARY_SHOT"))
            x_.screenshot().save(QStringLiteral("/tmp/diary_fail.png"));
        ASSERT_TRUE(ended) << "quorvant did not end";
    }

    QString path(const QString& name) const { return dir_ + QLatin1Char('/') + name; }

    X11Session x_{1024, 768, true};
    QString dir_;
    QString window_;
    int shots_ = 0;
};

TEST_F(DiaryEndToEnd, FirstRunThenAnEntryIsWrittenBackOnClose)
{
    auto diary = startDiary();
    // The first start writes diary.log itself; the wait ends once the file exists.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(path("diary.log")); }, 5000));
    EXPECT_EQ(readFile(path("diary.log")), diary::logTemplate("OMEGA"));
    EXPECT_GT(statusInk(), 50) << "the new-log status line is not shown";

    // The template's password is OMEGA; the test expects it to open when typed in lower case.
    openLog(QStringLiteral("omega"));
    EXPECT_EQ(statusInk(), 0) << "a press on the picture hides the status line";
    clickPicture(20, 150);  // ADD LOG
    // The click puts the cursor in the memo and Ctrl+End moves it past the stamp ADD LOG wrote, so
    // the words follow the stamp.
    clickPicture(200, 400); // into the memo
    x_.xdotool({"key", "ctrl+End"});
    x_.xdotool({"type", "--delay", "20", "Hello diary"});
    // Taken before the close in the C locale's M/d/yy form: month and day without leading zeros,
    // year in two digits.
    const QString today = QLocale::c().toString(QDate::currentDate(), QStringLiteral("M/d/yy"));
    closeDiary(*diary);

    const std::string log = readFile(path("diary.log"));
    // The saved log: the template's first line, six lines of any content, the first-run note, a
    // blank line, the --- separator, a 12-hour stamp, the owner line with <Name>, and the typed
    // words at the very end with no line ending after them.
    const QRegularExpression entry(QStringLiteral("^OMEGA\r\n(.*\r\n){6}Logbook opend the first "
                                                  "time:\r\n\r\n---\r\n%1 \\d{1,2}:\\d\\d:\\d\\d [AP]M\r\n"
                                                  "Personal Log: <Name>\r\nHello diary$")
                                       .arg(QRegularExpression::escape(today)));
    // fromLatin1 maps each byte to one character, so the pattern's \r\n meet the file's bytes
    // unchanged.
    EXPECT_TRUE(entry.match(QString::fromLatin1(log.data(), static_cast<qsizetype>(log.size()))).hasMatch())
        << log;
}

TEST_F(DiaryEndToEnd, DeleteCutsTheSelectionToTheClipboard)
{
    // The log is written in capitals; the last two checks expect it saved under that name and no
    // lower-case diary.log created.
    writeFile(path("DIARY.LOG"), diary::logTemplate("OMEGA"));
    auto diary = startDiary();
    openLog(QStringLiteral("OMEGA"));
    clickPicture(200, 400);
    // Ctrl+Home and Shift+End select the first line, the password OMEGA; the pauses space the keys
    // out.
    x_.xdotool({"key", "ctrl+Home"});
    std::this_thread::sleep_for(200ms);
    x_.xdotool({"key", "shift+End"});
    std::this_thread::sleep_for(500ms);
    clickPicture(20, 250); // DELETE
    QString clip;
    // The clipboard is polled until xclip prints something; the comparison below reports a
    // failure, not the wait.
    waitUntil(
        [&] {
            clip = x_.run(QStringLiteral("xclip"), {"-selection", "clipboard", "-o"}).out;
            return !clip.isEmpty();
        },
        5000);
    EXPECT_EQ(clip, QStringLiteral("OMEGA"));
    EXPECT_GT(statusInk(), 50);
    closeDiary(*diary);
    // Cutting the first line leaves it empty, so the saved file starts with its line ending.
    EXPECT_EQ(readFile(path("DIARY.LOG")).substr(0, 2), "\r\n");
    EXPECT_FALSE(QFile::exists(path("diary.log")));
}

TEST_F(DiaryEndToEnd, TheImageWindowIsSizedToThePictureWithItsFrame)
{
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(path("pic.bmp"), "BMP"));
    // The log's password line is empty, its owner is Jo and its sixth line names pic.bmp; VIEW is
    // pressed without opening the log.
    writeFile(path("diary.log"), "pw\r\n\r\n\r\n\r\nJo\r\npic.bmp\r\n");
    auto diary = startDiary();
    clickPicture(20, 330); // VIEW
    const QString image = x_.waitForWindow(QStringLiteral("-IMAGE DISPLAY-"));
    ASSERT_FALSE(image.isEmpty());
    // The window manager frames the window; the outer size is the picture's plus 30.
    QSize outer;
    waitUntil(
        [&] {
            // Polled until the frame extents exist. The outer size is the first Width and Height
            // xwininfo prints plus left+right and top+bottom of _NET_FRAME_EXTENTS; with extents
            // of 15 on each side a 200 × 100 window gives 230 × 130.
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
    closeDiary(*diary);
}

} // namespace

#include <X11/Xlib.h>

// Opens a connection of its own to the named display, sends WM_PROTOCOLS with WM_DELETE_WINDOW as
// its first datum, and closes it again. The id must be decimal, as xdotool prints it; toULong's
// default base 10 yields 0 for other text.
void askToClose(const QString& display, const QString& window)
{
    Display* x = XOpenDisplay(display.toLatin1().constData());
    ASSERT_NE(x, nullptr);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(window.toULong());
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask X delivers the event only to the client that created the window;
    // XFlush sends it before the connection closes.
    XSendEvent(x, event.xclient.window, False, NoEventMask, &event);
    XFlush(x);
    XCloseDisplay(x);
}
