// How long a theme switch takes with a full-HD wallpaper, beside the part of it that is only
// decoding the bitmap, and the theme file's text alone.
//
//   build/dev/bench/bench_ThemeLoadBench

#include "desktop/Forms.h"
#include "platform/core/Failure.h"
#include "platform/picture/Picture.h"
#include "tests/support/TestApp.h"
#include "tests/support/ThemeFixtures.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace testing_support;

namespace {

struct Fixture
{
    Fixture()
    {
        dir = makeTempDir();
        const std::string wallpaper = bitmapBytes(patternImage(1920, 1080));
        // Byte 28 of a BMP header holds the bits per pixel; a file shorter than 29 bytes leaves 0,
        // so the decode benchmark skips itself.
        bitsPerPixel = wallpaper.size() > 28 ? static_cast<unsigned char>(wallpaper[28]) : 0;
        writeFile(dir + "/WALL.BMP", wallpaper);
        // The theme names the wallpaper by its full path in the folder.
        writeTheme(linesWith(platform::fromUnicode(dir + "/WALL.BMP")), "/THEMA.DSK");
        // The second theme names a wallpaper that is never written into the folder, so that
        // benchmark times the theme text without decoding a bitmap.
        writeTheme(linesWith("WALL.TXT"), "/OHNEBILD.DSK");
    }
    static ThemeLines linesWith(const std::string& wallpaper)
    {
        ThemeLines lines;
        lines.name = "Benchmark";
        lines.wallpaper = wallpaper;
        lines.password = "geheim";
        lines.colour = "$336699";
        // Twenty hotfields, the count checked after the window load; for k = 1 the line is
        // "10,20,90,80,Feld 1,C:\PROGRAMM\P1.EXE /parameter,mit,kommas", with commas inside its
        // command part.
        for (int k = 1; k <= 20; ++k)
            lines.hotfields.push_back(std::to_string(k * 10) + "," + std::to_string(k * 20) + "," +
                                      std::to_string(k * 10 + 80) + "," + std::to_string(k * 20 + 60) +
                                      ",Feld " + std::to_string(k) + ",C:\\PROGRAMM\\P" + std::to_string(k) +
                                      ".EXE /parameter,mit,kommas");
        return lines;
    }
    void writeTheme(const ThemeLines& lines, const char* name) { writeFile(dir + name, themeBytes(lines)); }
    platform::AnsiText path(const char* name) const { return platform::fromUnicode(dir + name); }

    QString dir;
    int bitsPerPixel = 0;
};

Fixture& fixture()
{
    // Built once on first use and shared by all three benchmarks, so the files are written a
    // single time, after main's testApp call.
    static Fixture f;
    return f;
}

// A sink that takes the lines and applies nothing: the text part of a load.
struct TextOnly : desktop::ThemeSink
{
    void setThemeName(const platform::AnsiText& v) override { benchmark::DoNotOptimize(v); }
    void setWallpaper(const platform::AnsiText& v) override { benchmark::DoNotOptimize(v); }
    void setMusic(const platform::AnsiText& v) override { benchmark::DoNotOptimize(v); }
    void setPassword(const platform::AnsiText& v) override { benchmark::DoNotOptimize(v); }
    void setColour(std::int32_t v) override { benchmark::DoNotOptimize(v); }
    // Hands out the same table on every load, so each iteration parses into one table.
    desktop::THotfieldTable& hotfields() override { return table; }
    desktop::THotfieldTable table;
};

void DecodeWallpaperBitmap(benchmark::State& state)
{
    const auto name = fixture().path("/WALL.BMP");
    if (fixture().bitsPerPixel != 24)
        state.SkipWithError("the wallpaper is not a 24-bit bitmap");
    for (auto _ : state) {
        const auto picture = platform::Picture::loadFromFile(name);
        benchmark::DoNotOptimize(picture.image().constBits());
    }
}

void LoadThemeIntoDesktopWindow(benchmark::State& state)
{
    const auto name = fixture().path("/THEMA.DSK");
    // One window for all iterations: each iteration switches the already loaded window to the same
    // theme again.
    desktop::DesktopForms forms;
    for (auto _ : state) {
        try {
            forms.form1->loadGivenTheme(name);
        } catch (const platform::Failure& f) {
            state.SkipWithError(f.what());
            // A failed load would fail again in every later iteration, so the loop stops at the
            // first one.
            break;
        }
    }
    // Checked after the timed loop so the check costs no time per switch.
    if (forms.form1->theme.HotfieldCount != 20)
        state.SkipWithError("the theme did not load its 20 hotfields");
}

void ReadThemeFileText(benchmark::State& state)
{
    const QString name = fixture().dir + "/OHNEBILD.DSK";
    TextOnly sink;
    for (auto _ : state)
        desktop::loadThemeFile(name, sink);
}

BENCHMARK(DecodeWallpaperBitmap)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadThemeIntoDesktopWindow)->Unit(benchmark::kMillisecond);
// In microseconds, since this load decodes no bitmap.
BENCHMARK(ReadThemeFileText)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Comes before any benchmark runs, so the fixture and the windows are made after it.
    testApp();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
