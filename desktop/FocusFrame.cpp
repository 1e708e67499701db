#include "desktop/FocusFrame.h"

#include <QPainter>

namespace desktop {

FocusFrame::FocusFrame(QWidget* parent) : QWidget(parent)
{
    // Clicks go through to the picture below; the frame takes no keyboard either.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FocusFrame::surround(const QRect& rectangle)
{
    setGeometry(rectangle.adjusted(-kGap - kWidth, -kGap - kWidth, kGap + kWidth, kGap + kWidth));
    show();
    raise();
    update();
}

void FocusFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Flipping the top bit of every colour channel changes each by exactly half its range, so
    // the frame stands out on any wallpaper, also a mid grey that a plain inversion leaves grey.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor flip(0x80, 0x80, 0x80);
    const QRect r = rect();
    painter.fillRect(QRect(r.left(), r.top(), r.width(), kWidth), flip);
    painter.fillRect(QRect(r.left(), r.bottom() - kWidth + 1, r.width(), kWidth), flip);
    painter.fillRect(QRect(r.left(), r.top() + kWidth, kWidth, r.height() - 2 * kWidth), flip);
    painter.fillRect(QRect(r.right() - kWidth + 1, r.top() + kWidth, kWidth, r.height() - 2 * kWidth), flip);
}

HotfieldButton::HotfieldButton(QWidget* parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The desktop moves the keyboard to it; Tab alone would not reach it in the right order.
    setFocusPolicy(Qt::NoFocus);
    hide();
}

} // namespace desktop
