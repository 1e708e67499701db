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

namespace {

const QString kProgram = QStringLiteral(ZT_BIN_DIR "/quorvant");
// Picture coordinates plus the panel's place in the window and the picture's in the panel.
constexpr int kPictureOffset = 9 + 2;

class DiaryEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override { dir_ = makeTempDir(); }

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

    QPoint clientOrigin(const QString& window) const
    {
        const QString out = x_.run(QStringLiteral("xwininfo"), {"-id", window}).out;
        const auto m =
            QRegularExpression(
                QStringLiteral("Absolute upper-left X: +(-?\\d+)\\s+Absolute upper-left Y: +(-?\\d+)"))
                .match(out);
        return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint();
    }

    void clickPicture(int x, int y)
    {
        const QPoint at = clientOrigin(window_) + QPoint(kPictureOffset + x, kPictureOffset + y);
        x_.xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
        x_.xdotool({"click", "1"});
        std::this_thread::sleep_for(200ms);
    }

    void openLog(const QString& typed)
    {
        clickPicture(20, 60); // FILE
        x_.xdotool({"type", "--delay", "30", typed});
        x_.xdotool({"key", "Return"});
        std::this_thread::sleep_for(200ms);
    }

    // Dark pixels on the upper gold bar: the status line's letters.
    int statusInk()
    {
        const QImage shot = x_.screenshot();
        if (qEnvironmentVariableIsSet("DIARY_SHOT"))
            shot.save(QStringLiteral("/tmp/diary_shot_%1.png").arg(shots_++));
        const QPoint origin = clientOrigin(window_) + QPoint(kPictureOffset, kPictureOffset);
        int ink = 0;
        for (int y = 131; y <= 139; ++y)
            for (int x = 104; x <= 340; ++x)
                if (qGray(shot.pixel(origin + QPoint(x, y))) < 60)
                    ++ink;
        return ink;
    }

    void closeDiary(Process& process)
    {
        x_.xdotool({"windowactivate", "--sync", window_});
        x_.xdotool({"key", "--window", window_, "alt+F4"});
        ASSERT_TRUE(process.waitFor(10s).has_value()) << "quorvant did not end";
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
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(path("diary.log")); }, 5000));
    EXPECT_EQ(readFile(path("diary.log")), diary::logTemplate("OMEGA"));
    EXPECT_GT(statusInk(), 50) << "the new-log status line is not shown";

    openLog(QStringLiteral("omega"));
    EXPECT_EQ(statusInk(), 0) << "a press on the picture hides the status line";
    clickPicture(20, 150);  // ADD LOG
    clickPicture(200, 400); // into the memo
    x_.xdotool({"key", "ctrl+End"});
    x_.xdotool({"type", "--delay", "20", "Hello diary"});
    const QString today = QLocale::c().toString(QDate::currentDate(), QStringLiteral("M/d/yy"));
    closeDiary(*diary);

    const std::string log = readFile(path("diary.log"));
    const QRegularExpression entry(QStringLiteral("^OMEGA\r\n(.*\r\n){6}Logbook opend the first "
                                                  "time:\r\n\r\n---\r\n%1 \\d{1,2}:\\d\\d:\\d\\d [AP]M\r\n"
                                                  "Personal Log: <Name>\r\nHello diary$")
                                       .arg(QRegularExpression::escape(today)));
    EXPECT_TRUE(entry.match(QString::fromLatin1(log.data(), static_cast<qsizetype>(log.size()))).hasMatch())
        << log;
}

TEST_F(DiaryEndToEnd, DeleteCutsTheSelectionToTheClipboard)
{
    writeFile(path("DIARY.LOG"), diary::logTemplate("OMEGA"));
    auto diary = startDiary();
    openLog(QStringLiteral("OMEGA"));
    clickPicture(200, 400);
    x_.xdotool({"key", "ctrl+Home", "shift+End"});
    clickPicture(20, 250); // DELETE
    const CommandResult clip = x_.run(QStringLiteral("xclip"), {"-selection", "clipboard", "-o"});
    EXPECT_EQ(clip.out, QStringLiteral("OMEGA"));
    EXPECT_GT(statusInk(), 50);
    closeDiary(*diary);
    EXPECT_EQ(readFile(path("DIARY.LOG")).substr(0, 2), "\r\n");
    EXPECT_FALSE(QFile::exists(path("diary.log")));
}

TEST_F(DiaryEndToEnd, TheImageWindowIsSizedToThePictureWithItsFrame)
{
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(path("pic.bmp"), "BMP"));
    writeFile(path("diary.log"), "pw\r\n\r\n\r\n\r\nJo\r\npic.bmp\r\n");
    auto diary = startDiary();
    clickPicture(20, 330); // VIEW
    const QString image = x_.waitForWindow(QStringLiteral("-IMAGE DISPLAY-"));
    ASSERT_FALSE(image.isEmpty());
    // The window manager frames the window; the outer size is the picture's plus 30.
    QSize outer;
    waitUntil(
        [&] {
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
