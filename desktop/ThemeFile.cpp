/*
 * Reads and writes the theme file's lines. A load pulls lines from a TextReader in file order and
 * hands each value to a ThemeSink, rebuilding the hotfield table slot by slot. A save composes all
 * the bytes first and passes them to replaceFileContent in one call.
 */
#include "desktop/ThemeFile.h"

#include "platform/core/Numbers.h"
#include "platform/files/FileContent.h"
#include "platform/files/TextFile.h"
#include "resources/SharedNames.h"

#include <cerrno>

namespace desktop {
namespace {

constexpr const char* kLineEnd = "\r\n";

// The text before the first comma, which is removed with the comma; without a comma the
// field is empty and the text stays as it is.
AnsiText takeField(AnsiText& rest)
{
    const std::size_t comma = rest.find(',');
    if (comma == AnsiText::npos)
        return {};
    AnsiText field = rest.substr(0, comma);
    rest.erase(0, comma + 1);
    return field;
}

// A path line: the name whole, or "Ungültiger Dateiname" when the line was too long to be
// held whole, since the start of a name names another file.
AnsiText readPathLine(platform::TextReader& file)
{
    AnsiText path = file.readLine();
    if (file.lineWasCut())
        platform::raiseIoError(ENAMETOOLONG);
    return path;
}

std::int16_t numberField(const AnsiText& field)
{
    // A field that is not a whole number reads as 0; the value then goes through wrap16 to fit the
    // 16-bit corner fields.
    return platform::wrap16(platform::parseWholeInteger(field).value_or(0));
}

} // namespace

THotfield parseHotfieldLine(const AnsiText& line)
{
    // Example: "10,20,110,60,Editor,run.exe a,b" gives those corners, name Editor and target
    // "run.exe a,b". A line without commas gives zero corners, an empty name and the whole line as
    // the target.
    AnsiText rest = platform::cut(line);
    THotfield slot;
    slot.Left = numberField(takeField(rest));
    slot.Top = numberField(takeField(rest));
    slot.Right = numberField(takeField(rest));
    slot.Bottom = numberField(takeField(rest));
    slot.Name = takeField(rest);
    slot.Target = rest;
    return slot;
}

AnsiText composeHotfieldLine(const THotfield& slot)
{
    const AnsiText line = std::to_string(slot.Left) + ',' + std::to_string(slot.Top) + ',' +
                          std::to_string(slot.Right) + ',' + std::to_string(slot.Bottom) + ',' + slot.Name +
                          ',' + slot.Target;
    if (line.size() > platform::kMaxAnsiLength)
        platform::raiseIoError(ENAMETOOLONG);
    return line;
}

std::size_t hotfieldNameRoom(const THotfield& slot)
{
    // Example: corners 10,20,110,60 compose "10,20,110,60,," of 14 bytes, leaving 241.
    // composeHotfieldLine raises when the corners alone are too long, so the subtraction never
    // goes below zero.
    return platform::kMaxAnsiLength -
           composeHotfieldLine({slot.Left, slot.Top, slot.Right, slot.Bottom, {}, {}}).size();
}

std::string composeThemeFile(const TThemeSettings& settings, const THotfieldTable& table)
{
    std::string bytes;
    for (const AnsiText& line : {settings.ThemeName, settings.WallpaperFile, settings.MusicFile,
                                 settings.Password, AnsiText(std::to_string(settings.BackgroundColor))})
        bytes += platform::cut(line) + kLineEnd;
    for (int k = 1; k <= THotfieldTable::MaxHotfields; ++k)
        bytes += composeHotfieldLine(table.slot(k)) + kLineEnd;
    return bytes;
}

void saveThemeFile(const QString& path, const TThemeSettings& settings, const THotfieldTable& table)
{
    platform::replaceFileContent(path, composeThemeFile(settings, table), programs::kLeftoverPrefix);
}

void loadThemeFile(const QString& path, ThemeSink& sink)
{
    auto file = platform::TextReader::openFile(path);
    loadTheme(file, sink);
}

void loadTheme(platform::TextReader& file, ThemeSink& sink)
{
    THotfieldTable& table = sink.hotfields();
    // The count is reset first and rebuilt from the names read, so a slot that has a rectangle but
    // no name stays uncounted.
    table.HotfieldCount = 0;
    sink.setThemeName(file.readLine());
    sink.setWallpaper(readPathLine(file));
    sink.setMusic(readPathLine(file));
    sink.setPassword(file.readLine());
    sink.setColour(file.readInteger());
    for (int k = 1; k <= THotfieldTable::MaxHotfields; ++k) {
        table.slot(k) = parseHotfieldLine(file.readLine());
        if (!table.slot(k).Name.empty())
            ++table.HotfieldCount;
    }
}

} // namespace desktop
