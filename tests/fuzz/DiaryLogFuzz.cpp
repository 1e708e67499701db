// Arbitrary bytes as diary.log: loaded into the memo or refused for its size; what the memo then
// saves loads again to the same text, and lines 0, 4 and 5 are read as the memo shows them.

#include "diary/Controls.h"
#include "diary/DiaryLog.h"
#include "platform/core/Failure.h"

#include <QApplication>
#include <cstdlib>

namespace {

diary::LogMemo& memo()
{
    // Widgets need the widget application; it lives as long as the fuzzer.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    Q_UNUSED(app);
    static auto* memo = new diary::LogMemo(nullptr);
    return *memo;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::string loaded;
    try {
        loaded = diary::normaliseLoaded(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const platform::Failure& failure) {
        if (failure.message() != diary::kTooLargeText || size <= diary::kMaxLogBytes / 2)
            std::abort();
        return 0;
    }
    if (loaded.size() > diary::kMaxLogBytes || loaded.find('\0') != std::string::npos)
        std::abort();
    diary::LogMemo& m = memo();
    m.setSavedText(loaded);
    const std::string saved = m.savedText();
    if (diary::normaliseLoaded(saved) != saved)
        std::abort();
    for (int line : {0, 4, 5})
        if (m.shownLine(line).size() > 255)
            std::abort();
    if (m.shownLineCount() < 0)
        std::abort();
    // Deliver what the memo posted to itself, as the event loop of the program would: events
    // left in the queue would pile up from input to input.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
