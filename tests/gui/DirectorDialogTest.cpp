// The director dialog: its controls, entering and leaving director mode from the desktop's
// menu, and the commands of its buttons.

#include "desktop/Colours.h"
#include "tests/gui/DirectorFixture.h"
#include "tests/support/AudioCapture.h"
#include "tests/support/X11Session.h"

#include "desktop/Unit3.h"
#include "platform/core/Failure.h"
#include "platform/help/HelpEngine.h"
#include "platform/help/LocalSocket.h"
#include "platform/sound/MediaPlayer.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace director_test {
namespace {

using DirectorDialog = Director;

// Writes a solid image of the given size as a BMP under the given name in a fresh temporary
// directory and returns its path. The format is passed explicitly, so a name such as "bild.ico"
// still yields a bitmap. A failed save is only a non-fatal expectation, so the path comes back
// either way.
QString writeBitmap(QSize size, QRgb colour, const QString& name)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = testing_support::makeTempDir() + QLatin1Char('/') + name;
    EXPECT_TRUE(image.save(path, "BMP"));
    return path;
}

TEST_F(DirectorDialog, HasItsControlsWhereTheyBelong)
{
    // Each entry holds a control's object name, its designed geometry and its expected text, where
    // '&' marks the accelerator letter.
    struct Control
    {
        const char* name;
        QRect place;
        const char* caption;
    } const controls[] = {
        {"SpeedButton1", {8, 8, 137, 25}, "&Neues Hotfield"},
        {"SpeedButton2", {8, 32, 137, 25}, "Hotfield &Löschen"},
        {"SpeedButton5", {8, 64, 137, 25}, "Hintergrund&musik"},
        {"SpeedButton3", {8, 88, 137, 25}, "Hintergrund&bild"},
        {"SpeedButton7", {8, 112, 137, 25}, "Hintergrund&farbe"},
        {"SpeedButton6", {8, 144, 137, 25}, "&Passwortschutz"},
        {"Label1", {8, 176, 80, 13}, "&Themenname:"},
        {"Edit1", {8, 192, 137, 20}, "unbenannt"},
        {"BitBtn1", {8, 224, 137, 25}, "&Abfahren..."},
        {"BitBtn3", {8, 252, 137, 25}, "&Speichern..."},
        {"BitBtn2", {8, 280, 137, 25}, "&Hilfe"},
    };
    for (const auto& c : controls) {
        // As designed, or wider where the font in force needs more room for the caption.
        QWidget& widget = controlOf(director, c.name);
        // Top-left corner and height must match exactly, but the width may only grow.
        const QRect place = widget.geometry();
        EXPECT_EQ(place.topLeft(), c.place.topLeft()) << c.caption;
        EXPECT_EQ(place.height(), c.place.height()) << c.caption;
        EXPECT_GE(place.width(), c.place.width()) << c.caption;
        QString text;
        // Only buttons must also carry an icon. Labels and the edit are compared by text alone,
        // and any other widget kind leaves the text empty, so its caption check fails.
        if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
            text = button->text();
            EXPECT_FALSE(button->icon().isNull()) << c.caption;
        } else if (auto* label = qobject_cast<QLabel*>(&widget)) {
            text = label->text();
        } else if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
            text = edit->text();
        }
        EXPECT_EQ(text, QString::fromUtf8(c.caption));
    }
    // Speed buttons take no focus, which keeps them out of the tab order checked below.
    for (const char* speed :
         {"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton5", "SpeedButton6", "SpeedButton7"})
        EXPECT_EQ(controlOf(director, speed).focusPolicy(), Qt::NoFocus) << speed;
    // The buddy is what lets Alt+T move the focus to the name field in the accelerator test.
    EXPECT_EQ(controlOf<QLabel>(director, "Label1").buddy(), &nameField());
    // The first button is marked default.
    EXPECT_TRUE(controlOf<QPushButton>(director, "BitBtn1").isDefault());

    // The focus chain covers all widgets of the application, so the walk starts at the name field,
    // goes once around the circle, and keeps only widgets that accept Tab focus and sit in the
    // dialog's window. The do-while form keeps the starting widget and stops on returning to it.
    std::vector<QWidget*> tabOrder;
    QWidget* w = &nameField();
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && w->window() == &director)
            tabOrder.push_back(w);
        w = w->nextInFocusChain();
    } while (w != &nameField());
    EXPECT_EQ(tabOrder,
              (std::vector<QWidget*>{&nameField(), &controlOf(director, "BitBtn1"),
                                     &controlOf(director, "BitBtn2"), &controlOf(director, "BitBtn3")}));

    EXPECT_EQ(director.windowTitle(), QStringLiteral("Regie Dialog"));
    const Qt::WindowFlags flags = director.windowFlags();
    // The mask strips the hint bits so that only the window type, here Tool, is compared.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    // None of the title bar buttons or the system menu may be requested.
    for (Qt::WindowType icon :
         {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
          Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint})
        EXPECT_FALSE(flags & icon) << icon;
    // Fixed; wider than designed only as far as the captions need in the font in force.
    EXPECT_EQ(director.minimumSize(), director.maximumSize());
    EXPECT_EQ(director.height(), 313);
    EXPECT_GE(director.width(), 153);
    EXPECT_EQ(director.font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(director.font().pixelSize(), 11);
    EXPECT_TRUE(director.font().bold());
}

TEST_F(DirectorDialog, ShowsTheTiledTextureAroundItsControls)
{
    // The texture tile is 100 by 100 pixels and the sampled points lie outside every control. A
    // point maps into the tile by its coordinates modulo 100, so (150,3) compares with (50,3) and
    // (2,310) with (2,10).
    const QImage shown = director.grab().toImage();
    const QImage texture(QStringLiteral(":/BITMAP_1"), "BMP");
    for (QPoint p : {QPoint(1, 1), QPoint(150, 3), QPoint(2, 310)})
        EXPECT_EQ(shown.pixel(p), texture.pixel(p.x() % 100, p.y() % 100)) << p.x() << "," << p.y();
}

TEST_F(DirectorDialog, TheDesktopMenuAndItsShortcutsAreDeadInDirectorMode)
{
    // Returns whether the desktop became the active window, so callers can stop the test with
    // ASSERT when it did not.
    auto activateDesktop = [this] {
        form.activateWindow();
        return QTest::qWaitForWindowActive(&form);
    };
    struct Key
    {
        QAction* action;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // Shortcuts of desktop menu commands that must not fire while director mode is on.
    const Key dead[] = {{form.Neu1, Qt::Key_N, Qt::ControlModifier},
                        {form.Laden1, Qt::Key_L, Qt::ControlModifier},
                        {form.Minimieren1, Qt::Key_F2, Qt::NoModifier},
                        {form.Ausfhren1, Qt::Key_A, Qt::ControlModifier}};

    // Entering director mode must disable the Desktop menu itself, its menu action and each of its
    // commands.
    form.RegieDialog1Click();
    EXPECT_FALSE(form.Desktop1->isEnabled());
    EXPECT_FALSE(form.Desktop1->menuAction()->isEnabled());
    for (QAction* action :
         {form.Neu1, form.Laden1, form.Speichern1, form.Minimieren1, form.Ausfhren1, form.Beenden1})
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    ASSERT_TRUE(activateDesktop());
    // Each key goes to the active desktop window, and the spy counts triggered signals, so a count
    // of zero shows the shortcut did not reach its action.
    for (const Key& k : dead) {
        QSignalSpy spy(k.action, &QAction::triggered);
        QTest::keyClick(&form, k.key, k.modifiers);
        EXPECT_EQ(spy.count(), 0) << k.action->text().toStdString();
    }

    // F3 and the help stay alive; F5 last, since it takes the menu bar away.
    QSignalSpy regie(form.RegieDialog1, &QAction::triggered);
    // F3 triggers the director command again while the mode is already on, and the mode stays on.
    QTest::keyClick(&form, Qt::Key_F3);
    EXPECT_EQ(regie.count(), 1);
    EXPECT_TRUE(form.modes.DirectorMode);
    ASSERT_TRUE(activateDesktop());
    // Only whether the key reaches the command counts here, not the help viewer it would start.
    QObject::disconnect(form.Inhalt1, &QAction::triggered, &form, nullptr);
    QSignalSpy contents(form.Inhalt1, &QAction::triggered);
    QTest::keyClick(&form, Qt::Key_F1);
    EXPECT_EQ(contents.count(), 1);
    QSignalSpy hide(form.Menzeileausblenden1, &QAction::triggered);
    // The answer is queued before the key press because the message comes up during the F5
    // handling itself.
    dialogs.answerMessage(Button::Ok); // how to get the menu bar back
    QTest::keyClick(&form, Qt::Key_F5);
    EXPECT_EQ(hide.count(), 1);

    // Leaving gives the commands back.
    form.setMenuBarShown(true);
    // Clicking the first button leaves director mode.
    director.BitBtn1Click();
    EXPECT_TRUE(form.Desktop1->isEnabled());
    ASSERT_TRUE(activateDesktop());
    QSignalSpy load(form.Laden1, &QAction::triggered);
    EXPECT_TRUE(form.Laden1->isEnabled());
    EXPECT_TRUE(form.Neu1->isEnabled());
    // Ctrl+L opens the theme chooser, so its cancelled answer must be queued before the key press.
    dialogs.answerFile(std::nullopt); // the theme open dialog, cancelled
    QTest::keyClick(&form, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(load.count(), 1);
}

TEST_F(DirectorDialog, TheMenusShortcutsAlsoWorkFromTheDirectorDialog)
{
    // With the dialog active, F1 must still reach the help command, while Ctrl+N stays dead as it
    // is from the desktop.
    form.RegieDialog1Click();
    director.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&director));
    QObject::disconnect(form.Inhalt1, &QAction::triggered, &form, nullptr);
    QSignalSpy contents(form.Inhalt1, &QAction::triggered);
    QTest::keyClick(&director, Qt::Key_F1);
    EXPECT_EQ(contents.count(), 1);
    QSignalSpy dead(form.Neu1, &QAction::triggered);
    QTest::keyClick(&director, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(dead.count(), 0);

    // Hidden with the menu bar: F5 from the dialog hides it, and then F1 is dead there too.
    dialogs.answerMessage(Button::Ok);
    // After F5 hides the menu bar from the dialog, F1 no longer triggers, so the count stays at
    // one.
    QTest::keyClick(&director, Qt::Key_F5);
    EXPECT_FALSE(form.modes.MenuBarVisible);
    QTest::keyClick(&director, Qt::Key_F1);
    EXPECT_EQ(contents.count(), 1);
}

TEST_F(DirectorDialog, EnterInTheNameFieldLeavesAndEscapeDoesNot)
{
    form.RegieDialog1Click();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&director));
    nameField().setFocus();
    // Neither Escape nor a close request hides the dialog or ends director mode.
    QTest::keyClick(&director, Qt::Key_Escape);
    EXPECT_TRUE(director.isVisible());
    director.close();
    EXPECT_TRUE(director.isVisible());
    EXPECT_TRUE(form.modes.DirectorMode);

    // End followed by " 2" appends to the initial "unbenannt". Return then leaves director mode
    // and stores the edited text as the theme name.
    QTest::keyClick(&nameField(), Qt::Key_End);
    QTest::keyClicks(&nameField(), QStringLiteral(" 2"));
    QTest::keyClick(&nameField(), Qt::Key_Return);
    EXPECT_FALSE(director.isVisible());
    EXPECT_FALSE(form.modes.DirectorMode);
    EXPECT_EQ(form.settings.ThemeName, "unbenannt 2");
}

TEST_F(DirectorDialog, AcceleratorsArmTheButtonsAndFocusTheName)
{
    form.RegieDialog1Click();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&director));
    // The name field takes the focus when the dialog comes up.
    ASSERT_TRUE(QTest::qWaitFor([this] { return nameField().hasFocus(); }));
    // A button's accelerator clicks it after a short press animation.
    QTest::keyClick(&director, Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([this] { return form.modes.DrawArmed; }));
    // Alt+L belongs to "Hotfield &Löschen" and arms deleting.
    QTest::keyClick(&director, Qt::Key_L, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([this] { return form.modes.DeleteArmed; }));
    controlOf<QPushButton>(director, "BitBtn3").setFocus();
    // Alt+T is the label's accelerator and moves the focus from the save button to its buddy, the
    // name field.
    QTest::keyClick(&director, Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(nameField().hasFocus());
}

TEST_F(DirectorDialog, TheChosenWallpaperIsCentredOnTheScreen)
{
    // The expected positions are pixel values for a 640 by 480 screen, so any other size stops the
    // test.
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(640, 480));
    struct Case
    {
        QSize size;
        const char* name;
        // The wallpaper's top-left is (screen minus image) divided by 2, truncated toward zero.
        // For 800 by 600 that gives (640-800)/2 = -80 and (480-600)/2 = -60, and for 641 by 481 it
        // gives -1/2, which is 0.
        QPoint want;
    } const cases[] = {
        {{800, 600}, "GROSS.BMP", {-80, -60}},
        {{300, 200}, "klein.bmp", {170, 140}},
        {{641, 481}, "knapp.BMP", {0, 0}},   // -1 div 2 is 0
        {{100, 80}, "bild.ico", {270, 200}}, // read as a bitmap whatever the name says
    };
    for (const auto& c : cases) {
        const QString path = writeBitmap(c.size, qRgb(10, 200, 30), QString::fromLatin1(c.name));
        dialogs.answerFile(path);
        director.SpeedButton3Click();
        // The last recorded chooser request shows what the wallpaper command asked for.
        const auto& asked = dialogs.asked().back().file;
        EXPECT_EQ(asked.title, QStringLiteral("Wallpaper auswählen"));
        EXPECT_EQ(asked.filter, QStringLiteral("Windows Bitmap|*.BMP"));
        EXPECT_EQ(asked.defaultExt, QStringLiteral("BMP"));
        EXPECT_EQ(form.Image1->geometry(), QRect(c.want, c.size)) << c.name;
        EXPECT_EQ(form.Image1->picture().kind(), platform::Picture::Kind::Bitmap);
        // The chosen path is stored in the settings in its converted form.
        EXPECT_EQ(form.settings.WallpaperFile, platform::fromUnicode(path));
    }
    // The chooser opens on the current wallpaper.
    dialogs.answerFile(std::nullopt);
    director.SpeedButton3Click();
    EXPECT_TRUE(dialogs.asked().back().file.fileName.endsWith(QStringLiteral("bild.ico")));
}

TEST_F(DirectorDialog, AWallpaperChosenInDirectorModeGetsTheOutlinesAndEndsClean)
{
    // A single hotfield at (10,10) sized 60 by 40, with the count set so it is the only one in
    // force.
    setHotfield(1, 10, 10, 60, 40, "Eins");
    form.theme.HotfieldCount = 1;
    form.RegieDialog1Click();
    const QString path = writeBitmap({200, 100}, qRgb(10, 200, 30), QStringLiteral("NEU.BMP"));
    // The file is loaded independently so that the plain picture is available for comparison.
    const QImage fresh = platform::Picture::loadFromFile(platform::fromUnicode(path)).image();
    dialogs.answerFile(path);
    director.SpeedButton3Click();
    // In director mode the new wallpaper shows the hotfield outlines, and leaving the mode
    // restores the plain image.
    EXPECT_EQ(picture(), withOutlines(fresh, {{10, 10, 60, 40}}));
    director.BitBtn1Click();
    EXPECT_EQ(picture(), fresh);
}

TEST_F(DirectorDialog, AWallpaperThatIsNoBitmapFailsAfterTakingTheName)
{
    showPatternedWallpaper();
    const QPoint place = form.Image1->pos();
    const QString path = testing_support::makeTempDir() + QStringLiteral("/KAPUTT.BMP");
    testing_support::writeFile(path, "this is no bitmap");
    dialogs.answerFile(path);
    // The command must throw. ADD_FAILURE runs only when it returns normally.
    try {
        director.SpeedButton3Click();
        ADD_FAILURE() << "no failure";
    } catch (const platform::Failure& failure) {
        EXPECT_EQ(failure.message(), "Bitmap ist ungültig");
    }
    // The file name is stored before loading fails, while the picture keeps its old position.
    EXPECT_EQ(form.settings.WallpaperFile, platform::fromUnicode(path));
    EXPECT_EQ(form.Image1->pos(), place);
}

TEST_F(DirectorDialog, CancellingAChooserChangesNothing)
{
    showPatternedWallpaper();
    form.settings.WallpaperFile = "C:\\BILD.BMP";
    form.settings.MusicFile = "C:\\MUSIK.MID";
    form.settings.BackgroundColor = 0x00336699;
    // A copy of the settings taken before the choosers run, for comparison afterwards.
    const auto settings = form.settings;
    const QImage before = picture();
    const std::int32_t colour = form.colour();

    // The answers are consumed in call order: the wallpaper file, then the colour, then the music
    // file.
    dialogs.answerFile(std::nullopt).answerColour(std::nullopt).answerFile(std::nullopt);
    director.SpeedButton3Click();
    director.SpeedButton7Click();
    director.SpeedButton5Click();
    EXPECT_EQ(dialogs.asked()[0].file.fileName, QStringLiteral("C:\\BILD.BMP"));
    // The stored colour keeps red in its lowest byte, so 0x00336699 opens the chooser on red 0x99,
    // green 0x66 and blue 0x33.
    EXPECT_EQ(dialogs.asked()[1].colour.initial, QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(dialogs.asked()[2].file.title, QStringLiteral("Hintergrundmusik wählen"));
    EXPECT_EQ(dialogs.asked()[2].file.fileName, QStringLiteral("C:\\MUSIK.MID"));

    const auto after = form.settings;
    EXPECT_EQ(after.WallpaperFile, settings.WallpaperFile);
    EXPECT_EQ(after.MusicFile, settings.MusicFile);
    EXPECT_EQ(after.BackgroundColor, settings.BackgroundColor);
    EXPECT_EQ(picture(), before);
    EXPECT_EQ(form.colour(), colour);
}

TEST_F(DirectorDialog, AChosenColourColoursTheDesktopAtOnce)
{
    dialogs.answerColour(QColor(10, 20, 30));
    director.SpeedButton7Click();
    // Red 10, green 20 and blue 30 are stored from the low byte up, as 0x0A, 0x14 and 0x1E, giving
    // 0x001E140A. The desktop takes the colour without further steps.
    EXPECT_EQ(form.settings.BackgroundColor, 0x001E140A);
    EXPECT_EQ(form.colour(), 0x001E140A);
}

TEST_F(DirectorDialog, TheColourChooserOpensOnASystemColourAsTheDesktopShowsIt)
{
    form.settings.BackgroundColor = desktop::kSystemDesktopColour; // as a theme file may hold it
    dialogs.answerColour(std::nullopt);
    director.SpeedButton7Click();
    // The chooser is given the actual colour the system value stands for, not the stored sentinel.
    EXPECT_EQ(dialogs.asked().at(0).colour.initial, desktop::colourOf(desktop::kSystemDesktopColour));
}

TEST_F(DirectorDialog, PasswordButtonShowsThePasswordDialogModally)
{
    // Any modal dialog is answered with Rejected, so the test only records what was shown.
    dialogs.answerModal([](QDialog&) { return QDialog::Rejected; });
    director.SpeedButton6Click();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].kind, testing_support::Asked::Kind::Modal);
    EXPECT_EQ(dialogs.asked()[0].formTitle, QStringLiteral("Passwort festlgen"));
}

TEST_F(DirectorDialog, SaveWritesTheThemeWithTheNameAsItNowStands)
{
    // Only slot 2 is filled, which leaves slot 1 empty.
    setHotfield(2, 1, 2, 3, 4, "Zwei", "Z.EXE");
    form.RegieDialog1Click();
    // The name is changed just before saving, so the file must carry the field's current text.
    nameField().setText(QStringLiteral("Mein Thema"));
    const QString path = testing_support::makeTempDir() + QStringLiteral("/MEIN.DSK");
    dialogs.answerFile(path);
    director.BitBtn3Click();
    EXPECT_EQ(dialogs.asked().back().file.title, QStringLiteral("Desktop Thema speichern"));
    EXPECT_TRUE(dialogs.asked().back().file.save);
    const std::string saved = testing_support::readFile(path);
    // The file starts with the ten-character name and CRLF, which is why the first 12 bytes are
    // compared.
    EXPECT_EQ(saved.substr(0, 12), "Mein Thema\r\n");
    // Each hotfield line is x,y,width,height,caption,program, and the empty slot 1 is written as
    // zeros with empty texts ahead of slot 2.
    EXPECT_NE(saved.find("\r\n0,0,0,0,,\r\n1,2,3,4,Zwei,Z.EXE\r\n"), std::string::npos);
}

TEST_F(DirectorDialog, TheMusicChooserPlaysTheChoiceAndItsCancelStopsTheMusic)
{
    // Captures the audio output, so the test can check what is actually heard.
    testing_support::DiskAudio audio;
    const QString piece = testing_support::makeTempDir() + QStringLiteral("/LANG.WAV");
    testing_support::writeFile(piece,
                               testing_support::toneWave({20000, 20000, 20000, 20000, 20000, 20000}, 500));
    dialogs.answerFile(piece);
    director.SpeedButton5Click();
    EXPECT_EQ(dialogs.asked().back().file.filter, QStringLiteral("MIDI Mapper|*.MID|Digital Audio|*.WAV"));
    EXPECT_EQ(dialogs.asked().back().file.defaultExt, QStringLiteral("MID"));
    EXPECT_EQ(form.settings.MusicFile, platform::fromUnicode(piece));
    // Choosing the file starts playback, which must be heard within the given time.
    audio.waitUntilHeard(10000);

    dialogs.answerFile(std::nullopt);
    // Cancelling the chooser keeps the stored file name but stops the music.
    director.SpeedButton5Click();
    EXPECT_EQ(form.settings.MusicFile, platform::fromUnicode(piece));
    // Silence, written or because no device writes any more, once what the device had taken
    // before has come out.
    const auto stopped = audio.mark();
    // Reads audio captured after the mark and expects only a low peak once the device's queued
    // frames have played out.
    const auto after = audio.waitForFrames(testing_support::framesIn(400), stopped);
    EXPECT_LT(testing_support::peak(after, testing_support::framesIn(100)), 200);
}

TEST_F(DirectorDialog, HelpOpensTheContentsThenTheDirectorTopic)
{
    testing_support::testApp().helpFile = QStringLiteral("ZT.HLP");
    // Points the runtime directory at a fresh temporary directory, so the help socket the test
    // listens on belongs to this test alone.
    qputenv("XDG_RUNTIME_DIR", testing_support::makeTempDir().toLocal8Bit());
    const QString server = platform::helpServerName(platform::findHelpFile(QStringLiteral("ZT.HLP")));
    const platform::FileDescriptor listener = platform::listenLocal(server);
    ASSERT_TRUE(listener);
    std::vector<std::pair<platform::HelpCommand, QString>> received;
    // The viewer's side, answering as a running viewer does.
    std::thread viewer([&] {
        for (int i = 0; i < 2; ++i) {
            pollfd incoming{listener.get(), POLLIN, 0};
            if (::poll(&incoming, 1, 10000) != 1)
                return;
            const platform::FileDescriptor socket(::accept4(listener.get(), nullptr, nullptr, SOCK_NONBLOCK));
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            platform::HelpCommand command{};
            QString data;
            if (const auto line = platform::receiveLine(socket.get(), 1024, deadline);
                line && platform::decodeHelpCommand(*line, command, data))
                received.emplace_back(command, data);
            platform::sendAll(socket.get(), "ok\n", deadline);
        }
    });
    // The help button sends the contents command first and then a macro jumping to the "regie"
    // topic.
    director.BitBtn2Click();
    // Joining before the checks makes the thread's writes to the received list visible here.
    viewer.join();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].first, platform::HelpCommand::Contents);
    EXPECT_EQ(received[1].first, platform::HelpCommand::Macro);
    EXPECT_EQ(received[1].second, QStringLiteral(R"(JumpID("", "regie"))"));
}

} // namespace
} // namespace director_test
