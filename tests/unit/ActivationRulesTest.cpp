/*
 * Table-driven tests of pure rules: THotfield::ContainsPoint, desktop::isThemeTarget, and the
 * command-line splitting of platform::splitCommandLine and platform::commandWords. Each assertion
 * streams the case it failed on.
 */
#include "desktop/ThemeModel.h"
#include "platform/files/ProgramStart.h"

#include "tests/support/TestApp.h"

#include <QFile>
#include <gtest/gtest.h>

using desktop::THotfield;

namespace {

// One point and whether the field should hold it.
struct PointCase
{
    std::int16_t x, y;
    bool inside;
};

TEST(ContainsPoint, IsStrictOnEveryBorder)
{
    const THotfield field{10, 20, 110, 80, "Editor", "edit"};
    // The field runs from x 10 to 110 and y 20 to 80, and the cases put only x 11..109 and y
    // 21..79 inside: every border is outside.
    const PointCase cases[] = {
        {10, 50, false}, {11, 50, true},   {110, 50, false}, {109, 50, true},  {50, 20, false},
        {50, 21, true},  {50, 80, false},  {50, 79, true},   {11, 21, true},   {109, 79, true},
        {10, 20, false}, {110, 80, false}, {-5, 50, false},  {50, 200, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(field.ContainsPoint(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(ContainsPoint, ReversedNarrowAndEmptyRectanglesHoldNothing)
{
    const THotfield fields[] = {
        {110, 80, 10, 20, "", ""}, // reversed
        {10, 20, 11, 80, "", ""},  // one pixel wide: no x strictly between
        {10, 20, 10, 80, "", ""},  // a press released without moving
        {},                        // empty slot
    };
    // Sweeps x from -2 to 119 at four heights that lie inside the normal field. The ASSERT stops
    // at the first point held and names the rectangle.
    for (const auto& f : fields)
        for (std::int16_t x = -2; x < 120; ++x)
            for (std::int16_t y : {std::int16_t(0), std::int16_t(21), std::int16_t(50), std::int16_t(79)})
                ASSERT_FALSE(f.ContainsPoint(x, y))
                    << f.Left << "," << f.Top << "," << f.Right << "," << f.Bottom;
    // The smallest rectangle that holds anything: with right and bottom two past left and top,
    // only (11,21) lies strictly between.
    EXPECT_TRUE((THotfield{10, 20, 12, 22, "", ""}.ContainsPoint(11, 21)));
}

TEST(ThemeTarget, IsDecidedByTheExtensionAfterTheLastSeparator)
{
    const std::pair<const char*, bool> cases[] = {
        {"ZWEI.DSK", true},
        {"zwei.dsk", true},
        {"C:\\THEMEN\\Zwei.Dsk", true},
        {"ZWEI.DSK ", false},         // a trailing blank: handed to the program start
        {"C:\\DIR.DSK\\PROG", false}, // '\' after the last dot: no extension
        {"themes.dsk/prog", false},
        {"D:DSK", false},
        {"PROG.EXE ARG.DSK", true}, // arguments are searched too
        {"ZWEI.DSKX", false},
        {".DSK", true},
        {"", false},
        {"NOTEPAD.EXE", false},
    };
    for (const auto& [target, theme] : cases)
        EXPECT_EQ(desktop::isThemeTarget(target), theme) << '"' << target << '"';
}

TEST(CommandLine, IsSplitAtBlanksAndTabsOnly)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(platform::splitCommandLine("prog a  b\tc"), (V{"prog", "a", "b", "c"}));
    EXPECT_EQ(platform::splitCommandLine("  \t "), V{});
    // Quotes and shell signs are plain characters here, so each blank-free run stays one word as
    // written.
    EXPECT_EQ(platform::splitCommandLine("rec \"a b\" 'c' ;|>$(x)"),
              (V{"rec", "\"a", "b\"", "'c'", ";|>$(x)"}));
}

TEST(CommandLine, APathOfAProgramFileWithBlanksIsOneWord)
{
    using V = std::vector<std::string>;
    // "Meine Programme" holds a blank. dir.size() - 10 cuts off "Programme" (9 characters) and the
    // blank, ending the first word at "Meine".
    const std::string dir = testing_support::makeTempDir().toStdString() + "/Meine Programme";
    testing_support::writeFile(QString::fromStdString(dir + "/los"), "#!/bin/sh\n");
    testing_support::writeFile(QString::fromStdString(dir + "/text"), "");
    // Owner read and execute make "los" a program, while "text" stays a plain file.
    QFile::setPermissions(QString::fromStdString(dir + "/los"), QFile::ReadOwner | QFile::ExeOwner);
    const struct
    {
        std::string line;
        V want;
    } cases[] = {
        {dir + "/los", {dir + "/los"}},
        {dir + "/los -x", {dir.substr(0, dir.size() - 10), "Programme/los", "-x"}}, // not a file as a whole
        {dir + "/text", {dir.substr(0, dir.size() - 10), "Programme/text"}},        // no program
        {dir, {dir.substr(0, dir.size() - 10), "Programme"}},                       // a folder
        {"prog a b", {"prog", "a", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::commandWords(c.line), c.want) << c.line;
}

} // namespace
