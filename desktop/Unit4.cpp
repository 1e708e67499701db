/*
 * Provides the about box as a lazily made global: aboutBox creates Form4 on its first call and
 * returns the same dialog afterwards, and destroyAboutBox deletes it and resets the pointer. The
 * dialog shows a sunken bevel framing a stretched picture, a yellow title over a black copy as its
 * shadow, a version label and an OK button that accepts. The tiled background is painted behind
 * them.
 */
#include "desktop/Unit4.h"

#include "desktop/DialogLook.h"

#include "platform/picture/ImageControl.h"
#include "platform/x11/WindowFrame.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace desktop {

TForm4* Form4 = nullptr;

TForm4& aboutBox()
{
    if (!Form4)
        Form4 = new TForm4;
    return *Form4;
}

void destroyAboutBox()
{
    delete Form4;
    // Resetting the pointer lets a later aboutBox call build a fresh dialog instead of returning a
    // deleted one.
    Form4 = nullptr;
}

namespace {

QLabel* transparentLabel(QWidget* parent, const QString& text, QColor colour, int pixels, QRect geometry)
{
    auto* label = new QLabel(text, parent);
    // The label paints no background of its own, so the picture beneath shows around its text.
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setFont(dialogFont(pixels));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setGeometry(geometry);
    return label;
}

} // namespace

TForm4::TForm4(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Über..."));
    setWindowFlags(Qt::Dialog);
    platform::setFixedFrame(*this, platform::BorderIcons::SystemMenu);
    setFont(dialogFont(11));
    fixAndCentre(*this, QSize(313, 378));

    Bevel1 = new QFrame(this);
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 297, 273);
    Image1 = new platform::ImageControl(this);
    // Stretched, the picture fills the 277 by 257 area inside the bevel whatever its own size.
    Image1->stretch = true;
    Image1->setGeometry(18, 16, 277, 257);
    Image1->setPicture(platform::Picture::fromBitmap(QImage(QStringLiteral(":/ABOUT"), "BMP")));

    // The black title drawn first, the yellow one over it 4 pixels left and 5 up: a shadow.
    Label1 = transparentLabel(this, QStringLiteral("Zentaro"), Qt::black, 32, QRect(32, 32, 188, 37));
    Label2 = transparentLabel(this, QStringLiteral("Zentaro"), Qt::yellow, 32, QRect(28, 27, 188, 37));
    // The version label has no shadow copy and uses the smaller 11-pixel font.
    Label3 = transparentLabel(this, QStringLiteral("V1.0 b"), Qt::yellow, 11, QRect(224, 48, 38, 13));

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setGeometry(216, 288, 89, 25);
    BitBtn1->setDefault(true);
    // OK only hides the dialog; Form4 stays alive for the next aboutBox call.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    fitCaptions(*this);
    // Fixed and centred again after fitCaptions, which may have changed the dialog's size.
    fixAndCentre(*this, size());
}

void TForm4::paintEvent(QPaintEvent*)
{
    background_.paint(*this);
}

} // namespace desktop
