#pragma once
// The error box ztexit shows when no desktop runs. It is the only part of ztexit that needs Qt,
// so it lives in a module of its own that ztexit loads only to show the box: closing a running
// desktop, the common case, loads no Qt at all.

namespace ztexit {

inline constexpr char kNotFoundText[] = "Zentaro konnte nicht gefunden werden!";

// The module's one entry point: shows the box on the display that DISPLAY names and returns
// when it has been dismissed. Should the connection to the display break meanwhile,
// `displayLost` is called, which must end the program.
using ShowNotFound = void (*)(void (*displayLost)());
inline constexpr char kShowNotFoundSymbol[] = "ztexit_show_not_found";

} // namespace ztexit
