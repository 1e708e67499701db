#pragma once
// Colour numbers as themes store them: 0 or more is 0x00BBGGRR; a negative number -(n + 1)
// stands for entry n of the system colour list, which here is a fixed table of classic colours.

#include <QColor>
#include <cstdint>

namespace desktop {

QColor colourOf(std::int32_t colourNumber);

} // namespace desktop
