// Arbitrary bytes as a caller's line on the help viewer's socket: read as a command or refused,
// never a crash; a command read travels again, encoded by the sender, as the same command.

#include "platform/help/HelpEngine.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // The viewer reads a line of at most 64 KiB, up to its line end.
    const QByteArray received(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype end = received.indexOf('\n');
    const QByteArray line = received.left(end < 0 ? received.size() : end).left(64 * 1024);
    platform::HelpCommand command{};
    QString text;
    if (!platform::decodeHelpCommand(line, command, text))
        return 0;
    platform::HelpCommand again{};
    QString textAgain;
    if (!platform::decodeHelpCommand(platform::encodeHelpCommand(command, text), again, textAgain) ||
        again != command || textAgain != text)
        std::abort();
    return 0;
}
