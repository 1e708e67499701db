// The diary window under the offscreen platform: first run, load and save through the real
// window, the click zones at their bounds, the prompt, the entry stamp, the clock, the status
// line, the image window and the about box. Presses go to the window as the system delivers
// them, so a label lying over the picture takes the press as it would for a user.

#include "diary/DiaryLog.h"
#include "diary/Forms.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestApp.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using testing_support::CurrentDir;
using testing_support::makeTempDir;
using testing_support::readFile;
using testing_support::ScriptedDialogs;
using testing_support::writeFile;

namespace {

// The log template with the password OMEGA, the one a first run writes when no initial password is
// set in the environment.
const std::string kTemplate = diary::logTemplate("OMEGA");
// The status texts that several tests compare.
const QString kNotLoaded = QStringLiteral("DIARY.LOG NOT LOADED - NO ACCESS!");
const QString kLogFull = QStringLiteral("LOG FULL - TEXT NOT ADDED.");
const QString kNotInCodePage = QStringLiteral("CHARACTER NOT POSSIBLE IN LOG.");

// The three ways text reaches the memo: a key, an input method, the clipboard.
struct MemoInput
{
    // The memo all three inputs go to.
    diary::LogMemo& memo;
    // Key_unknown with a text makes the press count only by the text it carries.
    void key(const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(&memo, &press);
    }
    // A commit string, as an input method delivers finished text.
    void commit(const QString& text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(&memo, &event);
    }
    // Goes through the system clipboard and the memo's own paste, as a user's paste does.
    void paste(const QString& text)
    {
        QApplication::clipboard()->setText(text);
        memo.paste();
    }
};
// A log whose empty password opens it and lets ADD LOG stamp from the start.
const std::string kOpenLog = "\r\nc1\r\nc2\r\nc3\r\nJo Owner\r\npic.bmp\r\n---\r\n";

// Each test runs in a fresh temporary folder that is made current, so diary.log is read and
// written there.
class DiaryWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Makes sure the application object exists before any window.
        testing_support::testApp();
        dir_ = makeTempDir();
        inDir_.emplace(dir_);
    }

    void TearDown() override
    {
        // The windows go before the folder change is undone, the reverse of SetUp.
        forms_.reset();
        inDir_.reset();
    }

    // Starts the program's windows in their order and shows the diary window. A start after
    // another one is a new run of the program: the windows of the last one are gone first.
    void start(const std::optional<std::string>& log)
    {
        // The windows of an earlier run are gone before the new log is written.
        forms_.reset();
        // std::nullopt writes no log, which makes this a first run.
        if (log)
            writeFile(path("diary.log"), *log);
        forms_ = std::make_unique<diary::DiaryForms>();
        // A plain pointer into forms_, valid until the next start() or TearDown.
        form_ = forms_->form1.get();
        form_->show();
        // One pass of the event loop lets the show finish before the test presses.
        QApplication::processEvents();
    }

    QString path(const QString& name) const { return dir_ + QLatin1Char('/') + name; }

    // A press at picture coordinates, delivered to the window at that point.
    void press(int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        // The press is delivered to the window at the mapped point, so a label lying over the
        // picture there receives it, as it would for a user.
        const QPoint at = form_->Image1->mapTo(form_, QPoint(x, y));
        QTest::mouseClick(form_->windowHandle(), button, {}, at);
    }
    void doubleClick(int x, int y)
    {
        const QPoint at = form_->Image1->mapTo(form_, QPoint(x, y));
        // The same mapping as press(), for a double-click.
        QTest::mouseDClick(form_->windowHandle(), Qt::LeftButton, {}, at);
    }

    // Types as a keyboard does, also letters beyond ASCII.
    static void type(QWidget* widget, const QString& text)
    {
        for (QChar c : text) {
            // ASCII letters go as key clicks; any other character goes as a key event carrying
            // just its text, which keyClick cannot send.
            if (c.unicode() < 0x80) {
                QTest::keyClick(widget, c.toLatin1());
            } else {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(widget, &press);
            }
        }
    }

    void typePassword(const QString& text)
    {
        type(form_->Edit1, text);
        // Return ends the prompt and makes it check the password.
        QTest::keyClick(form_->Edit1, Qt::Key_Return);
    }

    // A hidden status line counts as empty.
    QString status() const { return form_->Label2->isVisible() ? form_->Label2->text() : QString(); }
    // savedText holds the file's bytes with CR LF line ends; memoText turns them back into the
    // memo's text with '\n'.
    QString memoText() const { return diary::toMemoText(form_->Memo1->savedText()); }
    // Every stamp writes "Personal Log: " once, so counting it counts stamps.
    int stamps() const { return static_cast<int>(memoText().count(QStringLiteral("Personal Log: "))); }

    void writeBitmap(const QString& name, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        // The ASSERT stops only this helper, not the test that called it.
        ASSERT_TRUE(image.save(path(name), "BMP"));
    }

    // Declared first, so on destruction it outlives the forms that ask it.
    ScriptedDialogs dialogs;
    std::unique_ptr<diary::DiaryForms> forms_;
    diary::TForm1* form_ = nullptr;
    QString dir_;
    std::optional<CurrentDir> inDir_;
};

TEST_F(DiaryWindow, FirstRunWritesTheTemplateAndSaysSo)
{
    // The initial password comes from this environment variable, and it is removed again right
    // after the start so the other tests do not see it.
    qputenv("QUORVANT_INITIAL_PASSWORD", "Sesam");
    start(std::nullopt);
    qunsetenv("QUORVANT_INITIAL_PASSWORD");
    // Stored and shown as the prompt turns it when it is typed.
    EXPECT_EQ(status(), QStringLiteral("NEW LOGFILE GENERATED. (PASSWORD SESAM !)"));
    // The new log is the template with the password in capitals.
    EXPECT_EQ(readFile(path("diary.log")), diary::logTemplate("SESAM"));
    EXPECT_EQ(form_->LogPassword, "SESAM");
    EXPECT_EQ(form_->LogOwnerName, "<Name>");
    EXPECT_EQ(form_->LogPictureFileName, "<Picture-Filename (for view function)>");
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("Tellavo"));
    // The window's size is checked as made.
    EXPECT_EQ(form_->size(), QSize(397, 478));
    EXPECT_TRUE(form_->Memo1->isHidden());
}

// Every byte from 1 to 255 except CR and LF is kept, LF line ends are written back as CR LF, and
// the NUL ends the text, so "lost" is dropped.
TEST_F(DiaryWindow, AnExistingLogIsNotRewrittenAtStartAndAnUnchangedRunSavesItsBytes)
{
    // LF line ends become CR LF and the NUL ends the text; everything else comes back as it was.
    std::string odd;
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            odd += static_cast<char>(b);
    start("pw\nline1\n" + odd + "\nlast" + std::string(1, '\0') + "lost");
    EXPECT_EQ(status(), QString());
    // After start the file still begins with the LF-only first line, so the start did not write
    // it.
    EXPECT_EQ(readFile(path("diary.log")).substr(0, 3), "pw\n");
    form_->close();
    // Closing saves the memo as it was loaded.
    EXPECT_EQ(readFile(path("diary.log")), "pw\r\nline1\r\n" + odd + "\r\nlast");
}

TEST_F(DiaryWindow, AFailedLoadIsReportedAndNeverOverwritten)
{
    // One byte over the limit, so loading fails with the size message.
    const std::string tooLarge(diary::kMaxLogBytes + 1, 'x');
    dialogs.answerMessage(platform::Button::Ok);
    start(tooLarge);
    EXPECT_EQ(dialogs.messageTexts(), std::vector<QString>{QStringLiteral("Text ist größer als 32 KB.")});
    // Nothing was loaded, so the password is empty.
    EXPECT_TRUE(form_->LogPassword.empty());
    EXPECT_EQ(status(), kNotLoaded);

    // The empty prompt equals the empty password, yet nothing opens and nothing is stamped:
    // an entry written now could never be saved.
    press(20, 60);
    typePassword(QString());
    EXPECT_FALSE(form_->Memo1->isVisible());
    EXPECT_EQ(status(), kNotLoaded);
    // The ADD LOG zone, which does not stamp either.
    press(20, 150);
    EXPECT_EQ(stamps(), 0);
    EXPECT_EQ(status(), kNotLoaded);
    // The close succeeds and leaves the file that could not be loaded untouched.
    EXPECT_TRUE(form_->close());
    EXPECT_EQ(readFile(path("diary.log")), tooLarge);
}

TEST_F(DiaryWindow, TheDiaryOpensAtItsEndAndTheStampPutsTheCursorBelowIt)
{
    std::string log = "PW\r\nc1\r\nc2\r\nc3\r\nJo\r\npic.bmp\r\n";
    for (int i = 1; i <= 200; ++i)
        log += "line " + std::to_string(i) + "\r\n";
    start(log);
    press(20, 60);
    typePassword(QStringLiteral("pw"));
    ASSERT_TRUE(form_->Memo1->isVisible());
    EXPECT_EQ(form_->focusWidget(), form_->Memo1);
    EXPECT_TRUE(form_->Memo1->textCursor().atEnd());
    // 200 lines do not fit the memo, so a view at its end is scrolled down.
    EXPECT_GT(form_->Memo1->verticalScrollBar()->value(), 0) << "the view stays at the top";

    // The user moves up, then stamps: the typing goes below the stamp, in view.
    form_->Memo1->moveCursor(QTextCursor::Start);
    press(20, 150);
    EXPECT_EQ(form_->focusWidget(), form_->Memo1);
    type(form_->Memo1, QStringLiteral("Went hiking"));
    // The stamp begins with an empty line and "---" after the last line of the log.
    EXPECT_TRUE(memoText().contains(QStringLiteral("line 200\n\n---\n")));
    EXPECT_TRUE(memoText().endsWith(QStringLiteral("\nPersonal Log: Jo\nWent hiking")));
    EXPECT_TRUE(memoText().startsWith(QStringLiteral("PW\n")));
    const QRect cursor = form_->Memo1->cursorRect();
    // The cursor below the stamp lies inside the visible area.
    EXPECT_TRUE(form_->Memo1->viewport()->rect().contains(cursor)) << "the entry is out of sight";
}

// The limit is counted in the bytes of the file's code page, whether the text is typed, comes from
// an input method or is pasted.
TEST_F(DiaryWindow, EveryInsertionIsMeasuredInTheBytesOfTheFileAndItsCodePage)
{
    // One byte free.
    const std::string body(diary::kMaxLogBytes - 1 - 2, 'x');
    start("\r\n" + body);
    press(20, 60);
    typePassword(QString());
    ASSERT_TRUE(form_->Memo1->isVisible());
    MemoInput memo{*form_->Memo1};

    // Characters the file cannot hold are refused whatever way they come, with a word.
    const QString notInCodePage[] = {QStringLiteral("\u0142"), QString::fromUcs4(U"\U0001F600"),
                                     QStringLiteral("\u65e5")};
    for (const QString& c : notInCodePage) {
        // The status line is hidden each round, so the message shown is this round's.
        form_->Label2->hide();
        memo.key(c);
        memo.commit(c);
        // Pasting "ok" together with a character the log cannot hold enters nothing at all.
        memo.paste(QStringLiteral("ok") + c);
        EXPECT_EQ(status(), kNotInCodePage) << c.toStdString();
    }
    // None of the refused input reached the memo.
    EXPECT_EQ(form_->Memo1->savedText(), "\r\n" + body);

    // At the last byte: a soft hyphen goes in; then nothing more, whatever it is.
    memo.key(QStringLiteral("\u00ad"));
    EXPECT_EQ(form_->Memo1->savedText().size(), diary::kMaxLogBytes);
    EXPECT_EQ(form_->Memo1->savedText().back(), '\xad');
    form_->Label2->hide();
    // With no byte left, even a plain letter brings the full message.
    memo.key(QStringLiteral("y"));
    EXPECT_EQ(status(), kLogFull);
    // Nothing goes in by any of the three ways, whatever the character.
    for (const QString& c : {QStringLiteral("y"), QStringLiteral("\u00ad"), QStringLiteral("\u200d"),
                             QStringLiteral("\ue000"), QStringLiteral("\n")}) {
        memo.key(c);
        memo.commit(c);
        memo.paste(c);
    }
    // A Return needs two bytes, so it is refused too.
    QTest::keyClick(form_->Memo1, Qt::Key_Return);
    EXPECT_EQ(form_->Memo1->savedText().size(), diary::kMaxLogBytes);
    form_->close();
    // The saved file is exactly at the limit.
    EXPECT_EQ(readFile(path("diary.log")).size(), diary::kMaxLogBytes);
}

TEST_F(DiaryWindow, EveryStatusTextLiesWholeOnTheBarOrShowsItsStartAndEnd)
{
    // The gold bar ends at panel X 347.
    const int barEnd = 347;
    start(std::nullopt);
    EXPECT_EQ(status(), QStringLiteral("NEW LOGFILE GENERATED. (PASSWORD OMEGA !)"));
    EXPECT_LE(form_->Label2->geometry().right(), barEnd);
    // The first-run text fits the bar whole, at its full width.
    EXPECT_GE(form_->Label2->width(), form_->Label2->sizeHint().width());

    // Wide letters, yet one line of the memo, so it is the picture name whole.
    const std::string name = "A" + std::string(18, 'W') + "Z.BMP";
    start("\r\nc1\r\nc2\r\nc3\r\nJo\r\n" + name + "\r\n");
    ASSERT_EQ(form_->LogPictureFileName, name);
    press(20, 330);
    const QString shown = status();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("IMAGE FILE AWW"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("WZ.BMP NOT FOUND."))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_EQ(form_->Label2->toolTip(),
              QStringLiteral("IMAGE FILE %1 NOT FOUND.").arg(QString::fromStdString(name)));
    EXPECT_LE(form_->Label2->geometry().right(), barEnd);

    for (const QString& text :
         {QStringLiteral("INVALID PASSWORD - NO ACCESS!"), QStringLiteral("SEE README.TXT FOR DETAILS."),
          QStringLiteral("DISPLAYING IMAGE..."), QStringLiteral("SELECTED TEXT IS DELETED."), kNotLoaded,
          kLogFull, kNotInCodePage}) {
        // Each of the other texts, measured in the form's 9-point font from x 105, ends by the
        // bar's end.
        QFontMetrics metrics(diary::formFont(9));
        EXPECT_LE(105 + metrics.horizontalAdvance(text), barEnd) << text.toStdString();
    }
}

// The session manager's request saves the memo but leaves the window open.
TEST_F(DiaryWindow, TheSessionManagersRequestSavesWithoutClosing)
{
    start(kOpenLog);
    // The text typed at the end is saved after the loaded bytes, with no line end added.
    form_->Memo1->moveCursor(QTextCursor::End);
    type(form_->Memo1, QStringLiteral("typed"));
    form_->commitData();
    EXPECT_EQ(readFile(path("diary.log")), kOpenLog + "typed");
    EXPECT_TRUE(form_->isVisible());
}

TEST_F(DiaryWindow, AFailedSaveKeepsTheWindowOpenUntilTheNextClose)
{
    start(kTemplate);
    // A folder where the log was makes writing the file fail.
    QFile::remove(path("diary.log"));
    QDir(dir_).mkdir(QStringLiteral("diary.log"));
    dialogs.answerMessage(platform::Button::Ok);
    // The close is refused, the message names the file and the window stays.
    EXPECT_FALSE(form_->close());
    EXPECT_EQ(dialogs.messageTexts(),
              std::vector<QString>{QStringLiteral("Kann Datei diary.log nicht erstellen.")});
    EXPECT_TRUE(form_->isVisible());
    QDir(dir_).rmdir(QStringLiteral("diary.log"));
    // With the folder gone the next close saves and succeeds.
    EXPECT_TRUE(form_->close());
    EXPECT_EQ(readFile(path("diary.log")), kTemplate);
}

TEST_F(DiaryWindow, ValuesComeFromTheLinesAsTheMemoShowsThem)
{
    // Fewer than six lines: the missing values are empty.
    start("secret\r\nc1\r\nc2");
    // The password is taken from the first line in capitals, and the missing lines give empty
    // values.
    EXPECT_EQ(form_->LogPassword, "SECRET");
    EXPECT_EQ(form_->LogOwnerName, "");
    EXPECT_EQ(form_->LogPictureFileName, "");

    // A name too wide for the memo wraps: line 5 is the rest of the name.
    const std::string name = "Maximiliane Wilhelmine Friederike Theodora von Hohenzollern-Sigmaringen";
    start("pw\r\nc1\r\nc2\r\nc3\r\n" + name + "\r\npic.bmp\r\n");
    EXPECT_NE(form_->LogOwnerName, name);
    EXPECT_EQ(name.rfind(form_->LogOwnerName, 0), 0u) << form_->LogOwnerName;
    EXPECT_NE(form_->LogPictureFileName, "pic.bmp");
    EXPECT_NE(name.find(form_->LogPictureFileName), std::string::npos) << form_->LogPictureFileName;

    // The counting agrees with what the shown memo lays out.
    press(20, 60);
    typePassword(QStringLiteral("pw"));
    ASSERT_TRUE(form_->Memo1->isVisible());
    // The memo is laid out before its lines are counted.
    QApplication::processEvents();
    int shown = 0;
    // Adds up the laid-out lines of every block; shownLineCount must agree with this sum.
    for (QTextBlock b = form_->Memo1->document()->begin(); b.isValid(); b = b.next())
        shown += b.layout()->lineCount();
    EXPECT_EQ(shown, form_->Memo1->shownLineCount());
}

TEST_F(DiaryWindow, ThePromptTakesCapitalsAndOpensOnTheRightPassword)
{
    start(kTemplate);
    press(20, 60);
    EXPECT_TRUE(form_->Label1->isVisible());
    EXPECT_TRUE(form_->Edit1->isVisible());
    EXPECT_EQ(form_->focusWidget(), form_->Edit1);
    QTest::keyClicks(form_->Edit1, QStringLiteral("omEga"));
    // Letters are turned into capitals as they are typed, and the field is masked with '+'.
    EXPECT_EQ(form_->Edit1->text(), QStringLiteral("OMEGA"));
    EXPECT_EQ(form_->Edit1->displayText(), QStringLiteral("+++++"));
    QTest::keyClick(form_->Edit1, Qt::Key_Return);
    EXPECT_TRUE(form_->Memo1->isVisible());
    EXPECT_FALSE(form_->Label1->isVisible());
    EXPECT_FALSE(form_->Edit1->isVisible());
    // The field keeps the password after opening, which is what lets ADD LOG stamp.
    EXPECT_EQ(form_->Edit1->text(), QStringLiteral("OMEGA"));

    // FILE again: the memo stays, the field is empty, so stamping stops.
    press(20, 60);
    EXPECT_TRUE(form_->Memo1->isVisible());
    EXPECT_EQ(form_->Edit1->text(), QString());
    press(20, 150);
    EXPECT_EQ(stamps(), 0);

    // A wrong password while the memo was shown hides it.
    typePassword(QStringLiteral("ALPHA"));
    EXPECT_FALSE(form_->Memo1->isVisible());
    EXPECT_FALSE(form_->Edit1->isVisible());
    EXPECT_EQ(status(), QStringLiteral("INVALID PASSWORD - NO ACCESS!"));
}

TEST_F(DiaryWindow, PasswordsCompareExactlyAfterCapitals)
{
    const struct
    {
        std::string line0;
        QString typed;
        bool opens;
    } cases[] = {
        {"omega", QStringLiteral("OMEGA"), true},
        {" ab ", QStringLiteral(" ab "), true}, // spaces kept on both sides
        {" ab ", QStringLiteral("ab"), false},
        {"\xe9t\xe9", QStringLiteral("\u00e9t\u00e9"), false}, // the prompt makes É, the log keeps é
        {"", QString(), true},
        {"omega", QString(), false},
    };
    for (const auto& c : cases) {
        // Each case is a new run whose log holds only the password line.
        start(c.line0 + "\r\n");
        press(20, 60);
        typePassword(c.typed);
        EXPECT_EQ(form_->Memo1->isVisible(), c.opens) << c.line0;
    }
}

TEST_F(DiaryWindow, AddLogStampsOnlyWhileThePasswordStandsInThePrompt)
{
    start(kTemplate);
    // The field does not hold the password yet, so nothing is stamped.
    press(20, 150);
    EXPECT_EQ(stamps(), 0);
    press(20, 60);
    typePassword(QStringLiteral("omega"));
    const QString before = memoText();
    const QDateTime now = QDateTime::currentDateTime();
    // The right button stamps as well.
    press(20, 150, Qt::RightButton); // every button acts as the left one
    const QString added = memoText().mid(before.size());
    const auto formats = diary::regionalFormats();
    // The stamp may fall in the next second after `now`, so both texts are accepted.
    const QStringList possible = {diary::stampText(formats, now), diary::stampText(formats, now.addSecs(1))};
    const QStringList lines = added.split(QLatin1Char('\n'));
    // The added text is an empty line, "---", the stamp, the owner line and an empty last piece
    // from the final line end.
    ASSERT_EQ(lines.size(), 5) << added.toStdString();
    EXPECT_EQ(lines[0], QString());
    EXPECT_EQ(lines[1], QStringLiteral("---"));
    EXPECT_TRUE(possible.contains(lines[2])) << lines[2].toStdString();
    EXPECT_EQ(lines[3], QStringLiteral("Personal Log: <Name>"));
    EXPECT_EQ(lines[4], QString()); // the log keeps ending with a line end

    // The double-click counts as two presses, so 1 + 2 = 3 stamps.
    doubleClick(20, 150);
    EXPECT_EQ(stamps(), 3);
}

TEST_F(DiaryWindow, AnEmptyPasswordStampsFromTheStartEvenWithTheMemoHidden)
{
    // The empty password equals the empty prompt, so ADD LOG stamps at once without the memo being
    // shown.
    start("\r\nc1\r\nc2\r\nc3\r\nJo\r\npic\r\nno end");
    press(20, 150, Qt::MiddleButton);
    EXPECT_TRUE(form_->Memo1->isHidden());
    // The stamp's empty line only ends the last line, which had no line end.
    EXPECT_TRUE(memoText().startsWith(QStringLiteral("\nc1\nc2\nc3\nJo\npic\nno end\n---\n")));
    EXPECT_TRUE(memoText().endsWith(QStringLiteral("\nPersonal Log: Jo\n")));
}

TEST_F(DiaryWindow, TheMemoNeverHoldsMoreThanCanBeLoadedAgain)
{
    // Three bytes free: the stamp's empty line fits, "---" does not; the first line stays.
    const std::string body(diary::kMaxLogBytes - 3 - 2, 'x');
    start("\r\n" + body);
    dialogs.answerMessage(platform::Button::Ok);
    press(20, 150);
    // The failed line is reported once, and what was inserted before it stays.
    EXPECT_EQ(dialogs.messageTexts(), std::vector<QString>{QStringLiteral("Kann Zeile nicht einfügen.")});
    EXPECT_EQ(form_->Memo1->savedText(), "\r\n" + body + "\r\n");
    EXPECT_EQ(form_->Memo1->savedText().size(), diary::kMaxLogBytes - 1);

    // One byte left: typing takes one character, Enter (two bytes) and pasting nothing more.
    form_->Memo1->show();
    form_->Memo1->moveCursor(QTextCursor::End);
    QTest::keyClicks(form_->Memo1, QStringLiteral("ab"));
    QTest::keyClick(form_->Memo1, Qt::Key_Return);
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    form_->Memo1->paste();
    EXPECT_EQ(form_->Memo1->savedText().size(), diary::kMaxLogBytes);
    EXPECT_TRUE(memoText().endsWith(QStringLiteral("\na")));

    // Typing over a selection frees its bytes first.
    form_->Memo1->moveCursor(QTextCursor::End);
    // With the last "a" selected, "y" replaces it using the byte it frees and "z" finds no room.
    form_->Memo1->moveCursor(QTextCursor::Left, QTextCursor::KeepAnchor);
    QTest::keyClicks(form_->Memo1, QStringLiteral("yz"));
    EXPECT_TRUE(memoText().endsWith(QStringLiteral("\ny")));
    form_->close();
    // The saved file is exactly at the limit.
    EXPECT_EQ(readFile(path("diary.log")).size(), diary::kMaxLogBytes);
}

TEST_F(DiaryWindow, DateSwitchesTheClockAndTheFirstTextIsTheScanMessage)
{
    start(kTemplate);
    // The DATE zone switches the clock on; its first text is the scan message.
    press(20, 300);
    EXPECT_TRUE(form_->Label3->isVisible());
    EXPECT_TRUE(form_->Timer1->isActive());
    EXPECT_EQ(form_->Label3->text(), QStringLiteral("SCANNIG FOR ORV-TIMESIGNAL"));
    const auto formats = diary::regionalFormats();
    const QDateTime start = QDateTime::currentDateTime();
    // Waits up to 3 seconds for the timer to replace the first text.
    QTRY_VERIFY_WITH_TIMEOUT(form_->Label3->text() != QStringLiteral("SCANNIG FOR ORV-TIMESIGNAL"), 3000);
    QStringList possible;
    // The first tick may come up to three seconds after `start`, so each of those seconds is
    // accepted.
    for (int s = 0; s <= 3; ++s)
        possible << diary::clockText(formats, start.addSecs(s));
    EXPECT_TRUE(possible.contains(form_->Label3->text())) << form_->Label3->text().toStdString();

    press(20, 300);
    EXPECT_FALSE(form_->Label3->isVisible());
    EXPECT_FALSE(form_->Timer1->isActive());
    // The double-click counts as two presses, switching the clock on and off again.
    doubleClick(20, 300); // on and off again
    EXPECT_FALSE(form_->Label3->isVisible());
    const QString last = form_->Label3->text();
    press(20, 300);
    // Switching on again shows the last time at once, without waiting for the timer.
    EXPECT_EQ(form_->Label3->text(), last); // switching on shows the last time at once
}

TEST_F(DiaryWindow, StatusTextsOfTheZones)
{
    start(kOpenLog);
    // HELP shows a modal box, and its status text is already set while the box is open.
    dialogs.answerModal([this](QDialog& box) {
        EXPECT_EQ(form_->Label2->text(), QStringLiteral("SEE README.TXT FOR DETAILS."));
        return box.result();
    });
    press(20, 400);
    EXPECT_EQ(status(), QStringLiteral("SEE README.TXT FOR DETAILS."));

    press(20, 330);
    EXPECT_EQ(status(), QStringLiteral("IMAGE FILE pic.bmp NOT FOUND."));
    // A folder with the picture's name is still not found.
    QDir(dir_).mkdir(QStringLiteral("pic.bmp")); // a folder is no picture file
    press(20, 330);
    EXPECT_EQ(status(), QStringLiteral("IMAGE FILE pic.bmp NOT FOUND."));

    // DELETE cuts, even with the memo hidden and with nothing selected.
    form_->Memo1->moveCursor(QTextCursor::Start);
    form_->Memo1->moveCursor(QTextCursor::Down);
    form_->Memo1->moveCursor(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    press(20, 250);
    EXPECT_EQ(status(), QStringLiteral("SELECTED TEXT IS DELETED."));
    // The cut text goes to the clipboard, and the line stays as an empty one.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("c1"));
    EXPECT_TRUE(memoText().startsWith(QStringLiteral("\n\nc2")));
    // A second DELETE with nothing selected reports the same.
    press(20, 250);
    EXPECT_EQ(status(), QStringLiteral("SELECTED TEXT IS DELETED."));

    // A press outside every zone hides the status line.
    press(200, 300); // outside every zone
    EXPECT_EQ(status(), QString());
}

TEST_F(DiaryWindow, ViewWithAnEmptyPictureNameHasTwoSpaces)
{
    start("\r\n\r\n\r\n\r\n\r\n\r\n");
    // The bottom-right corner of the VIEW zone, where the empty name leaves two spaces in the
    // text.
    press(72, 364);
    EXPECT_EQ(status(), QStringLiteral("IMAGE FILE  NOT FOUND."));
}

TEST_F(DiaryWindow, ZonesAreInclusiveAndNothingElseActs)
{
    // The bounds are inclusive: FILE covers x 16..96 and y 57..99, and the zones below, 16..72
    // wide, cover y 103..225, 229..288, 293..321, 325..364 and 365..448, with the rows between
    // acting in none.
    start(kOpenLog);
    // Which zone a press acts in, told by what it leaves behind.
    auto actsAt = [&](int x, int y) -> std::string {
        // The status is shown with a marker first, so a press that acts nowhere is seen to hide
        // it.
        form_->Label2->setText(QStringLiteral("shown"));
        form_->Label2->show();
        const std::size_t asked = dialogs.asked().size();
        const bool clock = form_->Label3->isVisible();
        const int before = stamps();
        press(x, y);
        std::string zone;
        // The checks go from the most telling side effect to the least, and a new question shows
        // that HELP acted.
        if (dialogs.asked().size() > asked)
            zone = "HELP";
        else if (status().startsWith(QStringLiteral("IMAGE FILE")))
            zone = "VIEW";
        else if (status() == QStringLiteral("SELECTED TEXT IS DELETED."))
            zone = "DELETE";
        else if (form_->Label3->isVisible() != clock)
            zone = "DATE";
        else if (form_->Label1->isVisible())
            zone = "FILE";
        else if (stamps() != before)
            zone = "ADD LOG";
        else if (form_->Label2->isVisible())
            zone = "status not hidden";
        // The prompt and the clock are reset, so every case starts from the same state.
        form_->Label1->hide();
        form_->Edit1->hide();
        form_->Timer1->stop();
        form_->Label3->hide();
        return zone;
    };
    const struct
    {
        int x, y;
        const char* zone;
    } cases[] = {
        {15, 60, ""},      {16, 60, "FILE"},  {96, 60, "FILE"},     {97, 60, ""},         {80, 70, "FILE"},
        {80, 150, ""},     {16, 57, "FILE"},  {16, 56, ""},         {30, 99, "FILE"},     {30, 100, ""},
        {30, 101, ""},     {30, 102, ""},     {30, 103, "ADD LOG"}, {72, 225, "ADD LOG"}, {73, 150, ""},
        {30, 226, ""},     {30, 227, ""},     {30, 228, ""},        {30, 229, "DELETE"},  {72, 288, "DELETE"},
        {30, 289, ""},     {30, 290, ""},     {30, 291, ""},        {30, 292, ""},        {30, 293, "DATE"},
        {30, 321, "DATE"}, {30, 322, ""},     {30, 323, ""},        {30, 324, ""},        {30, 325, "VIEW"},
        {30, 364, "VIEW"}, {30, 365, "HELP"}, {72, 448, "HELP"},    {30, 449, ""},        {73, 400, ""},
        {15, 400, ""},
    };
    for (const auto& c : cases) {
        // A HELP press opens a modal box, so an answer that closes it is queued first.
        if (std::string(c.zone) == "HELP")
            dialogs.answerModal([](QDialog& box) { return box.result(); });
        EXPECT_EQ(actsAt(c.x, c.y), c.zone) << c.x << "," << c.y;
    }
}

TEST_F(DiaryWindow, APressOnAShownLabelIsNoPressOnThePicture)
{
    start(kOpenLog);
    // The three presses leave all three labels shown over the picture.
    press(20, 60);  // prompt label shown
    press(20, 300); // clock shown
    press(20, 330); // status shown
    const QString shown = status();
    for (QLabel* label : {form_->Label1, form_->Label2, form_->Label3}) {
        ASSERT_TRUE(label->isVisible());
        const QPoint at = label->mapTo(form_, QPoint(3, 3));
        QTest::mouseClick(form_->windowHandle(), Qt::LeftButton, {}, at);
        // A click on a label reaches the label, so the status and the clock stay as they were.
        EXPECT_EQ(status(), shown) << label->text().toStdString();
        EXPECT_TRUE(form_->Label3->isVisible());
    }
}

TEST_F(DiaryWindow, ViewShowsThePictureInAWindowSizedToIt)
{
    start("\r\n\r\n\r\n\r\n\r\nPic.BMP\r\n");
    writeBitmap(QStringLiteral("Pic.BMP"), {200, 100});
    press(20, 330);
    EXPECT_EQ(status(), QStringLiteral("DISPLAYING IMAGE..."));
    ASSERT_TRUE(forms_->form3->isVisible());
    EXPECT_EQ(forms_->form3->windowTitle(), QStringLiteral("-IMAGE DISPLAY-"));
    EXPECT_EQ(forms_->form3->Image1->size(), QSize(200, 100));
    EXPECT_EQ(forms_->form3->Image1->pos(), QPoint(0, 0));
    // The offscreen platform draws no frame: the whole 30 pixels are margin here. The X11 test
    // checks the outer size with a real frame.
    EXPECT_EQ(forms_->form3->frameGeometry().size(), QSize(230, 130));

    // Shown already: a new picture, but the window keeps its size.
    writeBitmap(QStringLiteral("Pic.BMP"), {50, 40});
    press(20, 330);
    EXPECT_EQ(forms_->form3->Image1->size(), QSize(50, 40));
    // The window was shown already, so it keeps 230 x 130 around the new 50 x 40 picture.
    EXPECT_EQ(forms_->form3->frameGeometry().size(), QSize(230, 130));

    // Closed and shown again: sized to the picture it now holds.
    forms_->form3->close();
    press(20, 330);
    EXPECT_TRUE(forms_->form3->isVisible());
    // Shown again, it is sized to 50 + 30 = 80 by 40 + 30 = 70.
    EXPECT_EQ(forms_->form3->frameGeometry().size(), QSize(80, 70));
    EXPECT_TRUE(form_->isVisible());
}

TEST_F(DiaryWindow, PictureFailuresLeaveTheImageWindowAsItWas)
{
    const struct
    {
        std::string name;
        std::string bytes;
        QString message;
    } cases[] = {
        {"photo.jpeg", "x", QStringLiteral("Unbekannte Bilddateierweiterung (.).")},
        {"photo.gif", "x", QStringLiteral("Unbekannte Bilddateierweiterung (.GIF).")},
        {"broken.bmp", "not a bitmap", QStringLiteral("Bitmap ist ungültig.")},
        {"broken.ico", "not an icon", QStringLiteral("Ungültiges Symbol.")},
    };
    for (const auto& c : cases) {
        writeFile(path(QString::fromStdString(c.name)), c.bytes);
        // Each case is a new run whose picture line names the case's file.
        start("\r\n\r\n\r\n\r\n\r\n" + c.name + "\r\n");
        // Clears what the start asked, so only the view's message is counted.
        dialogs.clear();
        dialogs.answerMessage(platform::Button::Ok);
        press(20, 330);
        EXPECT_EQ(dialogs.messageTexts(), std::vector<QString>{c.message}) << c.name;
        // The status is set before the load fails, and the image window is neither shown nor given
        // a picture.
        EXPECT_EQ(status(), QStringLiteral("DISPLAYING IMAGE..."));
        EXPECT_FALSE(forms_->form3->isVisible());
        EXPECT_TRUE(forms_->form3->Image1->picture().isEmpty());
    }
}

TEST_F(DiaryWindow, TheAboutBoxIsModalAndClosesWithOk)
{
    start(kOpenLog);
    dialogs.answerModal([](QDialog& box) {
        auto& about = static_cast<diary::TInfoBox&>(box);
        EXPECT_EQ(about.windowTitle(), QStringLiteral("About this program..."));
        EXPECT_EQ(about.size(), QSize(529, 289));
        EXPECT_EQ(about.ProductName->text(), QStringLiteral("ORV Tellavo"));
        EXPECT_EQ(about.Version->text(), QStringLiteral("Version V1.2"));
        EXPECT_EQ(about.Label2->text(), QStringLiteral("For detailed information see \"reamde.txt\"!"));
        EXPECT_EQ(about.ProgramIcon->pixmap().size(), QSize(100, 144));
        EXPECT_EQ(about.Image1->pixmap().size(), QSize(32, 32));
        EXPECT_TRUE(about.Button1->isDefault());
        EXPECT_EQ(about.Button1->text(), QStringLiteral("&OK"));
        // Return presses the default OK button, which closes the box with Accepted.
        QTest::keyClick(&about, Qt::Key_Return);
        return about.result();
    });
    press(20, 400);
    EXPECT_EQ(dialogs.asked().size(), 1u);
    // The box's object remains after it is closed, so its result can still be read.
    EXPECT_EQ(diary::InfoBox->result(), QDialog::Accepted);
}

TEST_F(DiaryWindow, ThePictureHasTheFixedColoursInItsZonesAndBars)
{
    start(kOpenLog);
    const QImage& picture = form_->Image1->picture().image();
    // The picture is 378 x 464 while Image1 shows 375 x 456 of it.
    EXPECT_EQ(picture.size(), QSize(378, 464));
    EXPECT_EQ(form_->Image1->size(), QSize(375, 456));
    const struct
    {
        int x, y;
        QColor colour;
    } cases[] = {
        {40, 30, {255, 255, 132}},  {40, 90, {189, 189, 255}}, {80, 70, {189, 189, 255}},
        {30, 150, {132, 132, 255}}, {30, 250, {231, 189, 0}},  {30, 300, {255, 156, 0}},
        {30, 340, {231, 189, 0}},   {30, 420, {255, 156, 0}},  {101, 130, {231, 189, 0}},
        {345, 140, {231, 189, 0}},  {102, 429, {231, 189, 0}}, {346, 439, {231, 189, 0}},
        {80, 150, {0, 0, 0}},       {100, 200, {0, 0, 0}},
    };
    // Each point is expected to have the fixed colour of its zone or bar.
    for (const auto& c : cases)
        EXPECT_EQ(QColor(picture.pixel(c.x, c.y)), c.colour) << c.x << "," << c.y;
}

} // namespace

// The status line is reported as a status bar whose name is the whole text, even while the bar
// shows it shortened.
TEST(DiaryAccessible, TheStatusLineIsAStatusBarNamedByItsWholeText)
{
    testing_support::testApp();
    const QString dir = makeTempDir();
    CurrentDir inDir(dir);
    const std::string longName(30, 'p');
    writeFile(dir + "/diary.log", "PW\r\nc1\r\nc2\r\nc3\r\nJo\r\n" + longName + ".bmp\r\n");
    diary::DiaryForms forms;
    diary::TForm1& form = *forms.form1;
    form.show();
    QApplication::processEvents();
    const QPoint view = form.Image1->mapTo(&form, QPoint(20, 330));
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, view);
    const QString whole = "IMAGE FILE " + QString::fromStdString(longName) + ".bmp NOT FOUND.";
    // The text must really be shortened on the bar, or the name check below would prove nothing.
    ASSERT_NE(form.Label2->text(), whole) << "shown shortened on the bar";
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(form.Label2);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->role(), QAccessible::StatusBar);
    EXPECT_EQ(status->text(QAccessible::Name).toStdString(), whole.toStdString());
}
