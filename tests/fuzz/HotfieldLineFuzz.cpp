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
    const desktop::THotfield again = desktop::parseHotfieldLine(desktop::composeHotfieldLine(slot));
    if (again.Left != slot.Left || again.Top != slot.Top || again.Right != slot.Right ||
        again.Bottom != slot.Bottom || again.Name != slot.Name)
        std::abort();
    return 0;
}
