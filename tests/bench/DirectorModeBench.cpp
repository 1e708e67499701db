// Entering and leaving director mode with 20 hotfields: the outline pass should cost in
// proportion to the outlines' length, not to the wallpaper's area. The same 20 hotfields are
// outlined on a small and on a 3840 x 2160 wallpaper; the times should be alike.

#include "tests/support/TestApp.h"

#include "desktop/Forms.h"

#include <benchmark/benchmark.h>

namespace {

void enterAndLeave(benchmark::State& state)
{
    testing_support::testApp();
    desktop::DesktopForms forms;
    desktop::TForm1& form = *forms.form1;
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QImage wallpaper(size, QImage::Format_RGB32);
    wallpaper.fill(qRgb(10, 120, 200));
    form.showWallpaper(platform::Picture::fromBitmap(wallpaper));
    for (int k = 1; k <= 20; ++k) {
        const auto left = static_cast<std::int16_t>(10 + 25 * k);
        form.theme.slot(k) = {left, 20, static_cast<std::int16_t>(left + 200), 300, "Feld", "A.EXE"};
    }
    form.theme.HotfieldCount = 20;
    for (auto _ : state) {
        form.RegieDialog1Click();
        form.directorDialog().BitBtn1Click();
    }
    state.counters["pixels"] = static_cast<double>(size.width()) * size.height();
}

BENCHMARK(enterAndLeave)->Args({800, 600})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
