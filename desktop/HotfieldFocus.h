#pragma once
// The keyboard's way through the hotfields, free of widgets: which hotfields can take the
// focus, the next one in slot order, and the nearest one in a direction.

#include "desktop/ThemeModel.h"

#include <QPoint>
#include <vector>

namespace desktop {

// True when the hotfield covers an area of the picture: only such a hotfield can be pressed.
bool hasRectangle(const THotfield& hotfield);

// The slots (1..20) of the hotfields with a rectangle, in slot order.
std::vector<int> focusableSlots(const THotfieldTable& table);

// The slot after `current` in slot order (before it when `forward` is false), wrapping round;
// from 0, or from a slot that cannot take the focus, the first (or the last). 0 when no
// hotfield can take the focus.
int nextFocusSlot(const THotfieldTable& table, int current, bool forward);

enum class FocusDirection { Left, Right, Up, Down };

// The hotfield whose centre lies nearest to the centre of `current` in `direction`, the
// distance across the direction counting double; `current` when none lies that way. From 0,
// or from a slot that cannot take the focus, the first hotfield.
int nearestFocusSlot(const THotfieldTable& table, int current, FocusDirection direction);

// Where a click presses the hotfield: the middle of its rectangle.
QPoint centreOf(const THotfield& hotfield);

} // namespace desktop
