#pragma once
// Reading the system's font configuration (fontconfig's files and caches) takes several
// milliseconds, and the first frame needs it: the menu bar's height depends on the font. Begun
// on a thread of its own at the very start, it runs while Qt connects to the display and loads
// its platform plugin; the program waits for it before it makes its first window, so that Qt
// finds the configuration read and never reads it a second time beside the thread.
//
// Only fontconfig is called on that thread (it may be initialised from any thread); no Qt
// object is touched there.

#include <thread>

namespace platform {

class FontWarmUp
{
public:
    FontWarmUp();
    ~FontWarmUp() { wait(); }

    // Returns once the configuration has been read. Call before anything asks Qt for a font.
    void wait();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

private:
    std::thread thread_;
};

} // namespace platform
