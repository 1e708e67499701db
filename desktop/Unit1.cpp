#include "desktop/Unit1.h"

#include "desktop/Colours.h"
#include "desktop/DesktopRules.h"
#include "desktop/FocusFrame.h"
#include "desktop/HotfieldFocus.h"
#include "desktop/Unit2.h"
#include "desktop/Unit3.h"
#include "desktop/Unit4.h"

#include "platform/app/Application.h"
#include "platform/files/FileContent.h"
#include "platform/files/FileNames.h"
#include "platform/files/ProgramStart.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

namespace desktop {

TForm1* Form1 = nullptr;

namespace {

constexpr const char* kCaption = "Zentaro";
constexpr const char* kAutorun = "AUTORUN.DSK";
const QSize kInitialPictureSize(427, 254);
constexpr const char* kThemeFilter = "Zentaro Thema|*.DSK";
constexpr const char* kGateCaption = "Passwort abfrage:";
constexpr const char* kGatePrompt = "Passwort:";
constexpr const char* kRightButtonHint = "Drücken Sie die RECHTE Maustaste, um die Menüzeile zurückzuholen!";

// The desktop covers the primary monitor: with several, the one the user chose as main, which
// need not start at the origin of the X screen.
QRect primaryMonitor()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 640, 480);
}

QSize screenSize()
{
    return primaryMonitor().size();
}

} // namespace

TForm1::TForm1(QStringList arguments) : arguments_(std::move(arguments))
{
    Form1 = this;
    setWindowTitle(QString::fromUtf8(kCaption));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Stated to the window manager as full screen; without one the geometry alone covers it.
    setWindowState(Qt::WindowFullScreen);
    if (auto* app = platform::Application::instance())
        app->endOnCloseRequest(*this);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setWidgetResizable(false);
    // The box's room changes without the window's size when the menu bar comes or goes.
    ScrollBox1->viewport()->installEventFilter(this);
    canvas_ = new QWidget;
    canvas_->setAutoFillBackground(true);
    ScrollBox1->setWidget(canvas_);
    setCentralWidget(ScrollBox1);

    Image1 = new platform::ImageControl(canvas_);
    Image1->autoSize = true;
    Image1->rightButtonOpensContextMenu = true;
    Image1->setGeometry(QRect(QPoint(0, 0), kInitialPictureSize));
    Image1->onMouseDown = [this](Qt::MouseButton b, std::int16_t x, std::int16_t y) {
        Image1MouseDown(b, x, y);
    };
    Image1->onMouseMove = [this](std::int16_t x, std::int16_t y) { Image1MouseMove(x, y); };
    Image1->onMouseUp = [this](Qt::MouseButton b, std::int16_t x, std::int16_t y) { Image1MouseUp(b, x, y); };
    for (int k = 1; k <= THotfieldTable::MaxHotfields; ++k) {
        auto* button = new HotfieldButton(canvas_);
        // Pressed by a screen reader, or by the keyboard with it, as a click at its centre.
        connect(button, &QAbstractButton::clicked, this,
                [this, k] { platform::Application::handle([&] { pressHotfield(k); }); });
        button->installEventFilter(this);
        hotfieldButtons_[static_cast<std::size_t>(k - 1)] = button;
    }
    focusFrame_ = new FocusFrame(canvas_);
    // The scroll box holds the keyboard; the hotfield keys are taken before it scrolls with
    // them, and before Tab leaves it. Keys reach the window itself when nothing holds them.
    ScrollBox1->setFocus();
    ScrollBox1->installEventFilter(this);
    installEventFilter(this);

    OpenDialog1.title = QStringLiteral("Desktop Thema öffnen");
    OpenDialog1.filter = QString::fromUtf8(kThemeFilter);
    OpenDialog1.defaultExt = QStringLiteral("DSK");
    SaveDialog1.title = QStringLiteral("Desktop Thema speichern");
    SaveDialog1.filter = QString::fromUtf8(kThemeFilter);
    SaveDialog1.defaultExt = QStringLiteral("DSK");
    OpenDialog2.title = QStringLiteral("Ausführen...");
    OpenDialog2.filter = QStringLiteral(
        "Windows Executables|*.EXE|DOS 64K Files|*.COM|DOS Batchfiles|*.BAT|WinDOS Files|*.PIF");
    OpenDialog2.defaultExt = QStringLiteral("EXE");
    OpenDialog2.programsEntry = 0;

    buildMenus();
    // Shift+F10 opens the context menu as the Menu key does, for keyboards without that key.
    const auto* contextMenuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(contextMenuKey, &QShortcut::activated, this, [this] {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, rect().center(), mapToGlobal(rect().center()));
        contextMenuEvent(&event);
    });
    setDesktopColour(kSystemDesktopColour);
    setGeometry(primaryMonitor());
    followPrimaryMonitor();
}

TForm1::~TForm1()
{
    // The dialogs go first: they work on the theme this window holds.
    passwordDialog_.reset();
    directorDialog_.reset();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::buildMenus()
{
    MainMenu1 = menuBar();
    auto item = [this](QMenu* menu, const char* caption, const char* shortcut, void (TForm1::*handler)()) {
        QAction* action = menu->addAction(QString::fromUtf8(caption));
        if (shortcut) {
            action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
            // The menu's shortcuts work from every window of ZT that is not blocked by a modal
            // one (the director dialog beside the desktop), and, as the menu bar's own, are dead
            // while the menu bar is hidden.
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
        if (handler)
            connect(action, &QAction::triggered, this, platform::Application::handler(this, handler));
        return action;
    };

    Desktop1 = MainMenu1->addMenu(QStringLiteral("&Desktop"));
    QMenu* thema1 = Desktop1->addMenu(QStringLiteral("&Thema"));
    Neu1 = item(thema1, "&Neu", "Ctrl+N", &TForm1::Neu1Click);
    thema1->addSeparator();
    Laden1 = item(thema1, "&Laden...", "Ctrl+L", &TForm1::Laden1Click);
    Speichern1 = item(thema1, "&Speichern...", nullptr, &TForm1::Speichern1Click);
    Minimieren1 = item(Desktop1, "&Minimieren", "F2", &TForm1::Minimieren1Click);
    Desktop1->addSeparator();
    Ausfhren1 = item(Desktop1, "&Ausführen...", "Ctrl+A", &TForm1::Ausfhren1Click);
    Desktop1->addSeparator();
    Beenden1 = item(Desktop1, "&Beenden", nullptr, &TForm1::Beenden1Click);

    QMenu* optionen1 = MainMenu1->addMenu(QStringLiteral("&Optionen"));
    RegieDialog1 = item(optionen1, "&Regie Dialog", "F3", &TForm1::RegieDialog1Click);
    Menzeileausblenden1 =
        item(optionen1, "&Menüzeile ausblenden...", "F5", &TForm1::Menzeileausblenden1Click);

    QMenu* hilfe1 = MainMenu1->addMenu(QStringLiteral("&Hilfe"));
    Inhalt1 = item(hilfe1, "&Inhalt", "F1", &TForm1::Inhalt1Click);
    Suchen1 = item(hilfe1, "&Suchen...", nullptr, &TForm1::Suchen1Click);
    Hilfebenutzen1 = item(hilfe1, "&Hilfe benutzen", nullptr, &TForm1::Hilfebenutzen1Click);
    hilfe1->addSeparator();
    Info1 = item(hilfe1, "In&fo...", nullptr, &TForm1::Info1Click);

    PopupMenu1 = new QMenu(this);
    Menzeilezurckholen1 =
        item(PopupMenu1, "Menüzeile &zurückholen?", nullptr, &TForm1::Menzeilezurckholen1Click);
}

void TForm1::setDesktopColour(std::int32_t colourNumber)
{
    colour_ = colourNumber;
    QPalette palette = canvas_->palette();
    palette.setColor(QPalette::Window, colourOf(colourNumber));
    canvas_->setPalette(palette);
    ScrollBox1->viewport()->setPalette(palette);
    ScrollBox1->viewport()->setAutoFillBackground(true);
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        // Covering the screen: a full-screen request alone leaves the window at its old size
        // when no window manager runs.
        setGeometry(primaryMonitor());
        // The desktop takes the keyboard when it appears, also when no window manager hands it over.
        activateWindow();
        raise();
        QTimer::singleShot(0, this, platform::Application::handler(this, &TForm1::FormShow));
    }
}

void TForm1::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // The user is back at the desktop: a minimise from now on needs "&Minimieren" again.
        // (Not on the first state change without the minimise: on its way to minimised the
        // window manager may report the old state once more, and the guard below would then
        // undo the minimise the user asked for.)
        if (!isMinimized())
            minimiseAllowed_ = false;
        FormActivate();
    }
    if (event->type() == QEvent::WindowStateChange) {
        if (isMinimized() && !minimiseAllowed_)
            // Only "&Minimieren", behind the password, minimises the desktop; a window manager
            // minimising it otherwise (with the director dialog, whose owner it is) is undone.
            QTimer::singleShot(0, this, [this] { restoreFromMinimised(); });
    }
}

void TForm1::restoreFromMinimised()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
    show();
    activateWindow();
    if (modes.DirectorMode)
        directorDialog().restoreFromMinimised();
}

void TForm1::followPrimaryMonitor()
{
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this] {
        watchPrimaryMonitor();
        coverPrimaryMonitor();
    });
    watchPrimaryMonitor();
}

void TForm1::watchPrimaryMonitor()
{
    disconnect(primaryWatch_);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        primaryWatch_ = connect(screen, &QScreen::geometryChanged, this, &TForm1::coverPrimaryMonitor);
}

void TForm1::coverPrimaryMonitor()
{
    placementChecks_ = 10;
    placeOnPrimaryMonitor();
}

void TForm1::placeOnPrimaryMonitor()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    if (QWindow* window = windowHandle())
        window->setScreen(screen);
    // A window manager keeps a full-screen window on its monitor: the state is stated anew
    // for the new place.
    const Qt::WindowStates states = windowState();
    setWindowState(states & ~Qt::WindowFullScreen);
    setGeometry(screen->geometry());
    setWindowState(states);
    // The window manager learns of the new monitors in its own time and may place the window
    // by the old ones meanwhile: the place is checked again for a while.
    if (placementChecks_ > 0) {
        --placementChecks_;
        QTimer::singleShot(300, this, [this] {
            if (!isMinimized() && geometry() != primaryMonitor())
                placeOnPrimaryMonitor();
        });
    }
    // The picture is centred again, as a load centres it.
    Image1->move(centredPosition(screenSize(), Image1->size()));
    layOutPicture();
    // The director dialog comes along to the new monitor.
    if (modes.DirectorMode && directorDialog_ && directorDialog_->isVisible())
        directorDialog_->placeAt(directorDialogPlace());
}

void TForm1::FormActivate()
{
    popupAttached_ = true;
}

void TForm1::contextMenuEvent(QContextMenuEvent* event)
{
    if (!popupAttached_)
        return;
    PopupMenu1->popup(event->globalPos());
    // Opened from the keyboard, its first entry is active, so one Return chooses it.
    if (event->reason() == QContextMenuEvent::Keyboard && !PopupMenu1->actions().isEmpty())
        PopupMenu1->setActiveAction(PopupMenu1->actions().constFirst());
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A close request ends ZT at once: no question, no password, nothing saved, whichever of
    // its windows are still open. (Quitting would first ask every window to close, and the
    // director dialog refuses to.)
    event->accept();
    platform::Application::endNow();
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    layOutPicture();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::Resize)
        layOutPicture();
    const bool keyboardHolder =
        watched == ScrollBox1 || watched == this ||
        std::find(hotfieldButtons_.begin(), hotfieldButtons_.end(), watched) != hotfieldButtons_.end();
    if (keyboardHolder && event->type() == QEvent::KeyPress &&
        hotfieldKey(static_cast<const QKeyEvent&>(*event)))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::FormShow()
{
    modes.MenuBarVisible = true;
    setMenuBarShown(true);
    const AnsiText argument = firstArgument(arguments_);
    if (!argument.empty())
        loadGivenTheme(argument);
    else if (platform::isPlainFile(platform::nativePath(kAutorun)))
        loadGivenTheme(kAutorun);
    else
        return;
    // Only a completed load gets here: a failure has left through the failure handler.
    setMenuBarShown(false);
}

void TForm1::loadGivenTheme(const AnsiText& name)
{
    OpenDialog1.setFileName(name);
    modes.AutoLoad = true;
    struct ClearAutoLoad
    {
        bool& flag;
        ~ClearAutoLoad() { flag = false; }
    } clear{modes.AutoLoad};
    Laden1Click();
}

void TForm1::setMenuBarShown(bool shown)
{
    modes.MenuBarVisible = shown;
    MainMenu1->setVisible(shown);
}

void TForm1::Laden1Click()
{
    if (!modes.AutoLoad && !OpenDialog1.execute())
        return;
    // Another theme's hotfields: the next Tab starts again at the first one.
    focusHotfield(0);
    const auto showHotfields = qScopeGuard([this] { syncHotfieldButtons(); });
    loadThemeFile(platform::nativePath(OpenDialog1.fileName()), *this);
    if (modes.DirectorMode) {
        // A theme switched to in director mode shows its outlines at once, so that leaving
        // removes them and its picture ends clean.
        showPictureAsBitmap();
        drawAllOutlines();
    }
}

void TForm1::Speichern1Click()
{
    if (!SaveDialog1.execute())
        return;
    saveThemeFile(platform::nativePath(SaveDialog1.fileName()), settings, theme);
}

void TForm1::showWallpaper(platform::Picture picture)
{
    blankCanvas_ = false;
    Image1->setPicture(std::move(picture));
    Image1->move(centredPosition(screenSize(), Image1->size()));
    layOutPicture();
}

void TForm1::layOutPicture()
{
    // The content reaches as far right and down as the picture does, so the scroll box
    // scrolls only for a picture reaching past its right or bottom edge.
    const QSize viewport = ScrollBox1->viewport()->size();
    const QRect picture = Image1->geometry();
    canvas_->resize(std::max(viewport.width(), picture.right() + 1),
                    std::max(viewport.height(), picture.bottom() + 1));
    placeFocusFrame();
    syncHotfieldButtons();
}

bool TForm1::hotfieldKey(const QKeyEvent& key)
{
    // Director mode has its own meaning for the picture; a theme without a hotfield to go to
    // leaves every key to the scroll box and the menus.
    if (modes.DirectorMode || focusableSlots(theme).empty())
        return false;
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    switch (key.key()) {
    case Qt::Key_Tab:
        if (!plain)
            return false;
        focusHotfield(nextFocusSlot(theme, focusedSlot_, true));
        return true;
    case Qt::Key_Backtab:
        if (modifiers != Qt::ShiftModifier && !plain)
            return false;
        focusHotfield(nextFocusSlot(theme, focusedSlot_, false));
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (!plain)
            return false;
        const FocusDirection direction = key.key() == Qt::Key_Left    ? FocusDirection::Left
                                         : key.key() == Qt::Key_Right ? FocusDirection::Right
                                         : key.key() == Qt::Key_Up    ? FocusDirection::Up
                                                                      : FocusDirection::Down;
        focusHotfield(nearestFocusSlot(theme, focusedSlot_, direction));
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (!plain || focusedSlot_ == 0 || key.isAutoRepeat())
            return false;
        pressHotfield(focusedSlot_);
        return true;
    case Qt::Key_Escape:
        if (!plain || focusedSlot_ == 0)
            return false;
        focusHotfield(0);
        return true;
    default:
        return false;
    }
}

void TForm1::focusHotfield(int k)
{
    focusedSlot_ = k >= 1 && k <= THotfieldTable::MaxHotfields && hasRectangle(theme.slot(k)) ? k : 0;
    placeFocusFrame();
    syncHotfieldButtons();
    // The focused hotfield's button holds the keyboard, so a screen reader follows it.
    if (focusedSlot_ != 0) {
        hotfieldButtons_[static_cast<std::size_t>(focusedSlot_ - 1)]->setFocus(Qt::TabFocusReason);
        ScrollBox1->ensureWidgetVisible(focusFrame_, 0, 0);
    } else if (std::find(hotfieldButtons_.begin(), hotfieldButtons_.end(), QApplication::focusWidget()) !=
               hotfieldButtons_.end()) {
        ScrollBox1->setFocus(Qt::OtherFocusReason);
    }
}

void TForm1::syncHotfieldButtons()
{
    const QPoint origin = Image1->pos();
    for (int k = 1; k <= THotfieldTable::MaxHotfields; ++k) {
        HotfieldButton* button = hotfieldButtons_[static_cast<std::size_t>(k - 1)];
        const THotfield& hotfield = theme.slot(k);
        if (modes.DirectorMode || !hasRectangle(hotfield)) {
            button->hide();
            continue;
        }
        button->setGeometry(QRect(origin + QPoint(hotfield.Left, hotfield.Top),
                                  origin + QPoint(hotfield.Right, hotfield.Bottom)));
        const QString name = platform::toUnicode(hotfield.Name);
        if (button->text() != name) {
            button->setText(name);
            button->setAccessibleName(name);
        }
        const QString target = platform::toUnicode(hotfield.Target);
        if (button->accessibleDescription() != target)
            button->setAccessibleDescription(target);
        button->show();
    }
    // Below the frame, which draws over the picture.
    focusFrame_->raise();
}

void TForm1::placeFocusFrame()
{
    if (focusedSlot_ == 0) {
        focusFrame_->hide();
        return;
    }
    const THotfield& hotfield = theme.slot(focusedSlot_);
    const QPoint origin = Image1->pos();
    focusFrame_->surround(QRect(origin + QPoint(hotfield.Left, hotfield.Top),
                                origin + QPoint(hotfield.Right, hotfield.Bottom)));
}

void TForm1::pressHotfield(int k)
{
    const QPoint centre = centreOf(theme.slot(k));
    Image1MouseDown(Qt::LeftButton, static_cast<std::int16_t>(centre.x()),
                    static_cast<std::int16_t>(centre.y()));
}

void TForm1::setThemeName(const AnsiText& name)
{
    settings.ThemeName = platform::cut(name);
    if (directorDialog_)
        directorDialog_->showThemeName();
}

void TForm1::setWallpaper(const AnsiText& path)
{
    settings.WallpaperFile = platform::wholeFileName(path);
    showWallpaper(platform::Picture::loadFromFile(path));
}

void TForm1::setMusic(const AnsiText& path)
{
    settings.MusicFile = platform::wholeFileName(path);
    // An empty music line leaves what plays alone.
    if (!path.empty())
        playMusic(path);
}

void TForm1::playMusic(const AnsiText& path)
{
    MediaPlayer1.setFileName(path);
    MediaPlayer1.open();
    MediaPlayer1.play();
}

void TForm1::stopMusic()
{
    MediaPlayer1.stop();
}

void TForm1::setPassword(const AnsiText& password)
{
    settings.Password = platform::cut(password);
    if (passwordDialog_)
        passwordDialog_->showStoredPassword();
}

void TForm1::setColour(std::int32_t colour)
{
    settings.BackgroundColor = colour;
    setDesktopColour(colour);
}

void TForm1::Image1MouseDown(Qt::MouseButton, std::int16_t x, std::int16_t y)
{
    if (modes.DirectorMode && modes.DeleteArmed)
        deletionPass(x, y);
    if (modes.DirectorMode && modes.DrawArmed) {
        startDrawing(x, y);
        return;
    }
    activationPass(x, y);
}

void TForm1::activationPass(std::int16_t x, std::int16_t y)
{
    // Every hotfield that holds the point is activated, in slot order; after a theme switch the
    // pass goes on over the new theme's later slots.
    for (int i = 1; i <= THotfieldTable::MaxHotfields; ++i) {
        // A press answered by a box that zt's end closed goes no further: ending starts nothing.
        if (platform::Application::ending())
            return;
        if (!theme.slot(i).ContainsPoint(x, y))
            continue;
        const AnsiText target = theme.slot(i).Target;
        if (isThemeTarget(target))
            loadGivenTheme(target);
        else
            LaunchTarget(target);
    }
}

void TForm1::LaunchTarget(AnsiText commandLine)
{
    if (platform::Application::ending())
        return;
    // Passed whole (up to 255 bytes): cutting a hand-written line would start another command.
    platform::startProgram(platform::cut(commandLine));
}

void TForm1::Ausfhren1Click()
{
    if (!PasswordGate())
        return;
    if (!OpenDialog2.execute())
        return;
    LaunchTarget(OpenDialog2.fileName());
}

bool TForm1::PasswordGate()
{
    if (settings.Password.empty())
        return true;
    const QString answer =
        platform::maskedInputQuery(QString::fromUtf8(kGateCaption), QString::fromUtf8(kGatePrompt))
            .value_or(QString());
    // No stored password holds a character outside the code page: such an answer never
    // matches (converted, it would compare as '?').
    return platform::isRepresentable(answer) && platform::fromUnicode(answer) == settings.Password;
}

TForm3& TForm1::passwordDialog()
{
    if (!passwordDialog_)
        passwordDialog_ = std::make_unique<TForm3>(settings);
    return *passwordDialog_;
}

void TForm1::Neu1Click()
{
    if (!PasswordGate())
        return;
    setThemeName(kUntitledTheme);
    Image1->clearPicture();
    blankCanvas_ = false;
    MediaPlayer1.stop();
    MediaPlayer1.setFileName({});
    setPassword({});
    modes.DirectorMode = false;
    modes.DeleteArmed = false;
    modes.DrawArmed = false;
    theme.clear();
    focusHotfield(0);
    modes.AutoLoad = false;
    setDesktopColour(kSystemDesktopColour);
}

void TForm1::Minimieren1Click()
{
    if (!PasswordGate())
        return;
    minimiseAllowed_ = true;
    showMinimized();
}

void TForm1::Beenden1Click()
{
    if (!PasswordGate())
        return;
    platform::Application::endNow();
}

void TForm1::Menzeileausblenden1Click()
{
    if (!modes.MenuBarVisible)
        return;
    setMenuBarShown(false);
    platform::messageDlg(QString::fromUtf8(kRightButtonHint), platform::DialogType::Information,
                         {platform::Button::Ok});
}

void TForm1::Menzeilezurckholen1Click()
{
    if (!PasswordGate())
        return;
    if (!modes.MenuBarVisible)
        setMenuBarShown(true);
}

void TForm1::Inhalt1Click()
{
    callHelp(platform::HelpCommand::Contents);
}

void TForm1::Suchen1Click()
{
    callHelp(platform::HelpCommand::PartialKey);
}

void TForm1::Hilfebenutzen1Click()
{
    callHelp(platform::HelpCommand::HelpOnHelp);
}

void TForm1::callHelp(platform::HelpCommand command, const QString& data)
{
    // The viewer reports its own failures; whether it was reached is of no concern here.
    platform::winHelp(platform::Application::instance()->helpFile, command, data);
}

void TForm1::Info1Click()
{
    platform::dialogs().showModal(aboutBox());
}

} // namespace desktop
