/*
 * Builds and runs the director tool window: six speed buttons, a theme-name field and three push
 * buttons, each click wired through platform::Application::handler to one TForm2 handler. The
 * handlers read and write the shared TThemeSettings reference directly, then have Form1 apply the
 * change (wallpaper, music, colour) or forward the command to Form1 (drawing, deletion, leaving,
 * saving, the password dialog). The choosers are members, so each keeps its state between uses,
 * and OpenDialog3 is also handed out for hotfield targets. Help opens the help contents first and
 * then jumps to a named topic.
 */
#include "desktop/Unit2.h"

#include "desktop/Colours.h"
#include "desktop/DialogLook.h"
#include "desktop/Unit1.h"
#include "desktop/Unit3.h"

#include "platform/app/Application.h"
#include "platform/dialogs/InputCheck.h"
#include "platform/help/HelpEngine.h"
#include "platform/x11/WindowFrame.h"

#include <QBitmap>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace desktop {

namespace {

constexpr const char* kCaption = "Regie Dialog";
// Topic names passed to the help viewer's JumpID macro: the Hilfe button uses the director topic,
// the colour chooser's help button the colour topic.
constexpr const char* kDirectorTopic = "regie";
constexpr const char* kColourTopic = "hintergrundfarbe";
// Width 153 is an 8-pixel margin, a 137-pixel button and another 8-pixel margin; height 313 is the
// last button's top 280, its height 25 and an 8-pixel margin.
const QSize kClientSize(153, 313);

// A button picture from the resources: the colour of its bottom-left pixel is transparent.
QPixmap glyph(const char* name)
{
    // For example, the name "new" loads ":/director/new", read as BMP whatever its extension.
    const QImage image(QStringLiteral(":/director/") + QString::fromLatin1(name), "BMP");
    QPixmap pixmap = QPixmap::fromImage(image);
    // Every pixel that shares the bottom-left pixel's colour is masked out, not only that corner.
    pixmap.setMask(pixmap.createMaskFromColor(image.pixelColor(0, image.height() - 1)));
    return pixmap;
}

// Without a disabled picture, QIcon derives the disabled look from the normal one; only the
// password button supplies its own.
QIcon glyphIcon(const char* normal, const char* disabled = nullptr)
{
    QIcon icon(glyph(normal));
    if (disabled)
        icon.addPixmap(glyph(disabled), QIcon::Disabled);
    return icon;
}

// Opens the help file on a topic of its own.
void showHelpTopic(const char* topic)
{
    // An empty file name in the macro means the help file the viewer already has open.
    const QString helpFile = platform::Application::instance()->helpFile;
    // The topic jump is sent only when the contents opened, so a help file that cannot be opened
    // gets no macro.
    if (platform::winHelp(helpFile, platform::HelpCommand::Contents))
        platform::winHelp(helpFile, platform::HelpCommand::Macro,
                          QStringLiteral("JumpID(\"\", \"%1\")").arg(QString::fromLatin1(topic)));
}

} // namespace

TForm2::TForm2(TThemeSettings& settings, QWidget* parent) : QDialog(parent), settings_(settings)
{
    setWindowTitle(QString::fromUtf8(kCaption));
    // A fixed tool window without any border icon that stays above the desktop window.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    platform::setFixedFrame(*this, platform::BorderIcons::None);
    setFixedSize(kClientSize);
    setFont(dialogFont(11));
    // Labels, button captions and the name field are drawn in black, whatever colours the
    // inherited palette gives them.
    QPalette palette = this->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, Qt::black);
    setPalette(palette);

    // Builds one speed button at a fixed place; the handler is a TForm2 member pointer that
    // Application::handler wraps for the clicked signal.
    auto speedButton = [this](const char* name, const char* caption, QRect place, const QIcon& icon,
                              void (TForm2::*handler)()) {
        auto* button = named(new QToolButton(this), name);
        button->setText(QString::fromUtf8(caption));
        button->setIcon(icon);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setFocusPolicy(Qt::NoFocus); // speed buttons never take the focus
        button->setGeometry(place);
        connect(button, &QToolButton::clicked, this, platform::Application::handler(this, handler));
        return button;
    };
    // The vertical gaps group the buttons: hotfields at 8 and 32, background settings at 64, 88
    // and 112, the password at 144.
    SpeedButton1 = speedButton("SpeedButton1", "&Neues Hotfield", {8, 8, 137, 25}, glyphIcon("new"),
                               &TForm2::SpeedButton1Click);
    SpeedButton2 = speedButton("SpeedButton2", "Hotfield &Löschen", {8, 32, 137, 25}, glyphIcon("delete"),
                               &TForm2::SpeedButton2Click);
    SpeedButton5 = speedButton("SpeedButton5", "Hintergrund&musik", {8, 64, 137, 25}, glyphIcon("music"),
                               &TForm2::SpeedButton5Click);
    SpeedButton3 = speedButton("SpeedButton3", "Hintergrund&bild", {8, 88, 137, 25}, glyphIcon("picture"),
                               &TForm2::SpeedButton3Click);
    SpeedButton7 = speedButton("SpeedButton7", "Hintergrund&farbe", {8, 112, 137, 25}, glyphIcon("colour"),
                               &TForm2::SpeedButton7Click);
    SpeedButton6 = speedButton("SpeedButton6", "&Passwortschutz", {8, 144, 137, 25},
                               glyphIcon("password", "password_disabled"), &TForm2::SpeedButton6Click);

    Edit1 = named(new QLineEdit(this), "Edit1");
    // The same 255-character limit as the password fields; acceptCodePageOnly restricts what the
    // field accepts.
    Edit1->setMaxLength(255);
    platform::acceptCodePageOnly(*Edit1);
    // Filled before the textChanged connection below, so this first fill does not write into the
    // settings.
    showThemeName();
    // The field is the theme's name as it is typed, whenever something else reads it.
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Each edit converts the text with platform::fromUnicode and platform::cut before storing
        // it as the theme name.
        settings_.ThemeName = platform::cut(platform::fromUnicode(text));
    });
    Edit1->setGeometry(8, 192, 137, 20);
    Label1 = named(new QLabel(QStringLiteral("&Themenname:"), this), "Label1");
    Label1->setGeometry(8, 176, 80, 13);
    Label1->setBuddy(Edit1); // its accelerator moves the focus to the name field

    // Unlike the speed buttons, these keep Qt's default focus policy, so they take part in the tab
    // chain below.
    auto bitButton = [this](const char* name, const char* caption, int top, const QIcon& icon,
                            void (TForm2::*handler)()) {
        auto* button = named(new QPushButton(icon, QString::fromUtf8(caption), this), name);
        button->setGeometry(8, top, 137, 25);
        connect(button, &QPushButton::clicked, this, platform::Application::handler(this, handler));
        return button;
    };
    BitBtn1 = bitButton("BitBtn1", "&Abfahren...", 224, glyphIcon("leave"), &TForm2::BitBtn1Click);
    BitBtn3 = bitButton("BitBtn3", "&Speichern...", 252, glyphIcon("save"), &TForm2::BitBtn3Click);
    BitBtn2 = bitButton("BitBtn2", "&Hilfe", 280, glyphIcon("help"), &TForm2::BitBtn2Click);
    // As the default button, Abfahren is pressed by Return while the name field has the focus.
    BitBtn1->setDefault(true);

    // The chain runs name field, Abfahren, Hilfe, Speichern; the speed buttons take no focus and
    // are not in it.
    setTabOrder(Edit1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);
    Edit1->setFocus();
    // Called once every control exists, so it sees all the captions.
    fitCaptions(*this);

    OpenDialog1.title = QStringLiteral("Wallpaper auswählen");
    // Filters are description|pattern pairs; OpenDialog3 below lists five of them.
    OpenDialog1.filter = QStringLiteral("Windows Bitmap|*.BMP");
    OpenDialog1.defaultExt = QStringLiteral("BMP");
    OpenDialog2.title = QStringLiteral("Hintergrundmusik wählen");
    OpenDialog2.filter = QStringLiteral("MIDI Mapper|*.MID|Digital Audio|*.WAV");
    OpenDialog2.defaultExt = QStringLiteral("MID");
    OpenDialog3.title = QStringLiteral("Verknüpfung auswählen");
    OpenDialog3.filter = QStringLiteral("Windows Executables|*.EXE|DOS 64K Executables|*.COM|DOS "
                                        "Batchdateien|*.BAT|WinDOS Files|*.PIF|Anderes Thema|*.DSK");
    OpenDialog3.defaultExt = QStringLiteral("EXE");
    OpenDialog3.programsEntry = 0;
    ColorDialog1.systemColour = colourOf;
    // The colour chooser's help button opens the background-colour topic, not the director topic.
    ColorDialog1.onHelp = [] { showHelpTopic(kColourTopic); };
}

// Because QDialog::reject is not called, Escape and close requests neither hide the dialog nor
// emit rejected.
void TForm2::reject() {}

void TForm2::showEvent(QShowEvent* event)
{
    // Placed where the desktop puts it (placeAt), not centred as dialogs are: centred, it would
    // cover the middle of the centred wallpaper it is used to edit.
    QWidget::showEvent(event);
}

void TForm2::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Nothing minimises the dialog: it has no such border icon, and a window manager that
    // does it anyway would leave director mode without a way back.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        QTimer::singleShot(0, this, [this] { restoreFromMinimised(); });
}

void TForm2::paintEvent(QPaintEvent*)
{
    FormPaint();
}

void TForm2::FormPaint()
{
    // The tiled background is painted on every paint event; child controls draw over it.
    background_.paint(*this);
}

void TForm2::showThemeName()
{
    // Once the constructor has connected textChanged, each call also writes the shown text back
    // into ThemeName through that conversion.
    Edit1->setText(platform::toUnicode(settings_.ThemeName));
}

std::optional<platform::AnsiText> TForm2::chooseHotfieldTarget()
{
    if (!OpenDialog3.execute())
        return std::nullopt;
    return OpenDialog3.fileName();
}

void TForm2::bringForward()
{
    // show makes the window visible, raise stacks it above the desktop window, and activateWindow
    // gives it the keyboard.
    show();
    raise();
    activateWindow();
}

void TForm2::placeAt(QPoint place)
{
    move(place);
}

void TForm2::restoreFromMinimised()
{
    // showNormal clears the minimised state, and raise puts the window back above the desktop.
    showNormal();
    raise();
}

void TForm2::BitBtn1Click()
{
    Form1->leaveDirectorMode();
}

void TForm2::SpeedButton1Click()
{
    Form1->armDrawing();
}

void TForm2::SpeedButton2Click()
{
    Form1->armDeletion();
}

void TForm2::SpeedButton3Click()
{
    // The chooser opens on the current wallpaper, so a cancel leaves both that setting and the
    // desktop unchanged.
    OpenDialog1.setFileName(settings_.WallpaperFile);
    if (!OpenDialog1.execute())
        return;
    // Chosen is chosen: a picture that then fails to load stays the theme's wallpaper.
    settings_.WallpaperFile = OpenDialog1.fileName();
    Form1->showChosenWallpaper(platform::Picture::loadBitmapFile(settings_.WallpaperFile));
}

void TForm2::SpeedButton5Click()
{
    OpenDialog2.setFileName(settings_.MusicFile);
    // OK stores the file and plays it; Cancel stops the music but leaves MusicFile as it was, so
    // the theme still names that file.
    if (OpenDialog2.execute()) {
        settings_.MusicFile = OpenDialog2.fileName();
        Form1->playMusic(settings_.MusicFile);
    } else {
        Form1->stopMusic();
    }
}

void TForm2::SpeedButton6Click()
{
    // Form1 owns the password dialog; it is shown modally through the platform dialogs.
    platform::dialogs().showModal(Form1->passwordDialog());
}

void TForm2::SpeedButton7Click()
{
    ColorDialog1.colour = settings_.BackgroundColor;
    // Only OK changes the setting and the desktop colour; the chooser starts from the current
    // colour.
    if (!ColorDialog1.execute())
        return;
    settings_.BackgroundColor = ColorDialog1.colour;
    Form1->setDesktopColour(settings_.BackgroundColor);
}

void TForm2::BitBtn3Click()
{
    // The button runs the same handler as Form1's save command.
    Form1->Speichern1Click();
}

void TForm2::BitBtn2Click()
{
    showHelpTopic(kDirectorTopic);
}

} // namespace desktop
