#pragma once
// Theme files and wallpapers made on the spot, so each test shows its fixture in its own code.

#include <QImage>
#include <QString>
#include <string>
#include <vector>

namespace testing_support {

// A picture whose every pixel differs from its neighbours, so a misplaced copy shows.
QImage patternImage(int width, int height);
// The bytes of a BMP file of `image` (24 bits a pixel for an image without alpha).
std::string bitmapBytes(const QImage& image);

struct ThemeLines
{
    std::string name = "Test";
    std::string wallpaper;
    std::string music;
    std::string password;
    std::string colour = "0";
    std::vector<std::string> hotfields; // slots from 1; missing ones are written empty
};
// The theme file as the writer makes it: 25 lines ended by CR LF.
std::string themeBytes(const ThemeLines& lines);

} // namespace testing_support
