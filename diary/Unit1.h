#pragma once
// The diary window: a fixed control-panel picture with six click zones, the password prompt,
// the memo that holds the whole log, the status line and the clock.

#include "diary/Controls.h"
#include "diary/DiaryLog.h"
#include "platform/picture/ImageControl.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace diary {

class TForm1 : public QWidget
{
    Q_OBJECT
public:
    TForm1();

    BevelPanel* Panel1;
    platform::ImageControl* Image1;
    // "ENTER PASSWORD:"
    QLabel* Label1;
    // The password prompt.
    QLineEdit* Edit1;
    // The status line.
    QLabel* Label2;
    // The clock.
    QLabel* Label3;
    LogMemo* Memo1;
    QTimer* Timer1;

    // Taken from the log when it is loaded; empty until then.
    platform::AnsiText LogPassword;
    platform::AnsiText LogOwnerName;
    platform::AnsiText LogPictureFileName;

    // False until the log has been read into the memo: a log that failed to load is never
    // replaced by the empty memo.
    bool logLoaded() const { return logLoaded_; }

    void Image1MouseDown(Qt::MouseButton button, std::int16_t x, std::int16_t y);

    // The session ends (SIGTERM, SIGHUP): the window closes as at a close request, which saves
    // the log, and the program ends; a failed save keeps it open, as a close does.
    void endSession();
    // Saves the log as a close does, without closing: for the session manager, which may end
    // the program without a close.
    void commitData();
    // The program ends without a close (the display went away): saves the log if it was
    // loaded and no close saved it yet. There is no window left to tell of a failure.
    void saveAtExit() noexcept;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The steps of making the window, in the order its controls lie over one another.
    void makeWindow();
    void makePicture();
    void makePrompt();
    void makeStatusLine();
    void makeClock();
    void makeMemo();
    void makeTimer();

    void FormCreate();
    void FormShow();
    void FormClose();
    void Edit1KeyPress(QChar key);
    void Timer1Timer();

    void showStatus(const QString& text);
    bool passwordGiven() const;
    void appendEntryStamp();
    void openMemo();
    void centreOnScreen();

    bool logLoaded_ = false;
    bool closed_ = false;
};

extern TForm1* Form1;

} // namespace diary
