// The rules the desktop window starts by, without a window: where the wallpaper sits and which
// argument names the theme to load.

#include "desktop/DesktopRules.h"

#include <gtest/gtest.h>

using desktop::AnsiText;
using desktop::centredPosition;
using desktop::firstArgument;

namespace {

TEST(DesktopCentring, SignedTruncatingDivision)
{
    const struct
    {
        QSize picture;
        QPoint want;
    } cases[] = {
        {{800, 600}, {-80, -60}}, {{300, 200}, {170, 140}}, {{641, 481}, {0, 0}}, // -1 / 2 is 0
        {{643, 483}, {-1, -1}},   {{639, 479}, {0, 0}},     {{640, 480}, {0, 0}}, {{1, 1}, {319, 239}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(centredPosition({640, 480}, c.picture), c.want)
            << c.picture.width() << "x" << c.picture.height();
}

TEST(DesktopArguments, FirstArgumentAsTheOldCommandLineGaveIt)
{
    const struct
    {
        QStringList arguments;
        AnsiText want;
    } cases[] = {
        {{}, ""},
        {{"A.DSK", "B.DSK"}, "A.DSK"},
        {{"MEIN THEMA.DSK"}, "MEIN"}, // blanks separate even inside one argument
        {{"\tX.DSK\n"}, "X.DSK"},     // so does every byte of code 32 or less
        {{"\"Q.DSK\""}, "\"Q.DSK\""}, // quotation marks are ordinary characters
        {{"", "B.DSK"}, "B.DSK"},
        {{QStringLiteral("Bäume.DSK")}, "B\xE4ume.DSK"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstArgument(c.arguments), c.want) << c.arguments.join('|').toStdString();
}

} // namespace
