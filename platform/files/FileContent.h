#pragma once
// File content: reading plain files whole, and replacing a file's content so that no partly
// written file is ever left behind. Failures are raised as IoFailure.

#include "platform/files/IoErrors.h"

#include <QString>
#include <string>
#include <string_view>

namespace platform {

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
// The new content's name while it is written begins with `leftoverPrefix` (not empty), so
// copies that killed saves left in the folder are known by it and removed. On failure the old file is
// untouched and the I/O failure is raised.
// Where no file can be made beside an existing file that the user may write (a folder of
// somebody else's, a shared folder that keeps the file to its owner), the file is written in
// place instead: room for the new content is taken first, but a crash in the middle of that
// write leaves it partly written.
void replaceFileContent(const QString& path, std::string_view bytes, std::string_view leftoverPrefix,
                        unsigned newFileMode = 0666);

} // namespace platform
