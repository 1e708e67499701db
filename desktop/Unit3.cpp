/*
 * Runs the password dialog for the theme. Edit1 writes each change straight into the shared
 * TThemeSettings password, and Edit2 serves only as the confirmation. OK compares the two fields
 * before the dialog closes; Abbruch and bare Escape clear both fields, which through Edit1's
 * textChanged connection also clears the stored password. The tiled background is painted behind
 * the controls.
 */
#include "desktop/Unit3.h"

#include "desktop/DialogLook.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/InputCheck.h"
#include "platform/x11/WindowFrame.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace desktop {

namespace {
constexpr const char* kMismatch = "Passwörter stimmen nicht überein!";
}

TForm3::TForm3(TThemeSettings& settings, QWidget* parent) : QDialog(parent), settings_(settings)
{
    // "festlgen" is the program's own spelling since its first version and must stay: users
    // know the window by it.
    setWindowTitle(QStringLiteral("Passwort festlgen"));
    // A fixed dialog frame whose only border icon is the system menu.
    setWindowFlags(Qt::Dialog);
    platform::setFixedFrame(*this, platform::BorderIcons::SystemMenu);
    setFont(dialogFont(11));
    setPalette(dialogPalette());
    // The first call sets the 289 by 129 size the controls are placed in; the second, after
    // fitCaptions, fixes and centres whatever size the dialog then has.
    fixAndCentre(*this, QSize(289, 129));

    GroupBox1 = named(new QGroupBox(QStringLiteral("Passwort&eingabe:"), this), "GroupBox1");
    GroupBox1->setGeometry(8, 8, 273, 81);
    Label1 = named(new QLabel(QStringLiteral("&Passwort:"), GroupBox1), "Label1");
    Label1->setGeometry(8, 24, 56, 13);
    Label2 = named(new QLabel(QStringLiteral("Passwort &bestätigen:"), GroupBox1), "Label2");
    Label2->setGeometry(144, 24, 119, 13);
    Edit1 = named(new QLineEdit(GroupBox1), "Edit1");
    Edit1->setGeometry(8, 40, 121, 20);
    Edit2 = named(new QLineEdit(GroupBox1), "Edit2");
    Edit2->setGeometry(144, 40, 121, 20);
    // Both fields get the same echo mode, the same 255-character limit and the same input check,
    // so any text they hold can be compared as typed.
    for (QLineEdit* edit : {Edit1, Edit2}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(255);
        platform::acceptCodePageOnly(*edit);
    }
    Label1->setBuddy(Edit1);
    Label2->setBuddy(Edit2);
    // Fills both fields before Edit1 is connected, so this first fill does not write the password
    // back.
    showStoredPassword();
    connect(Edit1, &QLineEdit::textChanged, this,
            [this](const QString& text) { settings_.Password = platform::cut(platform::fromUnicode(text)); });

    BitBtn1 =
        named(new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this),
              "BitBtn1");
    BitBtn1->setGeometry(8, 96, 89, 25);
    BitBtn1->setDefault(true);
    BitBtn2 = named(new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                    QStringLiteral("Abbruch"), this),
                    "BitBtn2");
    BitBtn2->setGeometry(192, 96, 89, 25);
    // Not auto-default, so Return presses OK even while Abbruch has the focus.
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        BitBtn1Click();
        // accept runs after the handler whether or not the fields matched; on a mismatch both
        // fields, and with them the stored password, have already been cleared.
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        BitBtn2Click();
        reject();
    });
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    fitCaptions(*this);
    fixAndCentre(*this, size());
}

void TForm3::showStoredPassword()
{
    Edit1->setText(platform::toUnicode(settings_.Password));
    Edit2->setText(Edit1->text());
}

void TForm3::clearPassword()
{
    Edit1->clear();
    Edit2->clear();
}

void TForm3::BitBtn1Click()
{
    // Equal fields leave everything as it is: the password was stored while it was typed.
    if (Edit1->text() == Edit2->text())
        return;
    // The warning offers only a Cancel button, and clearing follows whatever the user presses.
    platform::messageDlg(QString::fromUtf8(kMismatch), platform::DialogType::Warning,
                         {platform::Button::Cancel});
    clearPassword();
}

void TForm3::BitBtn2Click()
{
    clearPassword();
}

void TForm3::paintEvent(QPaintEvent*)
{
    background_.paint(*this);
}

void TForm3::keyPressEvent(QKeyEvent* event)
{
    // Escape presses the cancel button, whose handler removes the password; closing the window
    // through its system menu runs neither handler.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // click runs the same connection as a mouse click, so Escape both clears the password and
        // rejects the dialog.
        BitBtn2->click();
        return;
    }
    // Escape with a modifier, and every other key, goes to QDialog's own handling.
    QDialog::keyPressEvent(event);
}

} // namespace desktop
