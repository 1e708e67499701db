// Arbitrary hotfield lines: taken apart from the left without failing; composing the slot again
// and reading it back keeps the numbers, and the texts as long as the line was not cut.

#include "desktop/ThemeFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const desktop::AnsiText line(reinterpret_cast<const char*>(data), size);
    const desktop::THotfield slot = desktop::parseHotfieldLine(line);
    if (slot.Name.size() > 255 || slot.Target.size() > 255 || slot.Name.find(',') != std::string::npos)
        std::abort();
    const desktop::AnsiText composed = desktop::composeHotfieldLine(slot);
    const desktop::THotfield again = desktop::parseHotfieldLine(composed);
    if (again.Left != slot.Left || again.Top != slot.Top || again.Right != slot.Right ||
        again.Bottom != slot.Bottom)
        std::abort();
    // A line cut at 255 bytes may lose the end of the name as well as the target.
    if (composed.size() < 255 && (again.Name != slot.Name || again.Target != slot.Target))
        std::abort();
    return 0;
}
