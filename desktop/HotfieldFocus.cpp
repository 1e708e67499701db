/*
 * Keyboard navigation over the hotfield table. focusableSlots lists the slots with a non-empty
 * rectangle, and both stepping functions work on that list, falling back to its ends when the
 * current slot is not in it. The directional search compares hotfield centres, so its result
 * depends only on the table's coordinates.
 */
#include "desktop/HotfieldFocus.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace desktop {

bool hasRectangle(const THotfield& hotfield)
{
    // The comparison is strict: a zero-width or zero-height hotfield, an empty slot among them, is
    // left out.
    return hotfield.Right > hotfield.Left && hotfield.Bottom > hotfield.Top;
}

std::vector<int> focusableSlots(const THotfieldTable& table)
{
    std::vector<int> order;
    for (int k = 1; k <= THotfieldTable::MaxHotfields; ++k)
        if (hasRectangle(table.slot(k)))
            order.push_back(k);
    return order;
}

int nextFocusSlot(const THotfieldTable& table, int current, bool forward)
{
    const std::vector<int> order = focusableSlots(table);
    if (order.empty())
        return 0;
    const auto at = std::find(order.begin(), order.end(), current);
    if (at == order.end())
        return forward ? order.front() : order.back();
    if (forward)
        return std::next(at) == order.end() ? order.front() : *std::next(at);
    return at == order.begin() ? order.back() : *std::prev(at);
}

QPoint centreOf(const THotfield& hotfield)
{
    // In int: the sum of two 16-bit coordinates may not fit in 16 bits.
    return {(int{hotfield.Left} + hotfield.Right) / 2, (int{hotfield.Top} + hotfield.Bottom) / 2};
}

int nearestFocusSlot(const THotfieldTable& table, int current, FocusDirection direction)
{
    const std::vector<int> order = focusableSlots(table);
    if (order.empty())
        return 0;
    if (std::find(order.begin(), order.end(), current) == order.end())
        return order.front();
    const QPoint from = centreOf(table.slot(current));
    int best = current;
    long bestScore = std::numeric_limits<long>::max();
    for (int k : order) {
        if (k == current)
            continue;
        // Example moving Right from a centre at (100,100): a centre at (130,110) scores 30 + 2*10
        // = 50 and beats one at (120,130), which scores 20 + 2*30 = 80.
        const QPoint d = centreOf(table.slot(k)) - from;
        long along = 0, across = 0;
        switch (direction) {
        case FocusDirection::Left:
            along = -d.x(), across = d.y();
            break;
        case FocusDirection::Right:
            along = d.x(), across = d.y();
            break;
        case FocusDirection::Up:
            along = -d.y(), across = d.x();
            break;
        case FocusDirection::Down:
            along = d.y(), across = d.x();
            break;
        }
        // Hotfields level with the current centre, or behind it in this direction, are skipped.
        if (along <= 0)
            continue;
        const long score = along + 2 * std::labs(across);
        // The comparison is strict, so on a tie the lower slot, which is met first, wins.
        if (score < bestScore) {
            bestScore = score;
            best = k;
        }
    }
    return best;
}

} // namespace desktop
