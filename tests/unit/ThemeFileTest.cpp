// The theme file: hotfield lines taken apart from the left, the writer's exact bytes, and the
// loader's steps in the order of the lines, up to the step where a failure stops it.

#include "desktop/ThemeFile.h"
#include "platform/core/Failure.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace desktop;
using testing_support::failureOf;
using testing_support::makeTempDir;
using testing_support::readFile;
using testing_support::writeFile;

namespace desktop {
// Kept in namespace desktop so that Google Test finds it by argument-dependent lookup; a failing
// comparison then shows a hotfield as its four numbers and quoted name and target.
void PrintTo(const THotfield& h, std::ostream* out)
{
    *out << '{' << h.Left << ',' << h.Top << ',' << h.Right << ',' << h.Bottom << ",\"" << h.Name << "\",\""
         << h.Target << "\"}";
}
} // namespace desktop

namespace {

struct LineCase
{
    std::string line;
    THotfield want;
};

// Fields are taken from the left: four numbers, each ended by a comma, then the name up to the
// next comma and the target as all the rest. A number reads like parseWholeInteger, is wrapped to
// 16 bits and is 0 when it does not parse; "70000" wraps to 70000 - 65536 = 4464 and "$FFFF"
// (65535) to -1. Once no comma is left, the remaining fields stay empty and the rest becomes the
// target.
const LineCase kLines[] = {
    {"10,20,110,80,Editor,C:\\WINDOWS\\NOTEPAD.EXE", {10, 20, 110, 80, "Editor", "C:\\WINDOWS\\NOTEPAD.EXE"}},
    {"1,2,3,4,Editor,C:\\EDIT.EXE a,b", {1, 2, 3, 4, "Editor", "C:\\EDIT.EXE a,b"}}, // target keeps commas
    {"1,2,3,4,A,B,T", {1, 2, 3, 4, "A", "B,T"}},                                     // a comma splits a name
    {"1,2,3,4,,", {1, 2, 3, 4, "", ""}},
    {"1,2,3,4,NameOnly", {1, 2, 3, 4, "", "NameOnly"}}, // no comma left: the name is empty
    {"1,2,3", {1, 2, 0, 0, "", "3"}},                   // fields without a comma are empty
    {"no commas at all", {0, 0, 0, 0, "", "no commas at all"}},
    {"", {}},
    {"0,0,0,0,,", {}},
    {"10 ,20,30,40,N,T", {0, 20, 30, 40, "N", "T"}},    // a trailing blank gives 0
    {" 10,  20,30,40,N,T", {10, 20, 30, 40, "N", "T"}}, // leading blanks are skipped
    {"\t10,20,30,40,N,T", {0, 20, 30, 40, "N", "T"}},   // a tab is no blank
    {"$FFFF,$ff,-$10,+5,N,T", {-1, 255, -16, 5, "N", "T"}},
    {"70000,-32769,32768,65536,N,T", {4464, 32767, -32768, 0, "N", "T"}}, // 16-bit wrap
    {"2147483648,-2147483649,2147483647,x,N,T", {0, 0, -1, 0, "N", "T"}}, // out of range gives 0
    {"a,b,c,d,N,T", {0, 0, 0, 0, "N", "T"}},
    {"1,2,3,4, N , T ", {1, 2, 3, 4, " N ", " T "}}, // texts keep their blanks
    {"1,2,3,4,M\xFC"
     "ll,\xE4\x80",
     {1, 2, 3, 4,
      "M\xFC"
      "ll",
      "\xE4\x80"}},
    {",,,,,", {0, 0, 0, 0, "", ""}},
};

TEST(HotfieldLine, IsTakenApartFromTheLeft)
{
    for (const auto& c : kLines)
        EXPECT_EQ(parseHotfieldLine(c.line), c.want) << c.line;
}

TEST(HotfieldLine, IsComposedWholeOrRefused)
{
    // A default hotfield gives four zeros and two empty texts.
    EXPECT_EQ(composeHotfieldLine({}), "0,0,0,0,,");
    EXPECT_EQ(composeHotfieldLine({10, 20, 110, 80, "Editor", "C:\\WINDOWS\\NOTEPAD.EXE"}),
              "10,20,110,80,Editor,C:\\WINDOWS\\NOTEPAD.EXE");
    // A comma in the name is written as it is, though reading the line back would split the name
    // there, as the "A,B,T" parse case shows.
    EXPECT_EQ(composeHotfieldLine({-32768, -1, 32767, 0, "A,B", "T"}), "-32768,-1,32767,0,A,B,T");

    // Cut, the line would lose the end of its target, or a long name's comma and so the name.
    EXPECT_EQ(composeHotfieldLine({1, 2, 3, 4, "N", std::string(245, 't')}).size(), 255u);
    for (const THotfield& tooLong : {THotfield{1, 2, 3, 4, "N", std::string(246, 't')},
                                     THotfield{1, 2, 3, 4, std::string(247, 'n'), ""}})
        EXPECT_EQ(failureOf([&] { composeHotfieldLine(tooLong); }), "Ungültiger Dateiname");
    // The room is 255 minus the numbers with their commas and the comma after the name, the target
    // not counted: 255 - 8 - 1 = 246 here, and with four "-32768," fields 255 - 28 - 1 = 226.
    EXPECT_EQ(hotfieldNameRoom({1, 2, 3, 4, "N", "T"}), 246u);
    EXPECT_EQ(hotfieldNameRoom({-32768, -32768, -32768, -32768, {}, {}}), 226u);
}

std::string emptyTheme()
{
    // Name, wallpaper, music, password and colour lines, then 20 hotfield lines, each ended by CR
    // LF: 25 lines, as the writer gives for default settings and an empty table.
    std::string bytes = "unbenannt\r\n\r\n\r\n\r\n0\r\n";
    for (int k = 0; k < 20; ++k)
        bytes += "0,0,0,0,,\r\n";
    return bytes;
}

TEST(ThemeFileWriter, WritesExactly25CrLfLines)
{
    EXPECT_EQ(composeThemeFile({}, {}), emptyTheme());

    TThemeSettings settings;
    // 300 bytes that the writer cuts to 255, as the expected text shows.
    settings.ThemeName = std::string(300, 'n');
    settings.WallpaperFile = "C:\\BILDER\\WALL.BMP";
    settings.MusicFile = "MUSIK.MID";
    settings.Password = "Geheim";
    settings.BackgroundColor = -2;
    THotfieldTable table;
    table.slot(1) = {10, 20, 110, 80, "Editor", "C:\\WINDOWS\\NOTEPAD.EXE"};
    table.slot(20) = {-5, 0, 7, 9, "", "unnamed but saved"};
    table.HotfieldCount = 0; // the writer walks all 20 slots whatever the count says

    // The colour -2 is written in decimal, and slot 20 is written though it has no name.
    std::string want = std::string(255, 'n') + "\r\nC:\\BILDER\\WALL.BMP\r\nMUSIK.MID\r\nGeheim\r\n-2\r\n" +
                       "10,20,110,80,Editor,C:\\WINDOWS\\NOTEPAD.EXE\r\n";
    for (int k = 2; k < 20; ++k)
        want += "0,0,0,0,,\r\n";
    want += "-5,0,7,9,,unnamed but saved\r\n";
    EXPECT_EQ(composeThemeFile(settings, table), want);
}

TEST(ThemeFileWriter, SavesThroughAFile)
{
    const QString path = makeTempDir() + "/NEU.DSK";
    // The file must hold exactly the bytes composeThemeFile builds for the same input.
    saveThemeFile(path, {}, {});
    EXPECT_EQ(readFile(path), emptyTheme());
}

// A sink that records what the loader applies, in order.
struct RecordingSink : ThemeSink
{
    // Names of the sink calls in the order they came.
    std::vector<std::string> steps;
    TThemeSettings settings;
    THotfieldTable table;
    std::function<void(const AnsiText&)> onWallpaper; // may fail like a picture load

    void setThemeName(const AnsiText& name) override
    {
        steps.push_back("name");
        settings.ThemeName = name;
    }
    void setWallpaper(const AnsiText& path) override
    {
        steps.push_back("wallpaper");
        settings.WallpaperFile = path;
        // The path is stored before onWallpaper may throw, so a failing wallpaper still leaves its
        // path visible, as FailingPictureStopsAfterTheName checks.
        if (onWallpaper)
            onWallpaper(path);
    }
    void setMusic(const AnsiText& path) override
    {
        steps.push_back("music");
        settings.MusicFile = path;
    }
    void setPassword(const AnsiText& password) override
    {
        steps.push_back("password");
        settings.Password = password;
    }
    void setColour(std::int32_t colour) override
    {
        steps.push_back("colour");
        settings.BackgroundColor = colour;
    }
    // The loader fills this table directly rather than through a call, so hotfields record no step
    // and tests can pre-fill slots to see which ones are replaced.
    THotfieldTable& hotfields() override { return table; }
};

QString fixture(const std::string& bytes)
{
    // The counter gives each fixture its own file name, T1.DSK, T2.DSK and so on.
    static int n = 0;
    const QString path = makeTempDir() + QStringLiteral("/T%1.DSK").arg(++n);
    writeFile(path, bytes);
    return path;
}

TEST(ThemeFileRoundTrip, AllTwentySlotsComeBack)
{
    TThemeSettings settings;
    // A comma and bytes above 127 in the name and password must come back, so those lines are not
    // split at commas.
    settings.ThemeName = "Th\xE9me, mit Komma";
    settings.WallpaperFile = "C:\\WIN\\BILD.BMP";
    settings.MusicFile = "C:\\WIN\\TON.MID";
    settings.Password = "Pa\xDF wort";
    settings.BackgroundColor = 0x00FFEEDD;
    THotfieldTable table;
    // v runs from 1000 to 20000, so -v, v and v + 7 fit in 16 bits; slot 1's Bottom is 32767 and
    // every other slot's -32768, the two extremes, and each target holds commas.
    for (int k = 1; k <= 20; ++k) {
        const auto v = static_cast<std::int16_t>(k * 1000);
        table.slot(k) = {static_cast<std::int16_t>(-v),    v,
                         static_cast<std::int16_t>(v + 7), static_cast<std::int16_t>(k == 1 ? 32767 : -32768),
                         "Feld " + std::to_string(k),      "C:\\PROG" + std::to_string(k) + ".EXE /a,b,c"};
    }
    table.slot(7).Name.clear(); // unnamed: saved and read back, but not counted
    // Slot 9 is all zeros; with slot 7 that leaves 18 named slots.
    table.slot(9) = {};

    const QString path = makeTempDir() + "/RUND.DSK";
    saveThemeFile(path, settings, table);
    RecordingSink sink;
    // Starting from 5 shows the count is set from the file, not added to.
    sink.table.HotfieldCount = 5;
    loadThemeFile(path, sink);

    EXPECT_EQ(sink.settings.ThemeName, settings.ThemeName);
    EXPECT_EQ(sink.settings.WallpaperFile, settings.WallpaperFile);
    EXPECT_EQ(sink.settings.MusicFile, settings.MusicFile);
    EXPECT_EQ(sink.settings.Password, settings.Password);
    EXPECT_EQ(sink.settings.BackgroundColor, settings.BackgroundColor);
    for (int k = 1; k <= 20; ++k)
        EXPECT_EQ(sink.table.slot(k), table.slot(k)) << "slot " << k;
    EXPECT_EQ(sink.table.HotfieldCount, 18);
    // Only the five header lines make steps; the hotfields go straight into the table.
    EXPECT_EQ(sink.steps, (std::vector<std::string>{"name", "wallpaper", "music", "password", "colour"}));
}

// Four header lines, name, wallpaper, music and password, with line5 appended as given, bringing
// its own line end.
std::string head(const std::string& line5)
{
    return "Name\r\nW.BMP\r\nM.MID\r\npw\r\n" + line5;
}

TEST(ThemeFileLoader, ReadsTheColourLine)
{
    // The colour line reads like readInteger: a value after blanks, hexadecimal, text after it
    // dropped, an empty line handing over to the next. A file ending before the colour line, even
    // inside the header, gives 0 and empty slots; Ctrl-Z after slot 1 hides slot 2's line.
    const struct
    {
        std::string bytes;
        std::int32_t colour;
        THotfield slot1;
    } cases[] = {
        {head("  -2\r\n1,1,9,9,A,a\r\n"), -2, {1, 1, 9, 9, "A", "a"}},
        {head("$FF\r\n1,1,9,9,A,a\r\n"), 255, {1, 1, 9, 9, "A", "a"}},
        {head("255 red\r\n1,1,9,9,A,a\r\n"), 255, {1, 1, 9, 9, "A", "a"}},
        {head("\r\n12\r\n1,1,9,9,A,a\r\n"), 12, {1, 1, 9, 9, "A", "a"}}, // empty line 5 takes line 6
        {head(""), 0, {}},                                               // the file ends after line 4
        {"Name\r\nW.BMP", 0, {}},
        {head("7\r\n1,1,9,9,A,a\x1A\r\n2,2,8,8,B,b\r\n"), 7, {1, 1, 9, 9, "A", "a"}}, // Ctrl-Z ends it all
    };
    for (const auto& c : cases) {
        RecordingSink sink;
        // Slot 2 is pre-filled so that each case shows slots absent from the file are cleared, not
        // kept.
        sink.table.slot(2) = {5, 5, 6, 6, "old", "old"};
        loadThemeFile(fixture(c.bytes), sink);
        EXPECT_EQ(sink.settings.BackgroundColor, c.colour) << c.bytes;
        EXPECT_EQ(sink.table.slot(1), c.slot1) << c.bytes;
        EXPECT_EQ(sink.table.slot(2), THotfield{}) << "all 20 slots are replaced: " << c.bytes;
        // The count is the number of named slots: 1 when slot 1 has a name, else 0.
        EXPECT_EQ(sink.table.HotfieldCount, c.slot1.Name.empty() ? 0 : 1) << c.bytes;
    }
}

TEST(ThemeFileLoader, BadColourLineLeavesColourAndHotfieldsUnchanged)
{
    const std::string bad[] = {
        head("red\r\n1,1,9,9,A,a\r\n"), head("12a\r\n1,1,9,9,A,a\r\n"),
        head("2147483648\r\n"),         head("-2147483649\r\n"),
        head("\r\n1,1,9,9,A,a\r\n"), // an empty line 5 takes the hotfield line
    };
    for (const std::string& bytes : bad) {
        RecordingSink sink;
        // The preset colour, slot and count show what a failing colour line touches: colour and
        // slots keep their values, while the count drops to 0.
        sink.settings.BackgroundColor = 4711;
        sink.table.slot(3) = {1, 2, 3, 4, "previous", "prev.exe"};
        sink.table.HotfieldCount = 1;
        EXPECT_EQ(failureOf([&] { loadThemeFile(fixture(bytes), sink); }), "Ungültige numerische Eingabe")
            << bytes;
        // The four lines before the colour have already been applied when it fails.
        EXPECT_EQ(sink.steps, (std::vector<std::string>{"name", "wallpaper", "music", "password"})) << bytes;
        EXPECT_EQ(sink.settings.Password, "pw");
        EXPECT_EQ(sink.settings.BackgroundColor, 4711);
        EXPECT_EQ(sink.table.slot(3), (THotfield{1, 2, 3, 4, "previous", "prev.exe"}));
        EXPECT_EQ(sink.table.HotfieldCount, 0);
    }
}

TEST(ThemeFileLoader, CountsNamedSlotsWhereverTheyLie)
{
    // Named slots lie at 2, 11 and 20 among unnamed ones; the count is 3 whatever their places,
    // and unnamed slots are still loaded.
    std::string bytes = head("0\r\n");
    for (int k = 1; k <= 20; ++k)
        bytes += (k == 2 || k == 11 || k == 20) ? "1,1,2,2,N,t\r\n" : "1,1,50,50,,unnamed\r\n";
    RecordingSink sink;
    loadThemeFile(fixture(bytes), sink);
    EXPECT_EQ(sink.table.HotfieldCount, 3);
    EXPECT_EQ(sink.table.slot(1), (THotfield{1, 1, 50, 50, "", "unnamed"}));
}

TEST(ThemeFileLoader, LfOnlyFileIsOneLongLine)
{
    // Without any CR the whole file is one line: its first 255 bytes become the name and the rest
    // is skipped to the end, so the wallpaper line reads empty.
    std::string bytes = "Demo\nWALL.BMP\n\n\n0\n";
    for (int k = 0; k < 20; ++k)
        bytes += "10,10,20,20,Feld,ziel.exe\n";
    RecordingSink sink;
    loadThemeFile(fixture(bytes), sink);
    EXPECT_EQ(sink.settings.ThemeName, bytes.substr(0, 255));
    EXPECT_EQ(sink.settings.WallpaperFile, "");
}

TEST(ThemeFileLoader, PathsAreKeptWholeAndALineTooLongForThemIsRefused)
{
    // The name and the password lines are cut as every line is; a path is not, since its
    // start names another file.
    const std::string longPath = "C:\\" + std::string(248, 'D') + ".BMP"; // 255 bytes
    RecordingSink sink;
    loadThemeFile(
        fixture("N\r\n" + longPath + "\r\n" + longPath + "\r\n" + std::string(300, 'p') + "\r\n0\r\n"), sink);
    // Paths of exactly 255 bytes are passed on whole.
    EXPECT_EQ(sink.settings.WallpaperFile, longPath);
    EXPECT_EQ(sink.settings.MusicFile, longPath);
    EXPECT_EQ(sink.settings.Password, std::string(255, 'p'));

    // Two cases: a 256-byte wallpaper path is refused before setWallpaper, so the sink gets no
    // path; with a valid wallpaper and a 256-byte music path the wallpaper is set first and then
    // the music is refused.
    for (const std::string& wallpaper : {longPath + "X", std::string("W.BMP")}) {
        RecordingSink refused;
        const std::string music = wallpaper == "W.BMP" ? longPath + "X" : "M.MID";
        EXPECT_EQ(failureOf([&] {
                      loadThemeFile(fixture("N\r\n" + wallpaper + "\r\n" + music + "\r\nP\r\n0\r\n"),
                                    refused);
                  }),
                  "Ungültiger Dateiname");
        EXPECT_EQ(refused.settings.WallpaperFile, wallpaper == "W.BMP" ? "W.BMP" : "");
        EXPECT_EQ(refused.settings.MusicFile, "");
    }
}

TEST(ThemeFileLoader, FailingPictureStopsAfterTheName)
{
    RecordingSink sink;
    sink.settings.Password = "old";
    sink.table.slot(1) = {1, 2, 3, 4, "previous", "prev.exe"};
    sink.table.HotfieldCount = 1;
    // Stands for a failing picture load; the loader must pass the failure on.
    sink.onWallpaper = [](const AnsiText&) { throw platform::Failure("Bitmap ist ungültig"); };
    EXPECT_EQ(failureOf([&] { loadThemeFile(fixture(head("3\r\n")), sink); }), "Bitmap ist ungültig");
    // Loading stops at the failing wallpaper: music, password and colour never reach the sink.
    EXPECT_EQ(sink.steps, (std::vector<std::string>{"name", "wallpaper"}));
    EXPECT_EQ(sink.settings.ThemeName, "Name");
    EXPECT_EQ(sink.settings.WallpaperFile, "W.BMP");
    EXPECT_EQ(sink.settings.Password, "old");
    // As with a bad colour line, the count drops to 0 while the old slots stay.
    EXPECT_EQ(sink.table.HotfieldCount, 0);
    EXPECT_EQ(sink.table.slot(1).Name, "previous");
}

TEST(ThemeFileLoader, MissingFileChangesNothing)
{
    RecordingSink sink;
    sink.table.HotfieldCount = 4;
    // A missing file fails before any step, and unlike the other failures it leaves the count as
    // it was.
    EXPECT_EQ(failureOf([&] { loadThemeFile(makeTempDir() + "/NICHT.DSK", sink); }), "Datei nicht gefunden");
    EXPECT_TRUE(sink.steps.empty());
    EXPECT_EQ(sink.table.HotfieldCount, 4);
}

} // namespace
