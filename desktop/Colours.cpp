#include "desktop/Colours.h"

#include <array>

namespace desktop {
namespace {

// The classic system colours, by their index: scroll bar, desktop, active caption, inactive
// caption, menu, window, window frame, menu text, window text, caption text, active border,
// inactive border, application workspace, highlight, highlight text, button face, button
// shadow, grey text, button text, inactive caption text, button highlight.
constexpr std::array<QRgb, 21> kSystemColours = {
    0xC0C0C0, 0x008080, 0x000080, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000,
    0x000000, 0x000000, 0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0x000080,
    0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080, 0x000000, 0x000000, 0xFFFFFF,
};

} // namespace

QColor colourOf(std::int32_t colourNumber)
{
    if (colourNumber >= 0)
        return QColor(colourNumber & 0xFF, (colourNumber >> 8) & 0xFF, (colourNumber >> 16) & 0xFF);
    const std::int64_t index = -(static_cast<std::int64_t>(colourNumber) + 1);
    if (index < static_cast<std::int64_t>(kSystemColours.size()))
        return QColor::fromRgb(kSystemColours[static_cast<std::size_t>(index)]);
    return QColor(Qt::black);
}

} // namespace desktop
