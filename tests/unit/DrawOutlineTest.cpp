// The outline inverted into the wallpaper's bitmap: which pixels change, and that nothing
// else does.

#include "desktop/HotfieldEditing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using desktop::invertOutline;

// Every pixel a colour of its own, so that any change shows.
QImage patterned(int width, int height)
{
    // Format_RGB32 stores alpha as 0xFF, so the XOR with 0x00FFFFFF in changes flips only the
    // three colour channels and a true inversion keeps alpha equal.
    QImage image(width, height, QImage::Format_RGB32);
    // Red grows with x and green with y, so on the 6 x 5 picture no two pixels share a colour (red
    // 20 to 65, green 40 to 92), and a pixel moved or written twice cannot pass as untouched.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(20 + 9 * x, 40 + 13 * y, (x * 31 + y * 17) % 256));
    return image;
}

// The picture as rows of '#' (inverted) and '.' (untouched); any other change is a failure.
std::vector<std::string> changes(const QImage& before, const QImage& after)
{
    std::vector<std::string> rows;
    for (int y = 0; y < before.height(); ++y) {
        std::string row;
        for (int x = 0; x < before.width(); ++x) {
            const QRgb was = before.pixel(x, y), is = after.pixel(x, y);
            if (was == is)
                row += '.';
            else if (is == (was ^ 0x00FFFFFFu))
                row += '#';
            else
                row += '?';
        }
        rows.push_back(row);
    }
    return rows;
}

struct OutlineCase
{
    const char* what;
    // Signed 16-bit corners let the table reach far past the picture on every side, down to -32768
    // and up to 32767.
    std::int16_t left, top, right, bottom;
    std::vector<std::string> want; // on a 6 x 5 picture
};

// In the first case, (1,1) is flipped by both the top and the left edge and comes back, (4,3) is
// drawn by neither, and every other outline pixel flips once: row 1 gives x 2 to 4, row 3 gives x
// 1 to 3.
const OutlineCase kOutlines[] = {
    {"top-left twice (kept), bottom-right never, the rest once",
     1,
     1,
     4,
     3,
     {"......", "..###.", ".#..#.", ".###..", "......"}},
    {"drawn from the bottom-right corner: the same pixels",
     4,
     3,
     1,
     1,
     {"......", "..###.", ".#..#.", ".###..", "......"}},
    {"one pixel square", 2, 2, 3, 3, {"......", "......", "...#..", "..#...", "......"}},
    {"zero width", 2, 1, 2, 4, {"......", "......", "......", "......", "......"}},
    {"zero height", 0, 2, 5, 2, {"......", "......", "......", "......", "......"}},
    {"press and release without moving", 3, 3, 3, 3, {"......", "......", "......", "......", "......"}},
    {"reaching past the top-left", -3, -2, 2, 2, {"..#...", "..#...", "##....", "......", "......"}},
    {"reaching past the bottom-right", 3, 2, 9, 8, {"......", "......", "....##", "...#..", "...#.."}},
    {"around the whole picture", -1, -1, 6, 5, {"......", "......", "......", "......", "......"}},
    {"wholly outside", 10, 10, 40, 30, {"......", "......", "......", "......", "......"}},
    {"the 16-bit extremes", -32768, -32768, 32767, 32767, {"......", "......", "......", "......", "......"}},
    {"edges through the picture from far away",
     -32768,
     1,
     32767,
     3,
     {"......", "######", "......", "######", "......"}},
};

TEST(DrawOutline, InvertsExactlyTheOutlinePixels)
{
    for (const auto& c : kOutlines) {
        const QImage before = patterned(6, 5);
        QImage after = before;
        invertOutline(after, c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(changes(before, after), c.want) << c.what;
    }
}

// The same corners on a 64 x 48 picture put most edges inside it, so clipping and interior drawing
// are both undone.
TEST(DrawOutline, TwiceRestoresTheBitmapBitForBit)
{
    const QImage before = patterned(64, 48);
    for (const auto& c : kOutlines) {
        QImage image = before;
        invertOutline(image, c.left, c.top, c.right, c.bottom);
        invertOutline(image, c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(image, before) << c.what;
    }
}

TEST(DrawOutline, OverlappingOutlinesComeOffInAnyOrder)
{
    const QImage before = patterned(64, 48);
    QImage image = before;
    invertOutline(image, 5, 5, 40, 30);
    invertOutline(image, 20, 10, 60, 45);
    invertOutline(image, 5, 5, 40, 30);
    EXPECT_NE(image, before);
    invertOutline(image, 20, 10, 60, 45);
    EXPECT_EQ(image, before);
}

} // namespace
