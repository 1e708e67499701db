#pragma once
// The window background of ZT's dialogs: the texture BITMAP_1 tiled from the client area's
// top-left corner. The number of rows and columns comes from the window's outer size (frame and
// caption included), so the last ones usually reach past the client area and are clipped.

#include <QImage>
#include <QPoint>
#include <QSize>
#include <vector>

class QWidget;

namespace desktop {

// The top-left corners of the copies, row by row: rows 0 to H div h and columns 0 to W div w,
// both ends included; a negative quotient gives no row or column.
std::vector<QPoint> tileOrigins(QSize outer, QSize tile);

class TiledBackground
{
public:
    TiledBackground(); // a copy of the texture of its own
    void paint(QWidget& window) const;
    const QImage& texture() const { return texture_; }

private:
    QImage texture_;
};

} // namespace desktop
