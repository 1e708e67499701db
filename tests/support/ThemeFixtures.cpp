/*
 * Builds fixture bytes: a fixed pattern image, its BMP encoding made in memory, and a theme file
 * of five lines followed by exactly 20 hotfield lines, each ended by CR LF.
 */
#include "tests/support/ThemeFixtures.h"

#include <QBuffer>
#include <QImageWriter>

namespace testing_support {

QImage patternImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x * 7 + y) & 0xFF, (y * 5 + x * 3) & 0xFF, (x ^ y) & 0xFF);
    }
    return image;
}

std::string bitmapBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    writer.write(image);
    return bytes.toStdString();
}

std::string themeBytes(const ThemeLines& lines)
{
    std::string bytes;
    for (const std::string* line :
         {&lines.name, &lines.wallpaper, &lines.music, &lines.password, &lines.colour})
        bytes += *line + "\r\n";
    for (std::size_t k = 0; k < 20; ++k)
        bytes += (k < lines.hotfields.size() ? lines.hotfields[k] : std::string("0,0,0,0,,")) + "\r\n";
    return bytes;
}

} // namespace testing_support
