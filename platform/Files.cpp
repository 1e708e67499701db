/*
 * Turns system error numbers into the German failure texts and raises them as Failure. Converts
 * file names as the programs hold them into native paths, matching letter case only where the
 * exact name is missing. InputFile wraps a read-only descriptor that opens only for plain files,
 * and readWholeFile drains it. replaceFileContent writes a temporary file beside the target and
 * renames it over the target.
 */
#include "Files.h"

#include "Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// DOS error codes, which "I/O-Fehler %d" reports for errors without a text of their own.
int dosCodeOf(int err)
{
    switch (err) {
    case EIO:
        return 29;
    case EXDEV:
        return 17;
    case EBUSY:
        return 32;
    case ENOTEMPTY:
        return 5;
    default:
        // A code outside the listed cases is shown offset by 100; an errno of 12 reads "I/O-Fehler
        // 112".
        return 100 + err;
    }
}

std::string encoded(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The system reports a missing folder on the way to a file as it reports a missing file; the
// user is told that the path is wrong, not that the file is missing.
int refinedOpenError(int err, const std::string& path)
{
    if (err != ENOENT)
        return err;
    const std::size_t slash = path.rfind('/');
    // With no slash, or only a leading one, the folder is the current or root folder, so there is
    // nothing to refine.
    if (slash == std::string::npos || slash == 0)
        return err;
    struct stat st
    {
    };
    const std::string folder = path.substr(0, slash);
    // For "/home/a/missing/f.txt", a missing "/home/a/missing" or a plain file in its place yields
    // ENOTDIR, shown as "Ungültiger Dateiname".
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return ENOTDIR;
    return err;
}

} // namespace

std::string ioErrorText(int err)
{
    switch (err) {
    case ENOENT:
        return "Datei nicht gefunden";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return "Dateizugriff verweigert";
    case ENAMETOOLONG:
    case EINVAL:
    case ENOTDIR:
    case ELOOP:
        return "Ungültiger Dateiname";
    case EMFILE:
    case ENFILE:
        return "Zu viele Dateien geöffnet";
    case ENODEV:
    case ENXIO:
        return "Ungültiges Laufwerk";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return "Kapazität des Datenträgers erschöpft";
    default:
        return "I/O-Fehler " + std::to_string(dosCodeOf(err));
    }
}

void raiseIoError(int err)
{
    throw Failure(ioErrorText(err));
}

const AnsiText& wholeFileName(const AnsiText& name)
{
    // A name of exactly MaxFileNameLength bytes is still accepted.
    if (name.size() > MaxFileNameLength)
        raiseIoError(ENAMETOOLONG);
    return name;
}

AnsiText fileNameFromUnicode(const QString& name)
{
    // Checked before converting, since conversion would replace such a character and name another
    // file.
    if (!isRepresentable(name))
        raiseIoError(EINVAL);
    return wholeFileName(fromUnicode(name));
}

QString nativePath(std::string_view ansiName)
{
    QString path = toUnicode(ansiName);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The folder listing below is done only when the path as given does not exist.
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;

    // Walk the parts, matching each one that does not exist under its exact name.
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString resolved = absolute ? QStringLiteral("/") : QString();
    for (const QString& part : parts) {
        // A relative path's first part is looked up in the current folder.
        const QString base = resolved.isEmpty() ? QStringLiteral(".") : resolved;
        // Avoids a doubled separator: resolved "/" joined with "usr" gives "/usr".
        QString next = resolved.isEmpty() || resolved.endsWith(QLatin1Char('/'))
                           ? resolved + part
                           : resolved + QLatin1Char('/') + part;
        // For "Themes\Blue.ini" on disk as "themes/blue.ini", each part is found in turn by its
        // lower-case entry. When nothing matches, the part stays as typed and the later open
        // reports the usual error.
        if (!QFileInfo::exists(next) && part != QLatin1String(".") && part != QLatin1String("..")) {
            const QStringList entries = QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
            for (const QString& entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    next = resolved.isEmpty() || resolved.endsWith(QLatin1Char('/'))
                               ? resolved + entry
                               : resolved + QLatin1Char('/') + entry;
                    break;
                }
            }
        }
        resolved = next;
    }
    // split dropped the trailing separator, so it is put back here.
    if (path.endsWith(QLatin1Char('/')))
        resolved += QLatin1Char('/');
    return resolved;
}

bool isPlainFile(const QString& path)
{
    struct stat st
    {
    };
    // stat follows links, so a link to a plain file counts as one.
    return ::stat(encoded(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

InputFile::InputFile(const QString& path)
{
    if (path.isEmpty())
        raiseIoError(ENOENT);
    const std::string name = encoded(path);
    // O_NONBLOCK keeps opening a pipe without a writer from hanging until the plain-file check
    // below refuses it.
    fd_ = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        raiseIoError(refinedOpenError(errno, name));
    struct stat st
    {
    };
    // The check is made on the opened descriptor, so it applies to the very file that will be
    // read.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        // If fstat failed, st stays zeroed and the error is EACCES. The descriptor is closed here
        // because a throwing constructor never runs the destructor.
        const int err = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
        ::close(fd_);
        fd_ = -1;
        raiseIoError(err);
    }
}

InputFile::~InputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::size_t InputFile::read(char* buffer, std::size_t size)
{
    for (;;) {
        // An interrupted read is retried; any other error is raised.
        const ssize_t got = ::read(fd_, buffer, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            raiseIoError(errno);
    }
}

long long InputFile::size() const
{
    struct stat st
    {
    };
    if (::fstat(fd_, &st) != 0)
        raiseIoError(errno);
    return st.st_size;
}

std::string readWholeFile(const QString& path)
{
    InputFile file(path);
    std::string content;
    char buffer[65536];
    // Ends at the first read that returns 0, meaning end of file.
    while (const std::size_t got = file.read(buffer, sizeof buffer))
        content.append(buffer, got);
    return content;
}

void replaceFileContent(const QString& path, std::string_view bytes, unsigned newFileMode)
{
    if (path.isEmpty())
        raiseIoError(ENOENT);
    // A symbolic link stays a link: the file it points to gets the new content.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist yet, so the path as given is used
    // then.
    const std::string target = encoded(resolved.isEmpty() ? path : resolved);
    struct stat old
    {
    };
    // A failing stat is treated as a new file.
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode))
        raiseIoError(EISDIR);
    // The rename would replace a file that the user may not write to; refuse as writing into
    // it would.
    if (existed && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        raiseIoError(errno);

    // The temporary file sits in the target's folder so the rename stays on one file system;
    // mkstemp fills in the X's.
    std::string temp = target + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        raiseIoError(refinedOpenError(errno, target));
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        raiseIoError(err);
    };
    ::fchmod(
        fd, existed ? (old.st_mode & 07777) : newFileMode & ~[] {
            // The umask can only be read by setting it, so it is restored at once. A new file with
            // mode 0666 under umask 022 gets 0644.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            return mask;
        }());
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        written += static_cast<std::size_t>(n);
    }
    // EINVAL means the file system cannot sync this file; that is not treated as a failure.
    if (::fsync(fd) != 0 && errno != EINVAL)
        fail(errno);
    // close can report a write that failed late, so the temporary file is removed and the error
    // raised.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        raiseIoError(err);
    }
    // Until this rename succeeds, the old file is untouched.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        raiseIoError(err);
    }
}

} // namespace platform
