#pragma once
// File names as the programs see them: as they stand in theme and log files (Windows-1252, '\'
// as a separator, letter case ignored where the exact name does not exist), and as the system
// holds them (bytes, mostly UTF-8).

#include "platform/core/AnsiText.h"

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

namespace platform {

// The longest file name the programs hold: the 255 bytes of a counted string. A longer name is
// refused, never cut: the cut name would be another file.
constexpr std::size_t kMaxFileNameLength = kMaxAnsiLength;

// `name` itself; raises "Ungültiger Dateiname" when it is longer than MaxFileNameLength.
const AnsiText& wholeFileName(const AnsiText& name);
// A file name given in Unicode (by a file dialog, on the command line) as the programs hold it,
// bytes that were no UTF-8 kept (see ansiName). Raises "Ungültiger Dateiname" when a character
// of it has no byte in the code page or it is too long: turned into '?' or cut, it would name
// another file.
AnsiText fileNameFromUnicode(const QString& name);

// File names on the system are bytes, mostly UTF-8. In a QString, each byte of a name that is
// no UTF-8 is carried as one of the lone surrogates U+DC80 to U+DCFF, so that a name taken
// from the command line or a folder reaches the system again byte for byte.
QString fromSystemName(std::string_view bytes);
std::string systemName(const QString& path);
// The name as a program holds it: Windows-1252, where a byte that was no UTF-8 keeps its value
// (and so reads as the character that byte is in Windows-1252).
AnsiText ansiName(const QString& path);
// The program's arguments (after the program name), each keeping its bytes.
QStringList commandLineArguments(int argc, char** argv);

// The path to hand to the system for a file name as a program holds it: '\' becomes '/', and
// each part of the path that does not exist under its exact name is matched without regard to
// letter case among the entries of its folder. A name whose bytes above 127 are not found as
// the Windows-1252 characters they stand for (in UTF-8) is also looked for with those bytes
// as they are.
QString nativePath(std::string_view ansiName);

} // namespace platform
