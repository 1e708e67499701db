// Arbitrary hotfield lines: taken apart from the left without failing; composing the slot again
// and reading it back keeps the numbers and the texts, or the line is refused as too long.

#include "desktop/ThemeFile.h"
#include "platform/core/Failure.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const desktop::AnsiText line(reinterpret_cast<const char*>(data), size);
    const desktop::THotfield slot = desktop::parseHotfieldLine(line);
    if (slot.Name.size() > 255 || slot.Target.size() > 255 || slot.Name.find(',') != std::string::npos)
        std::abort();
    desktop::AnsiText composed;
    try {
        composed = desktop::composeHotfieldLine(slot);
    } catch (const platform::Failure& failure) {
        // Only a line that grew past 255 bytes (a number written longer than it was read).
        if (failure.message() != "Ungültiger Dateiname")
            std::abort();
        return 0;
    }
    const desktop::THotfield again = desktop::parseHotfieldLine(composed);
    if (again.Left != slot.Left || again.Top != slot.Top || again.Right != slot.Right ||
        again.Bottom != slot.Bottom || again.Name != slot.Name || again.Target != slot.Target)
        std::abort();
    return 0;
}
