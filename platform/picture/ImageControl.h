#pragma once
// The picture control: shows a picture at its natural size from the top-left corner (or
// stretched to the control), can take the picture's size, and reports mouse presses, moves and
// releases in signed 16-bit picture coordinates. While a button is held the control keeps the
// mouse, so moves and the release arrive even outside it.

#include "platform/picture/Picture.h"

#include <QWidget>
#include <cstdint>
#include <functional>

namespace platform {

class ImageControl : public QWidget
{
    Q_OBJECT
public:
    explicit ImageControl(QWidget* parent = nullptr);

    bool autoSize = false; // every non-empty picture set gives the control its size
    bool stretch = false;  // draw the picture scaled to the control
    // The right button opens the owner's context menu instead of reaching the handlers.
    bool rightButtonOpensContextMenu = false;

    using ButtonHandler = std::function<void(Qt::MouseButton, std::int16_t x, std::int16_t y)>;
    ButtonHandler onMouseDown;
    std::function<void(std::int16_t x, std::int16_t y)> onMouseMove;
    ButtonHandler onMouseUp;

    const Picture& picture() const { return picture_; }
    // True when the control can be drawn on: it holds a bitmap, or nothing (`canvas` then
    // makes one); an icon or a metafile cannot.
    bool isDrawable() const { return picture_.isEmpty() || picture_.kind() == Picture::Kind::Bitmap; }
    void setPicture(Picture picture);
    // Empties the picture; the control keeps its size and position.
    void clearPicture();
    // The bitmap to draw on; a control without a picture first gets a white bitmap of its
    // size. Raises the invalid-operation failure for a picture that is not a bitmap.
    QImage& canvas();
    // Inverts a one-pixel line on the bitmap (end point left out) and repaints.
    void invertLine(QPoint from, QPoint to);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    Picture picture_;
};

} // namespace platform
