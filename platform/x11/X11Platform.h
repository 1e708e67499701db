#pragma once
// The programs work with X11 windows: one program finds another by its caption among them, and
// windows are placed where they ask to be. In a Wayland session they therefore run on X11 (XWayland).

namespace platform {

// Chooses Qt's X11 platform unless another one than Wayland was asked for (offscreen, for
// scripts and tests). Called before the application object is made.
void useX11();

// Puts back the platform choice the program was given, once the application object is made:
// the choice is ours, and the programs we start get the environment we were started with.
void restoreGivenPlatform();

} // namespace platform
