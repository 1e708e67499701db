#include "diary/Unit1.h"

#include "diary/Unit2.h"
#include "diary/Unit3.h"
#include "platform/app/Application.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/MaskStyle.h"
#include "platform/files/FileContent.h"
#include "platform/files/FileNames.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QDateTime>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <algorithm>
#include <cstdio>

namespace diary {

TForm1* Form1 = nullptr;

namespace {

using platform::AnsiText;

const QString kCaption = QStringLiteral("Tellavo");
const QString kDiaryPicture = QStringLiteral(":/diary/diary.bmp");
const QString kEnterPassword = QStringLiteral("ENTER PASSWORD:");
const QString kStatusDesign = QStringLiteral("Statusline");
// "SCANNIG" is the program's own spelling since its first version: keep it as it stands.
const QString kClockFirst = QStringLiteral("SCANNIG FOR ORV-TIMESIGNAL");
const QString kInvalidPassword = QStringLiteral("INVALID PASSWORD - NO ACCESS!");
const QString kSeeReadme = QStringLiteral("SEE README.TXT FOR DETAILS.");
const QString kDisplayingImage = QStringLiteral("DISPLAYING IMAGE...");
const QString kImageFile = QStringLiteral("IMAGE FILE ");
const QString kNotFound = QStringLiteral(" NOT FOUND.");
const QString kTextDeleted = QStringLiteral("SELECTED TEXT IS DELETED.");
const QString kLogNotLoaded = QStringLiteral("DIARY.LOG NOT LOADED - NO ACCESS!");
const QString kLogFull = QStringLiteral("LOG FULL - TEXT NOT ADDED.");
const QString kNotInCodePage = QStringLiteral("CHARACTER NOT POSSIBLE IN LOG.");
constexpr const char* kStampSeparator = "---";
constexpr const char* kPersonalLog = "Personal Log: ";

const QColor kSilver(192, 192, 192);
const QColor kTeal(0, 128, 128);
const QColor kYellow(255, 255, 0);

// Bold 8-point text of the window, in pixels.
constexpr int kTextPixels = 11;

// The status line lies on the upper gold bar, which ends at panel X 347; the last pixels stay
// free so that a letter drawn a little wider at another scale still lies on the bar.
constexpr int kStatusLeft = 105;
constexpr int kStatusRoom = 347 - kStatusLeft + 1 - 3;
// A long text first gets smaller letters, down to this size, before its middle is left out.
constexpr int kSmallestStatusPixels = 9;

// A click zone: inclusive bounds in picture coordinates.
struct Zone
{
    int left, right, top, bottom;
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    QRect rect() const { return QRect(QPoint(left, top), QPoint(right, bottom)); }
};
constexpr Zone kHelpZone{16, 72, 365, 448};
constexpr Zone kViewZone{16, 72, 325, 364};
constexpr Zone kDeleteZone{16, 72, 229, 288};
constexpr Zone kDateZone{16, 72, 293, 321};
constexpr Zone kFileZone{16, 96, 57, 99};
constexpr Zone kAddLogZone{16, 72, 103, 225};

// The zones as the keyboard reaches them, from the top of the panel down, with the labels the
// picture shows on them.
struct NamedZone
{
    const char* label;
    Zone zone;
};
constexpr NamedZone kZonesInTabOrder[] = {{"FILE", kFileZone},     {"ADD LOG", kAddLogZone},
                                          {"DELETE", kDeleteZone}, {"DATE", kDateZone},
                                          {"VIEW", kViewZone},     {"HELP", kHelpZone}};

const QString kStatusLineName = QStringLiteral("statusLine");

// The status line is a status bar to a screen reader, which reads its texts as they come; its
// name is the whole text, also where the line shows it shortened.
QAccessibleInterface* statusLineAccessible(const QString&, QObject* object)
{
    if (object && object->isWidgetType() && object->objectName() == kStatusLineName)
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StatusBar);
    return nullptr;
}

// A label of the window: bold text in `colour`, hidden until something shows it.
QLabel* makeHiddenLabel(QWidget* parent, const QString& text, const QColor& colour, QRect geometry)
{
    QLabel* label = makeLabel(parent, text, colour, formFont(kTextPixels));
    label->setGeometry(geometry);
    label->hide();
    return label;
}

} // namespace

TForm1::TForm1()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    useArt();
    makeWindow();
    makePicture();
    makePrompt();
    makeStatusLine();
    makeClock();
    makeMemo();
    makeTimer();
    // A log that cannot be created is reported; the window is made and shown all the same.
    platform::Application::handle([this] { FormCreate(); });
}

void TForm1::makeWindow()
{
    setWindowTitle(kCaption);
    setFixedSize(397, 478);
    setAutoFillBackground(true);
    setColour(*this, QPalette::Window, kSilver);
}

void TForm1::makePicture()
{
    Panel1 = new BevelPanel(this, BevelPanel::Bevel::Lowered, BevelPanel::Bevel::Lowered, Qt::black);
    Panel1->setGeometry(9, 9, 379, 460);

    Image1 = new platform::ImageControl(Panel1);
    Image1->setGeometry(2, 2, 375, 456);
    Image1->setPicture(platform::Picture::fromBitmap(QImage(kDiaryPicture)));
    // Failures are shown here, where the handler is called: Qt's own code between the event
    // and this call does not unwind cleanly.
    Image1->onMouseDown = [this](Qt::MouseButton button, std::int16_t x, std::int16_t y) {
        platform::Application::handle([&] { Image1MouseDown(button, x, y); });
    };
    for (const NamedZone& named : kZonesInTabOrder) {
        auto* button = new ZoneButton(Image1, QString::fromLatin1(named.label), named.zone.rect());
        // Pressed from the keyboard or a screen reader, a zone does what a click at its middle does.
        const QPoint middle = named.zone.rect().center();
        connect(button, &QAbstractButton::clicked, this, [this, middle] {
            platform::Application::handle([&] {
                Image1MouseDown(Qt::LeftButton, static_cast<std::int16_t>(middle.x()),
                                static_cast<std::int16_t>(middle.y()));
            });
        });
    }
}

void TForm1::makePrompt()
{
    Label1 = makeHiddenLabel(Panel1, kEnterPassword, kTeal, {99, 54, 122, 13});

    Edit1 = new QLineEdit(Panel1);
    Edit1->setGeometry(99, 72, 100, 16);
    Edit1->setFrame(false);
    Edit1->setFont(formFont(kTextPixels));
    // The prompt shows '+' for each character typed.
    auto* plus = new platform::MaskStyle('+');
    plus->setParent(Edit1);
    Edit1->setStyle(plus);
    Edit1->setEchoMode(QLineEdit::Password);
    setColour(*Edit1, QPalette::Base, Qt::black);
    setColour(*Edit1, QPalette::Text, kYellow);
    // Letters become capitals as they are typed, one character for one, so the cursor stays.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = promptText(text);
        if (upper != text) {
            const int cursor = Edit1->cursorPosition();
            Edit1->setText(upper);
            Edit1->setCursorPosition(cursor);
        }
    });
    Edit1->installEventFilter(this);
    Edit1->hide();
}

void TForm1::makeStatusLine()
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(statusLineAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    Label2 = makeHiddenLabel(Panel1, kStatusDesign, Qt::black, {kStatusLeft, 131, 0, 13});
    Label2->setObjectName(kStatusLineName);
    // Qt made its accessible view as the label was made, as a plain label, before it had its
    // name: made again, it comes from the status line's factory.
    QAccessible::deleteAccessibleInterface(
        QAccessible::uniqueId(QAccessible::queryAccessibleInterface(Label2)));
    Label2->adjustSize();
    Label2->resize(Label2->width(), 13);
}

void TForm1::makeClock()
{
    Label3 = makeHiddenLabel(Panel1, kClockFirst, Qt::black, {105, 430, 192, 13});
}

void TForm1::makeMemo()
{
    Memo1 = new LogMemo(Panel1);
    Memo1->setGeometry(90, 153, 271, 271);
    Memo1->setFont(formFont(kTextPixels));
    setColour(*Memo1, QPalette::Base, Qt::black);
    setColour(*Memo1, QPalette::Text, kTeal);
    Memo1->hide();
    Memo1->installEventFilter(this);
    setTabOrder(Memo1, Edit1);
    connect(Memo1, &LogMemo::refused, this, [this](LogMemo::Refusal why) {
        showStatus(why == LogMemo::Refusal::TooLarge ? kLogFull : kNotInCodePage);
    });
}

void TForm1::makeTimer()
{
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

void TForm1::FormCreate()
{
    if (logExists())
        return;
    const std::optional<AnsiText> password = initialPassword();
    if (!password) {
        // Said where the setting was made; the diary then reports the missing log as always.
        std::fprintf(stderr, "quorvant: QUORVANT_INITIAL_PASSWORD holds a character that the log cannot "
                             "hold; no new log was made.\n");
        return;
    }
    showStatus(newLogStatusText(*password));
    writeTemplate(*password);
}

void TForm1::FormShow()
{
    Memo1->setSavedText(readLog());
    logLoaded_ = true;
    const auto values = takeValues(Memo1->shownLine(0), Memo1->shownLine(4), Memo1->shownLine(5));
    LogPassword = values.LogPassword;
    LogOwnerName = values.LogOwnerName;
    LogPictureFileName = values.LogPictureFileName;
}

void TForm1::FormClose()
{
    if (logLoaded_)
        saveLog(Memo1->savedText());
}

void TForm1::endSession()
{
    if (close())
        QCoreApplication::quit();
}

void TForm1::commitData()
{
    platform::Application::handle([this] { FormClose(); });
}

void TForm1::saveAtExit() noexcept
{
    if (closed_)
        return;
    try {
        FormClose();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "quorvant: %s.\n", failure.what());
    }
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Restoring from the task bar is no new showing of the window.
    if (event->spontaneous())
        return;
    centreOnScreen();
    // The window itself holds the keyboard until the user moves it: keys then change nothing,
    // and no zone shows a frame unasked.
    setFocus();
    platform::Application::handle([this] { FormShow(); });
    if (!logLoaded_)
        showStatus(kLogNotLoaded);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Until the log is saved the close is refused, so a failed save keeps the window open.
    event->ignore();
    platform::Application::handle([&] {
        FormClose();
        closed_ = true;
        event->accept();
    });
}

void TForm1::centreOnScreen()
{
    const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!where)
        return;
    const QRect frame = frameGeometry();
    move(where->geometry().center() - QPoint(frame.width() / 2, frame.height() / 2));
}

void TForm1::showStatus(const QString& text)
{
    // The first password is shown only here, so no text may run off the bar unseen.
    QFont font = Label2->font();
    for (int pixels = kTextPixels; pixels >= kSmallestStatusPixels; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(text) <= kStatusRoom)
            break;
    }
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideMiddle, kStatusRoom);
    Label2->setFont(font);
    Label2->setText(shown);
    Label2->setToolTip(shown == text ? QString() : text);
    // Announced to a screen reader as a change of the status bar's name.
    Label2->setAccessibleName(text);
    Label2->resize(std::min(Label2->sizeHint().width(), kStatusRoom), 13);
    Label2->show();
}

bool TForm1::passwordGiven() const
{
    // Without a loaded log there is nothing to open: an empty memo would be thrown away.
    return logLoaded_ && platform::fromUnicode(Edit1->text()) == LogPassword;
}

void TForm1::Image1MouseDown(Qt::MouseButton, std::int16_t x, std::int16_t y)
{
    Label2->hide();
    if (kHelpZone.contains(x, y)) {
        showStatus(kSeeReadme);
        platform::dialogs().showModal(infoBox());
    }
    if (kViewZone.contains(x, y)) {
        showStatus(kDisplayingImage);
        if (platform::isPlainFile(platform::nativePath(LogPictureFileName)))
            Form3->showPicture(LogPictureFileName);
        else
            showStatus(kImageFile + platform::toUnicode(LogPictureFileName) + kNotFound);
    }
    if (kDeleteZone.contains(x, y)) {
        Memo1->cut();
        showStatus(kTextDeleted);
    }
    if (kDateZone.contains(x, y)) {
        if (Timer1->isActive() && Label3->isVisible()) {
            Timer1->stop();
            Label3->hide();
        } else {
            Timer1->start();
            Label3->show();
        }
    }
    if (kFileZone.contains(x, y)) {
        Label1->show();
        Edit1->clear();
        Edit1->show();
        Edit1->setFocus();
    }
    if (kAddLogZone.contains(x, y)) {
        if (passwordGiven())
            appendEntryStamp();
        else if (!logLoaded_)
            showStatus(kLogNotLoaded);
    }
}

void TForm1::appendEntryStamp()
{
    const auto formats = regionalFormats();
    Memo1->appendLine({});
    Memo1->appendLine(kStampSeparator);
    Memo1->appendLine(platform::fromUnicode(stampText(formats, QDateTime::currentDateTime())));
    Memo1->appendLine(kPersonalLog + LogOwnerName);
    // The user writes below the stamp, and sees it also at the end of a long log.
    Memo1->moveCursorToEnd();
}

void TForm1::openMemo()
{
    const bool wasHidden = Memo1->isHidden();
    Memo1->show();
    Memo1->setFocus();
    // A diary is written at its end: that is where the cursor and the view are when it opens.
    if (wasHidden)
        Memo1->moveCursorToEnd();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // A hidden control never keeps the keyboard: what is typed then would change the log
    // unseen. Qt would move the keyboard to the next shown control, or, with none, leave it
    // where it is; the window takes it, where keys change nothing. (A minimised window hides
    // its controls too, spontaneously; they get the keyboard back with the window.)
    if ((watched == Edit1 || watched == Memo1) && event->type() == QEvent::Hide && !event->spontaneous() &&
        static_cast<QWidget*>(watched)->hasFocus())
        setFocus();
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            Edit1KeyPress(QChar(13));
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::Edit1KeyPress(QChar key)
{
    if (key != QChar(13))
        return;
    if (!logLoaded_) {
        Label1->hide();
        Edit1->hide();
        showStatus(kLogNotLoaded);
        Memo1->hide();
    } else if (passwordGiven()) {
        openMemo();
        Label1->hide();
        Edit1->hide();
    } else {
        Label1->hide();
        Edit1->hide();
        showStatus(kInvalidPassword);
        Memo1->hide();
    }
}

void TForm1::Timer1Timer()
{
    Label3->setText(clockText(regionalFormats(), QDateTime::currentDateTime()));
}

} // namespace diary
