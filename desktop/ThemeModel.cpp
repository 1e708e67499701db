/*
 * Behaviour of the theme's plain data: hotfield equality and hit tests, recognition of theme
 * targets, and 1-based slot access to the table's fixed array of 20.
 */
#include "desktop/ThemeModel.h"

#include <algorithm>
#include <cassert>

namespace desktop {

namespace {
constexpr const char* kThemeExtension = ".DSK";
}

bool THotfield::isEmpty() const
{
    // Empty means equal to a default hotfield: all four corners 0, and name and target empty.
    return *this == THotfield{};
}

bool THotfield::ContainsPoint(std::int16_t x, std::int16_t y) const
{
    return Left < x && x < Right && Top < y && y < Bottom;
}

bool isThemeTarget(const AnsiText& target)
{
    // The extension is what follows the last '.', unless a separator comes after it.
    const std::size_t mark = target.find_last_of(".:\\/");
    // Example: for a.dsk\run the last mark is the backslash, so the result is false; for C:\x.Dsk
    // the last mark is the dot, and ".Dsk" upper-cased matches.
    if (mark == AnsiText::npos || target[mark] != '.')
        return false;
    return platform::upperAsciiLetters(target.substr(mark)) == kThemeExtension;
}

THotfield& THotfieldTable::slot(int k)
{
    assert(k >= 1 && k <= MaxHotfields);
    // at() still throws for a k outside 1..20 when assertions are compiled out.
    return slots_.at(static_cast<std::size_t>(k - 1));
}

const THotfield& THotfieldTable::slot(int k) const
{
    assert(k >= 1 && k <= MaxHotfields);
    return slots_.at(static_cast<std::size_t>(k - 1));
}

void THotfieldTable::clear()
{
    slots_.fill(THotfield{});
    HotfieldCount = 0;
}

void THotfieldTable::removeSlot(int k)
{
    auto first = slots_.begin() + (k - 1);
    std::move(first + 1, slots_.end(), first);
    slots_.back() = THotfield{};
    if (HotfieldCount > 0)
        --HotfieldCount;
}

int THotfieldTable::namedSlots() const
{
    return static_cast<int>(
        std::count_if(slots_.begin(), slots_.end(), [](const THotfield& h) { return !h.Name.empty(); }));
}

} // namespace desktop
