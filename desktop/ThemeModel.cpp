#include "ThemeModel.h"

#include <algorithm>
#include <cassert>

namespace desktop {

bool THotfield::isEmpty() const
{
    return *this == THotfield{};
}

bool THotfield::ContainsPoint(std::int16_t x, std::int16_t y) const
{
    return Left < x && x < Right && Top < y && y < Bottom;
}

THotfield& THotfieldTable::slot(int k)
{
    assert(k >= 1 && k <= MaxHotfields);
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
