#include "platform/picture/ImageControl.h"

#include "platform/core/Numbers.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

namespace platform {

ImageControl::ImageControl(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ImageControl::setPicture(Picture picture)
{
    picture_ = std::move(picture);
    if (autoSize && !picture_.isEmpty())
        resize(picture_.size());
    update();
}

void ImageControl::clearPicture()
{
    picture_ = Picture();
    update();
}

QImage& ImageControl::canvas()
{
    if (picture_.isEmpty()) {
        QImage blank(size(), QImage::Format_RGB32);
        blank.fill(Qt::white);
        picture_ = Picture::fromBitmap(blank);
    }
    return picture_.bitmap();
}

void ImageControl::invertLine(QPoint from, QPoint to)
{
    canvas();
    picture_.invertLine(from, to);
    update();
}

void ImageControl::paintEvent(QPaintEvent*)
{
    if (picture_.isEmpty())
        return;
    QPainter painter(this);
    if (stretch)
        painter.drawImage(rect(), picture_.image());
    else
        painter.drawImage(0, 0, picture_.image());
}

void ImageControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && rightButtonOpensContextMenu) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    if (onMouseDown)
        onMouseDown(event->button(), wrap16(p.x()), wrap16(p.y()));
    // A modal box opened by the press takes the mouse, and the release of this press goes to
    // it. When the button is up again by the time the handler is back, the press is finished
    // here as its release would have finished it.
    // While it is still held, the control takes the mouse again, so that the release comes
    // here and not to wherever Qt routes it after the box.
    if (!(QGuiApplication::mouseButtons() & event->button())) {
        if (onMouseUp) {
            const QPoint now = mapFromGlobal(QCursor::pos());
            onMouseUp(event->button(), wrap16(now.x()), wrap16(now.y()));
        }
    } else if (isVisible() && !QWidget::mouseGrabber()) {
        grabMouse();
    }
}

void ImageControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press like any other.
    mousePressEvent(event);
}

void ImageControl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (onMouseMove)
        onMouseMove(wrap16(p.x()), wrap16(p.y()));
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (QWidget::mouseGrabber() == this &&
        !(event->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)))
        releaseMouse();
    if (event->button() == Qt::RightButton && rightButtonOpensContextMenu) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    if (onMouseUp)
        onMouseUp(event->button(), wrap16(p.x()), wrap16(p.y()));
}

} // namespace platform
