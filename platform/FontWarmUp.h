#pragma once
// Reading the system's font configuration (fontconfig's files and caches) takes several
// milliseconds, and the first frame needs it: the menu bar's height depends on the font. Begun
// on a thread of its own at the very start, it runs while Qt connects to the display and loads
// its platform plugin, and Qt finds it done when it first asks for a font.
//
// Only fontconfig is called on that thread, which is safe to initialise from several threads at
// once: should Qt ask before the thread is done, both read the configuration and one result is
// kept. No Qt object is touched there.

#include <thread>

namespace platform {

class FontWarmUp
{
public:
    FontWarmUp();
    // Waits for the thread, which has long ended by the time a program ends.
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

private:
    std::thread thread_;
};

} // namespace platform
