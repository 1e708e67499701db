/*
 * Tiles the BITMAP_1 resource across a widget; the tile positions are computed apart from the
 * painting.
 */
#include "desktop/TiledBackground.h"

#include <QPainter>
#include <QWidget>

namespace desktop {

std::vector<QPoint> tileOrigins(QSize outer, QSize tile)
{
    std::vector<QPoint> origins;
    // An empty tile would divide by zero below, so it yields no origins.
    if (tile.isEmpty())
        return origins;
    const int rows = outer.height() / tile.height();
    const int columns = outer.width() / tile.width();
    // Example: an outer size of 100×50 and a 32×32 tile give rows 0..1 and columns 0..3, which
    // makes eight origins.
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
            origins.emplace_back(c * tile.width(), r * tile.height());
    return origins;
}

TiledBackground::TiledBackground() : texture_(QStringLiteral(":/BITMAP_1"), "BMP") {}

void TiledBackground::paint(QWidget& window) const
{
    QPainter painter(&window);
    for (const QPoint& origin : tileOrigins(window.frameGeometry().size(), texture_.size()))
        painter.drawImage(origin, texture_);
}

} // namespace desktop
