/*
 * Builds the about box that infoBox() makes on its first call. The constructor sets up the silver
 * window with its fixed frame, then the bevelled panel with the program picture, the labels, the
 * small icon and the OK button. Each later step places its controls on the panel or window made
 * before it. OK accepts the dialog, and it is also the default button, so Enter closes the box.
 */
#include "diary/Unit2.h"

#include "platform/x11/WindowFrame.h"

#include <array>

namespace diary {

TInfoBox* InfoBox = nullptr;

// Makes the box only when InfoBox is still null, so every later call returns the same box with
// whatever state it was left in.
TInfoBox& infoBox()
{
    if (!InfoBox)
        InfoBox = new TInfoBox;
    return *InfoBox;
}

namespace {

const QString kCaption = QStringLiteral("About this program...");
const QString kProductName = QStringLiteral("ORV Tellavo");
const QString kVersion = QStringLiteral("Version V1.2");
// "reamde.txt" is the program's own spelling since its first version: keep it as it stands.
const QString kReadmeHint = QStringLiteral("For detailed information see \"reamde.txt\"!");
const QString kProgramPicture = QStringLiteral(":/diary/program.bmp");
const QString kIcon = QStringLiteral(":/diary/icon32.png");

constexpr std::array<const char*, 5> kCredits = {
    "A personal log behind a password,",
    "with dated entries, a clock and a picture viewer.",
    "Drawing, code and colours by the Tellavo crew.",
    "Keep your log file in a safe place:",
    "the password in its first line is not encrypted.",
};

const QColor kSilver(192, 192, 192);
const QColor kMaroon(128, 0, 0);
const QColor kNavy(0, 0, 128);

// A label of the box, as large as its text.
QLabel* makeTextLabel(QWidget* parent, const QString& text, const QColor& colour, const QFont& font,
                      QPoint at)
{
    QLabel* label = makeLabel(parent, text, colour, font);
    label->move(at);
    label->adjustSize();
    return label;
}

} // namespace

TInfoBox::TInfoBox() : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    useArt();
    makeWindow();
    makePanel();
    makeTexts();
    makeIcon();
    makeOkButton();
}

void TInfoBox::makeWindow()
{
    setWindowTitle(kCaption);
    setFixedSize(529, 289);
    setAutoFillBackground(true);
    setColour(*this, QPalette::Window, kSilver);
    // The diary window alone keeps the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    // A dialog frame without system menu or buttons: minimised, the box would leave the diary
    // blocked with nothing in sight to answer.
    platform::setFixedFrame(*this, platform::BorderIcons::None);
}

void TInfoBox::makePanel()
{
    Panel1 = new BevelPanel(this, BevelPanel::Bevel::Lowered, BevelPanel::Bevel::Raised, kSilver);
    Panel1->setGeometry(8, 8, 513, 233);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setGeometry(8, 8, 100, 144);
    ProgramIcon->setPixmap(QPixmap(kProgramPicture));
}

void TInfoBox::makeTexts()
{
    QFont nameFont = formFont(19);
    nameFont.setUnderline(true);
    ProductName = makeTextLabel(Panel1, kProductName, kMaroon, nameFont, {120, 8});
    Version = makeTextLabel(Panel1, kVersion, Qt::black, formFont(11), {120, 40});

    for (std::size_t i = 0; i < kCredits.size(); ++i)
        makeTextLabel(Panel1, QString::fromLatin1(kCredits[i]), Qt::black, formFont(11, false),
                      {120, 72 + static_cast<int>(i) * 20});

    Label2 = makeTextLabel(Panel1, kReadmeHint, kNavy, formFont(13), {10, 194});
    // makeTextLabel sized the label to its text. It is widened here to 495 pixels, reaching x 505
    // on the 513-pixel panel, so the horizontal centring centres the hint on the panel rather than
    // on its own text.
    Label2->setGeometry(10, 194, 495, 16);
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

void TInfoBox::makeIcon()
{
    Image1 = new QLabel(Panel1);
    Image1->setGeometry(456, 16, 32, 32);
    Image1->setPixmap(QPixmap(kIcon));
}

void TInfoBox::makeOkButton()
{
    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setGeometry(220, 248, 89, 33);
    Button1->setDefault(true);
    Button1->setFocus();
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace diary
