// What a help request costs the program that makes it when the viewer does not answer: a
// viewer that holds its lock and its socket but is stopped (here: a listener that never
// reads). The call should come back within a few hundred milliseconds and start nothing.

#include "tests/support/TestApp.h"

#include "platform/help/HelpEngine.h"
#include "platform/help/LocalSocket.h"

#include <benchmark/benchmark.h>

namespace {

void requestToAStoppedViewer(benchmark::State& state)
{
    testing_support::testApp();
    qputenv("XDG_RUNTIME_DIR", testing_support::makeTempDir().toLocal8Bit());
    const QString helpFile = testing_support::makeTempDir() + "/ZT.HLP";
    testing_support::writeFile(helpFile, "@topic a\n@title A\n");
    const QString server = platform::helpServerName(helpFile);
    platform::HelpViewerLock lock(server);
    const platform::FileDescriptor listener = platform::listenLocal(server);
    if (lock.tryAcquire() != platform::HelpViewerLock::Result::Acquired || !listener) {
        state.SkipWithError("no socket folder of our own");
        return;
    }
    bool reached = false;
    for (auto _ : state)
        reached = platform::winHelp(helpFile, platform::HelpCommand::Contents) || reached;
    state.counters["reached"] = reached ? 1 : 0;
}

BENCHMARK(requestToAStoppedViewer)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
