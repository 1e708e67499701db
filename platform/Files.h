#pragma once
// Files as the programs see them: names as they stand in theme and log files (Windows-1252,
// '\' as a separator, letter case ignored where the exact name does not exist) and the German
// failure texts of the file system.

#include "AnsiText.h"

#include <QString>
#include <string>
#include <string_view>

namespace platform {

// Raises the failure whose text belongs to the system error `err` ("Datei nicht gefunden"...).
[[noreturn]] void raiseIoError(int err);
// The text raiseIoError would raise for `err`.
std::string ioErrorText(int err);

// The longest file name the programs hold: the 255 bytes of a counted string. A longer name is
// refused, never cut: the cut name would be another file.
constexpr std::size_t MaxFileNameLength = MaxAnsiLength;

// `name` itself; raises "Ungültiger Dateiname" when it is longer than MaxFileNameLength.
const AnsiText& wholeFileName(const AnsiText& name);
// A file name given in Unicode (by a file dialog, on the command line) as the programs hold it.
// Raises "Ungültiger Dateiname" when a character of it has no byte in the code page or it is
// too long: turned into '?' or cut, it would name another file.
AnsiText fileNameFromUnicode(const QString& name);

// The path to hand to the system for a file name as a program holds it: '\' becomes '/', and
// each part of the path that does not exist under its exact name is matched without regard to
// letter case among the entries of its folder.
QString nativePath(std::string_view ansiName);

// True when `path` names a plain file (not a folder, device or pipe).
bool isPlainFile(const QString& path);

// A file opened for reading; only plain files open, so a pipe or device never blocks and a
// folder is refused as the old system refused it.
class InputFile
{
public:
    explicit InputFile(const QString& path); // raises the I/O failure
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Up to `size` bytes; 0 at the end of the file. Raises the I/O failure.
    std::size_t read(char* buffer, std::size_t size);
    long long size() const;

private:
    int fd_ = -1;
};

// The whole content of a plain file. Raises the I/O failure.
std::string readWholeFile(const QString& path);

// Replaces the file's content with `bytes` without ever leaving a partly written file: the
// bytes go to a temporary file beside it, which is then renamed into place. On failure the
// old file is untouched and the I/O failure is raised. A file that exists keeps its mode; a new
// one gets `newFileMode` less the umask.
void replaceFileContent(const QString& path, std::string_view bytes, unsigned newFileMode = 0666);

} // namespace platform
