#pragma once
// The one theme ZT holds: the hotfield table and the mode flags that steer the mouse. Plain
// data and the table operations; the forms show it, the theme file reads and writes it.

#include "platform/core/AnsiText.h"

#include <array>
#include <cstdint>

namespace desktop {

using platform::AnsiText;

struct THotfield
{
    std::int16_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    AnsiText Name, Target; // Windows-1252 bytes, at most 255

    bool isEmpty() const;
    // Strictly inside: a point on the border is outside.
    bool ContainsPoint(std::int16_t x, std::int16_t y) const;
    bool operator==(const THotfield&) const = default;
};

// True when a hotfield's target names a theme: its extension is ".DSK" in any letter case.
// A click on such a hotfield switches the theme instead of starting a program.
bool isThemeTarget(const AnsiText& target);

class THotfieldTable
{
public:
    static constexpr int MaxHotfields = 20;

    THotfield& slot(int k);             // k = 1..20
    const THotfield& slot(int k) const; // k = 1..20

    // Every slot empty, HotfieldCount 0.
    void clear();
    // Slots k + 1 to 20 move up one place, slot 20 becomes empty, HotfieldCount shrinks by one
    // (it stays 0 when it was 0: a load may leave named slots uncounted).
    void removeSlot(int k);
    // The number of slots whose name is not empty, wherever they lie.
    int namedSlots() const;

    int HotfieldCount = 0;

private:
    std::array<THotfield, MaxHotfields> slots_{};
};

struct Rect16
{
    std::int16_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct ModeFlags
{
    bool AutoLoad = false;
    bool DirectorMode = false;
    bool DeleteArmed = false;
    bool DrawArmed = false;
    bool Dragging = false;
    bool MenuBarVisible = false;
    Rect16 RubberBand;
};

// The name of a theme nobody named yet.
constexpr const char* kUntitledTheme = "unbenannt";

// The theme's scalar settings as the theme file stores them. The desktop window holds the one
// copy; the director and password dialogs show it and write every edit into it at once.
struct TThemeSettings
{
    AnsiText ThemeName = kUntitledTheme;
    AnsiText WallpaperFile; // whole, at most 255
    AnsiText MusicFile;     // whole, at most 255
    AnsiText Password;
    std::int32_t BackgroundColor = 0;
};

// The colour number of the system's desktop colour.
constexpr std::int32_t kSystemDesktopColour = -2;

} // namespace desktop
