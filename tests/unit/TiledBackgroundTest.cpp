// Where the copies of the dialog texture go: rows and columns come from the window's outer
// size, both ends included, so the last ones reach past the client area.

#include "desktop/TiledBackground.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

using desktop::tileOrigins;

namespace {

TEST(TileOrigins, RowsAndColumnsFromTheOuterSize)
{
    const struct
    {
        QSize outer, tile;
        int columns, rows;
    } cases[] = {
        {{250, 330}, {100, 100}, 3, 4},
        {{200, 300}, {100, 100}, 3, 4}, // an exact multiple still gets one more
        {{99, 99}, {100, 100}, 1, 1},
        {{0, 0}, {100, 100}, 1, 1},
        {{-50, -99}, {100, 100}, 1, 1},  // the quotient is 0, truncated toward zero
        {{-100, 330}, {100, 100}, 0, 0}, // a negative quotient: no column, so nothing
        {{250, -200}, {100, 100}, 0, 0},
        {{250, 330}, {0, 0}, 0, 0}, // no texture
        {{640, 480}, {100, 30}, 7, 17},
    };
    for (const auto& c : cases) {
        const auto origins = tileOrigins(c.outer, c.tile);
        ASSERT_EQ(origins.size(), static_cast<std::size_t>(c.columns * c.rows))
            << c.outer.width() << "x" << c.outer.height();
        for (int r = 0; r < c.rows; ++r)
            for (int col = 0; col < c.columns; ++col)
                EXPECT_EQ(origins[static_cast<std::size_t>(r * c.columns + col)],
                          QPoint(col * c.tile.width(), r * c.tile.height()))
                    << "row by row, columns inside";
    }
}

TEST(TileOrigins, TwelveCopiesFor250By330)
{
    const auto origins = tileOrigins({250, 330}, {100, 100});
    ASSERT_EQ(origins.size(), 12u);
    EXPECT_EQ(origins.front(), QPoint(0, 0));
    EXPECT_EQ(origins[1], QPoint(100, 0));
    EXPECT_EQ(origins.back(), QPoint(200, 300));
}

} // namespace
