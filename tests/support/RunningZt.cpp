#include "tests/support/RunningZt.h"

namespace testing_support {

namespace {
const QString kCaption = QStringLiteral("Zentaro");
}

RunningZt::RunningZt(const X11Session& x, const QString& dir, const Start& start)
    : x_(x), process_(start.program, start.arguments, x.env() + start.extraEnv, dir)
{
}

RunningZt::RunningZt(const X11Session& x, const QString& dir, const QStringList& arguments)
    : RunningZt(x, dir, Start{arguments, {}})
{
}

QString RunningZt::waitForWindow(int timeoutMs) const
{
    return x_.waitForWindow(kCaption, timeoutMs);
}

bool RunningZt::waitUntilStarted(int timeoutMs) const
{
    const bool shown = !waitForWindow(timeoutMs).isEmpty();
    waitUntil([] { return false; }, 700);
    return shown;
}

QString RunningZt::enterDirectorMode(int attempts) const
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        x_.key(QStringLiteral("F3"));
        const QString director = x_.waitForWindow(QStringLiteral("Regie Dialog"), 1000);
        if (!director.isEmpty())
            return director;
    }
    return {};
}

bool RunningZt::stop(int timeoutMs)
{
    process_.kill();
    return waitUntil([&] { return x_.windowsNamed(kCaption).isEmpty(); }, timeoutMs);
}

} // namespace testing_support
