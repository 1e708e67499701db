#pragma once
// Files as the programs see them: names as they stand in theme and log files (Windows-1252,
// '\' as a separator, letter case ignored where the exact name does not exist) and the German
// failure texts of the file system.

#include "platform/core/AnsiText.h"
#include "platform/core/Failure.h"

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

namespace platform {

// A failure of the file system: the text belongs to the system error, which callers that
// answer some causes apart (a full disk) can read.
class IoFailure : public Failure
{
public:
    explicit IoFailure(int err);
    int error() const { return error_; }

private:
    int error_;
};

// Raises the failure whose text belongs to the system error `err` ("Datei nicht gefunden"...).
[[noreturn]] void raiseIoError(int err);
// The text raiseIoError would raise for `err`.
std::string ioErrorText(int err);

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

// The file `path` leads to, every symbolic link on the way followed. In a folder that everybody
// may write to and that keeps its entries to their owners (as /tmp), a link is followed only
// when it belongs to the user or to the folder's owner: anybody else could have planted it to
// lead a program to a file of the user's. Raises "Dateizugriff verweigert" for such a link.
// A path whose end does not exist yet leads to where it would be made.
QString resolvedPath(const QString& path);

// Replaces the file's content with `bytes` without ever leaving a partly written file: the
// bytes go to a new file beside it (nameless where the file system allows it), which then takes
// the old one's place in one step. The file keeps its owner, group and mode; a new one gets
// `newFileMode` less the umask. Symbolic links are followed as resolvedPath follows them: a
// link stays a link and the file it points to is written, made if it does not exist yet.
// Copies that killed saves left in the folder are removed. On failure the old file is
// untouched and the I/O failure is raised.
// Where no file can be made beside an existing file that the user may write (a folder of
// somebody else's, a shared folder that keeps the file to its owner), the file is written in
// place instead: room for the new content is taken first, but a crash in the middle of that
// write leaves it partly written.
void replaceFileContent(const QString& path, std::string_view bytes, unsigned newFileMode = 0666);

} // namespace platform
