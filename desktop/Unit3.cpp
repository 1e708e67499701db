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

TForm3* Form3 = nullptr;

namespace {
constexpr const char* kMismatch = "Passwörter stimmen nicht überein!";
}

TForm3::TForm3(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Passwort festlgen"));
    // A fixed dialog frame whose only border icon is the system menu.
    setWindowFlags(Qt::Dialog);
    platform::setFixedFrame(*this, platform::BorderIcons::SystemMenu);
    setFont(dialogFont(11));
    setPalette(dialogPalette());
    fixAndCentre(*this, QSize(289, 129));

    GroupBox1 = new QGroupBox(QStringLiteral("Passwort&eingabe:"), this);
    GroupBox1->setGeometry(8, 8, 273, 81);
    Label1 = new QLabel(QStringLiteral("&Passwort:"), GroupBox1);
    Label1->setGeometry(8, 24, 56, 13);
    Label2 = new QLabel(QStringLiteral("Passwort &bestätigen:"), GroupBox1);
    Label2->setGeometry(144, 24, 119, 13);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setGeometry(8, 40, 121, 20);
    Edit2 = new QLineEdit(GroupBox1);
    Edit2->setGeometry(144, 40, 121, 20);
    for (QLineEdit* edit : {Edit1, Edit2}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(255);
        platform::acceptCodePageOnly(*edit);
    }
    Label1->setBuddy(Edit1);
    Label2->setBuddy(Edit2);

    // Their icons follow at the first showing (showEvent).
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setGeometry(8, 96, 89, 25);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Abbruch"), this);
    BitBtn2->setGeometry(192, 96, 89, 25);
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        BitBtn1Click();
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

platform::AnsiText TForm3::password() const
{
    return platform::cut(platform::fromUnicode(Edit1->text()));
}

void TForm3::setPassword(const platform::AnsiText& password)
{
    Edit1->setText(platform::toUnicode(password));
    Edit2->setText(Edit1->text());
}

void TForm3::clearPassword()
{
    Edit1->clear();
    Edit2->clear();
}

void TForm3::BitBtn1Click()
{
    if (Edit1->text() == Edit2->text())
        return;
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

void TForm3::showEvent(QShowEvent* event)
{
    // Looking the icons up in the icon theme is a good part of the whole start's work, and the
    // dialog is made at start but seldom shown: they are taken when it is first shown.
    if (!iconsSet_) {
        BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
        BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
        iconsSet_ = true;
    }
    QDialog::showEvent(event);
}

void TForm3::keyPressEvent(QKeyEvent* event)
{
    // Escape presses the cancel button, whose handler removes the password; closing the window
    // through its system menu runs neither handler.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        BitBtn2->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace desktop
