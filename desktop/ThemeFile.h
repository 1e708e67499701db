#pragma once
// The theme file (.DSK): 25 text lines ended by CR LF: theme name, wallpaper path, music path,
// password (in plain text: the format has no other place for it), colour number, and one line
// per hotfield slot: Left,Top,Right,Bottom,Name,Target.

#include "desktop/ThemeModel.h"
#include "platform/files/TextFile.h"

#include <QString>
#include <string>

namespace desktop {

THotfield parseHotfieldLine(const AnsiText& line);
// The slot's line. Raises "Ungültiger Dateiname" when the line is longer than a theme file's
// line can be (255 bytes): read back, the target would be cut and name another program.
AnsiText composeHotfieldLine(const THotfield& slot);
// How many bytes of a name the slot's line holds beside its corners and an empty target.
std::size_t hotfieldNameRoom(const THotfield& slot);

// The exact bytes a save writes.
std::string composeThemeFile(const TThemeSettings& settings, const THotfieldTable& table);
// Writes the theme file without ever leaving a partly written one behind.
void saveThemeFile(const QString& path, const TThemeSettings& settings, const THotfieldTable& table);

// What a load applies to, step by step, in the order of the lines. A failure in any step ends
// the load there; what the earlier steps applied stays.
class ThemeSink
{
public:
    virtual ~ThemeSink() = default;
    virtual void setThemeName(const AnsiText& name) = 0;
    // Stores the path, then shows the picture centred (may fail).
    virtual void setWallpaper(const AnsiText& path) = 0;
    // Stores the path, then starts the music when the path is not empty (may fail).
    virtual void setMusic(const AnsiText& path) = 0;
    virtual void setPassword(const AnsiText& password) = 0;
    virtual void setColour(std::int32_t colour) = 0;
    virtual THotfieldTable& hotfields() = 0;
};

// Loads the theme file `path` (a native path) into `sink`.
void loadThemeFile(const QString& path, ThemeSink& sink);
// Loads a theme from an opened reader into `sink`.
void loadTheme(platform::TextReader& file, ThemeSink& sink);

} // namespace desktop
