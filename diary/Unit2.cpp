#include "Unit2.h"

#include <QGuiApplication>
#include <QScreen>
#include <array>

TInfoBox* InfoBox = nullptr;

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

QLabel* makeLabel(QWidget* parent, const QString& text, const QColor& colour, const QFont& font, QPoint at)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    label->move(at);
    label->adjustSize();
    return label;
}

} // namespace

TInfoBox::TInfoBox() : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    diary::useArt();
    setWindowTitle(kCaption);
    setFixedSize(529, 289);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kSilver);
    setPalette(p);
    // The diary window alone keeps the program running.
    setAttribute(Qt::WA_QuitOnClose, false);

    Panel1 = new diary::TPanel(this, diary::TPanel::Bevel::Lowered, diary::TPanel::Bevel::Raised, kSilver);
    Panel1->setGeometry(8, 8, 513, 233);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setGeometry(8, 8, 100, 144);
    ProgramIcon->setPixmap(QPixmap(kProgramPicture));

    QFont nameFont = diary::formFont(19);
    nameFont.setUnderline(true);
    ProductName = makeLabel(Panel1, kProductName, kMaroon, nameFont, {120, 8});
    Version = makeLabel(Panel1, kVersion, Qt::black, diary::formFont(11), {120, 40});

    for (std::size_t i = 0; i < kCredits.size(); ++i)
        makeLabel(Panel1, QString::fromLatin1(kCredits[i]), Qt::black, diary::formFont(11, false),
                  {120, 72 + static_cast<int>(i) * 20});

    Label2 = makeLabel(Panel1, kReadmeHint, kNavy, diary::formFont(13), {10, 194});
    Label2->setGeometry(10, 194, 495, 16);
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    Image1 = new QLabel(Panel1);
    Image1->setGeometry(456, 16, 32, 32);
    Image1->setPixmap(QPixmap(kIcon));

    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setGeometry(220, 248, 89, 33);
    Button1->setDefault(true);
    Button1->setFocus();
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}
