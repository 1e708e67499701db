#include "platform/files/Files.h"

#include "platform/core/Failure.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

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
        return 100 + err;
    }
}

std::string encoded(const QString& path)
{
    return systemName(path);
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A byte that is no UTF-8 travels in a QString as one of these lone surrogates.
constexpr char16_t kFirstEscape = 0xDC80, kLastEscape = 0xDCFF;

bool isEscape(char16_t unit)
{
    return unit >= kFirstEscape && unit <= kLastEscape;
}

// The length of the well-formed UTF-8 sequence at the start of `bytes` and its character, or 0.
std::size_t utf8Sequence(std::string_view bytes, char32_t& c)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80)
        return c = lead, 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, c = lead & 0x1F, min = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, c = lead & 0x0F, min = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, c = lead & 0x07, min = 0x10000;
    else
        return 0;
    if (bytes.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

bool nameExists(const QString& path)
{
    struct stat st
    {
    };
    return ::lstat(systemName(path).c_str(), &st) == 0;
}

// The names in a folder, each as it stands, whatever bytes it holds.
QStringList entriesOf(const QString& folder)
{
    QStringList names;
    DIR* dir = ::opendir(systemName(folder).c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            names.append(fromSystemName(name));
    }
    ::closedir(dir);
    return names;
}

// The name with its bytes as they stand: those above 127 carried as escapes.
QString rawSystemForm(std::string_view ansiName)
{
    QString raw;
    raw.reserve(static_cast<qsizetype>(ansiName.size()));
    for (const char b : ansiName) {
        const auto byte = static_cast<unsigned char>(b);
        raw.append(byte < 0x80 ? QChar(byte) : QChar(static_cast<char16_t>(kFirstEscape - 0x80 + byte)));
    }
    return raw;
}

// A program's name for a file in its own terms: the name read in Windows-1252, bytes that are
// no UTF-8 kept as they are. None when a character of the name has no byte there.
std::optional<AnsiText> exactAnsiName(const QString& name)
{
    for (const QChar c : name)
        if (!isEscape(c.unicode()) && !isRepresentable(QString(c)))
            return std::nullopt;
    return ansiName(name);
}

// The system reports a missing folder on the way to a file as it reports a missing file; the
// user is told that the path is wrong, not that the file is missing.
int refinedOpenError(int err, const std::string& path)
{
    if (err != ENOENT)
        return err;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return err;
    struct stat st
    {
    };
    const std::string folder = path.substr(0, slash);
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return ENOTDIR;
    return err;
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Links in a folder that everybody may write to and that keeps its entries to their owners
// (as /tmp) are followed only when they belong to the user or to the folder's owner: anybody
// else could have planted them there to point our save at a file of the user's.
bool mayFollow(const std::string& link, const struct stat& linkStat)
{
    struct stat folder
    {
    };
    if (::stat(folderOf(link).c_str(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || linkStat.st_uid == ::geteuid() || linkStat.st_uid == folder.st_uid;
}

std::string joinedPath(const std::string& folder, std::string_view name)
{
    if (folder.empty())
        return std::string(name);
    return folder.back() == '/' ? folder + std::string(name) : folder + "/" + std::string(name);
}

// The parts of a path between its slashes, in order.
std::vector<std::string> partsOf(std::string_view path)
{
    std::vector<std::string> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty())
            parts.emplace_back(part);
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// The file `path` names with every symbolic link on the way replaced by what it points to,
// each checked by mayFollow: a link in the middle of the path leads the save as far astray as
// one at its end. The rest of a path that does not exist yet is kept as it stands, so that a
// link to a file not yet made leads to where it is to be made.
std::string writeDestination(const std::string& path)
{
    constexpr int kMaxLinks = 40; // as many as the system follows in one name
    int linksFollowed = 0;
    std::string resolved = path.starts_with('/') ? "/" : "";
    std::vector<std::string> rest = partsOf(path);
    std::reverse(rest.begin(), rest.end()); // the next part is at the back
    while (!rest.empty()) {
        const std::string part = std::move(rest.back());
        rest.pop_back();
        if (part == ".")
            continue;
        const std::string next = joinedPath(resolved, part);
        struct stat st
        {
        };
        if (part == ".." || ::lstat(next.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            // ".." after a resolved folder is its parent, as the system takes it.
            resolved = next;
            continue;
        }
        if (!mayFollow(next, st))
            raiseIoError(EACCES);
        if (++linksFollowed > kMaxLinks)
            raiseIoError(ELOOP);
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(next.c_str(), buffer, sizeof buffer);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer)
            raiseIoError(length < 0 ? errno : ENAMETOOLONG);
        const std::string_view pointsTo(buffer, static_cast<std::size_t>(length));
        if (pointsTo.empty())
            raiseIoError(ENOENT);
        if (pointsTo.front() == '/')
            resolved = "/";
        std::vector<std::string> inserted = partsOf(pointsTo);
        rest.insert(rest.end(), inserted.rbegin(), inserted.rend());
    }
    if (resolved.empty())
        return ".";
    return resolved;
}

// What a save leaves beside the file when it was killed while the system gave the new
// content a name: such files begin with this and end with six random characters.
constexpr std::string_view kLeftoverPrefix = ".zt-save-";
constexpr std::size_t kLeftoverRandomLength = 6;

std::string leftoverName(const std::string& folder)
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string name = folder + "/" + std::string(kLeftoverPrefix);
    for (std::size_t i = 0; i < kLeftoverRandomLength; ++i)
        name += letters[random() % (sizeof letters - 1)];
    return name;
}

bool isLeftoverName(std::string_view name)
{
    return name.size() == kLeftoverPrefix.size() + kLeftoverRandomLength && name.starts_with(kLeftoverPrefix);
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The new content on its way into place. Where the file system allows it, the file has no
// name until it is complete, so a save that is killed leaves nothing behind. Elsewhere, and
// for the moment between naming it and renaming it over the old file, its name is one of
// ours, and it is locked for as long as it is written: a save that finds such a file unlocked
// knows its writer is gone and removes it.
class PendingFile
{
public:
    PendingFile(const std::string& folder, const std::string& target) : folder_(folder)
    {
        if (::access("/proc/self/fd", X_OK) == 0)
            fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ < 0)
            openNamed(target); // which also reports why no file can be made here
        else
            ::flock(fd_, LOCK_EX);
    }
    ~PendingFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!name_.empty())
            ::unlink(name_.c_str());
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // The previous file's owner, group and mode. Where the system does not let the owner or
    // the group be kept, the set-user-ID or set-group-ID bit goes, and the group that the
    // file now has gets none of the rights that were meant for another.
    void takeOwnerAndMode(const struct stat& old)
    {
        if (::fchown(fd_, old.st_uid, old.st_gid) != 0)
            (void)::fchown(fd_, static_cast<uid_t>(-1), old.st_gid);
        struct stat now
        {
        };
        if (::fstat(fd_, &now) != 0)
            fail(errno);
        mode_t mode = old.st_mode & 07777;
        if (now.st_uid != old.st_uid)
            mode &= ~S_ISUID;
        if (now.st_gid != old.st_gid)
            mode &= ~(S_ISGID | S_IRWXG);
        setMode(mode);
    }

    void setMode(mode_t mode) { ::fchmod(fd_, mode); }

    void write(std::string_view bytes)
    {
        std::size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + written, bytes.size() - written);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fail(errno);
            }
            written += static_cast<std::size_t>(n);
        }
    }

    void sync()
    {
        if (::fsync(fd_) != 0 && errno != EINVAL)
            fail(errno);
    }

    // Puts the content in place under `target` in one step: a reader sees the old file or the
    // new one, never a part.
    void moveTo(const std::string& target, bool replace)
    {
        if (name_.empty()) {
            // A new file can take its name at once; a name that somebody made meanwhile is
            // replaced as any existing file is.
            if (!replace && linkAs(target))
                return close();
            giveName();
        }
        if (::rename(name_.c_str(), target.c_str()) != 0)
            fail(errno);
        name_.clear();
        close();
    }

private:
    std::string folder_;
    int fd_ = -1;
    std::string name_; // empty while the file has no name

    void openNamed(const std::string& target)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = leftoverName(folder_);
            fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd_ < 0) {
                if (errno == EEXIST)
                    continue;
                raiseIoError(refinedOpenError(errno, target));
            }
            // Another save may have taken it for a leftover between making and locking it.
            ::flock(fd_, LOCK_EX);
            struct stat mine
            {
            }, named{};
            if (::fstat(fd_, &mine) == 0 && ::lstat(name.c_str(), &named) == 0 && sameFile(mine, named)) {
                name_ = std::move(name);
                return;
            }
            ::close(fd_);
            fd_ = -1;
        }
        raiseIoError(EEXIST);
    }

    bool linkAs(const std::string& name)
    {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            fail(errno);
        return false;
    }

    void giveName()
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = leftoverName(folder_);
            if (linkAs(name)) {
                name_ = std::move(name);
                return;
            }
        }
        fail(EEXIST);
    }

    void close()
    {
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0)
            fail(errno);
    }

    [[noreturn]] void fail(int err)
    {
        // The destructor closes the file and removes its name, if it has one.
        raiseIoError(err);
    }
};

// Removes what killed saves left in `folder`: files of ours by name and owner that no save
// holds locked any more.
void removeLeftovers(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isLeftoverName(entry->d_name))
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened
        {
        }, named{};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, named))
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// Overwrites the file itself. Unlike a replacement this is not atomic: a crash or a failing
// disk in the middle leaves a mixture of old and new content, which is why it is only the way
// out when no file can be made beside it. The caller still holds the content and may try again.
void writeInPlace(const std::string& target, std::string_view bytes)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        raiseIoError(errno);
    const auto fail = [fd](int err) {
        ::close(fd);
        raiseIoError(err);
    };
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        fail(errno);
    if (!S_ISREG(st.st_mode))
        fail(EACCES);
    // The room for a longer content is taken first, so that a full disk is found before a
    // byte of the old content is overwritten.
    const auto size = static_cast<off_t>(bytes.size());
    if (size > st.st_size) {
        const int err = ::posix_fallocate(fd, 0, size);
        if (err != 0 && err != EOPNOTSUPP && err != EINVAL)
            fail(err);
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + written, bytes.size() - written, static_cast<off_t>(written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(errno);
        written += static_cast<std::size_t>(n);
    }
    if (::ftruncate(fd, size) != 0)
        fail(errno);
    if (::fsync(fd) != 0 && errno != EINVAL)
        fail(errno);
    if (::close(fd) != 0)
        raiseIoError(errno);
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

IoFailure::IoFailure(int err) : Failure(ioErrorText(err)), error_(err) {}

void raiseIoError(int err)
{
    throw IoFailure(err);
}

const AnsiText& wholeFileName(const AnsiText& name)
{
    if (name.size() > kMaxFileNameLength)
        raiseIoError(ENAMETOOLONG);
    return name;
}

AnsiText fileNameFromUnicode(const QString& name)
{
    const std::optional<AnsiText> ansi = exactAnsiName(name);
    if (!ansi)
        raiseIoError(EINVAL);
    return wholeFileName(*ansi);
}

QString fromSystemName(std::string_view bytes)
{
    QString name;
    name.reserve(static_cast<qsizetype>(bytes.size()));
    while (!bytes.empty()) {
        char32_t c = 0;
        std::size_t length = utf8Sequence(bytes, c);
        if (length == 0) {
            c = kFirstEscape - 0x80 + static_cast<unsigned char>(bytes.front());
            length = 1;
        }
        if (c >= 0x10000)
            name.append(QChar::fromUcs4(c));
        else
            name.append(QChar(static_cast<char16_t>(c)));
        bytes.remove_prefix(length);
    }
    return name;
}

std::string systemName(const QString& path)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(path.size()));
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path.at(i).unicode();
        if (isEscape(unit)) {
            bytes += static_cast<char>(unit - (kFirstEscape - 0x80));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < path.size() && path.at(i + 1).isLowSurrogate()) {
            appendUtf8(bytes, QChar::surrogateToUcs4(unit, path.at(i + 1).unicode()));
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            bytes += '?'; // half a character: nothing the system could name
        } else {
            appendUtf8(bytes, unit);
        }
    }
    return bytes;
}

AnsiText ansiName(const QString& path)
{
    AnsiText ansi;
    QString run;
    for (const QChar c : path) {
        if (isEscape(c.unicode())) {
            ansi += fromUnicode(run);
            run.clear();
            ansi += static_cast<char>(c.unicode() - (kFirstEscape - 0x80));
        } else {
            run.append(c);
        }
    }
    return ansi + fromUnicode(run);
}

QStringList commandLineArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(fromSystemName(argv[i]));
    return arguments;
}

QString nativePath(std::string_view ansiName)
{
    // The name as the program's code page reads it, in the system's UTF-8; failing that, its
    // bytes as they stand, for names made on a system of that code page.
    QString path = toUnicode(ansiName);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty() || nameExists(path))
        return path;
    QString raw = rawSystemForm(ansiName);
    raw.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (nameExists(raw))
        return raw;

    // Walk the parts, matching each one that does not exist under its exact name.
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList rawParts = raw.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString resolved = absolute ? QStringLiteral("/") : QString();
    const auto joined = [&resolved](const QString& part) {
        return resolved.isEmpty() || resolved.endsWith(QLatin1Char('/')) ? resolved + part
                                                                         : resolved + QLatin1Char('/') + part;
    };
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        QString next = joined(part);
        if (!nameExists(next) && part != QLatin1String(".") && part != QLatin1String("..")) {
            if (nameExists(joined(rawParts[i]))) {
                next = joined(rawParts[i]);
            } else {
                const QString base = resolved.isEmpty() ? QStringLiteral(".") : resolved;
                for (const QString& entry : entriesOf(base)) {
                    const std::optional<AnsiText> entryAnsi = exactAnsiName(entry);
                    if (entryAnsi && toUnicode(*entryAnsi).compare(part, Qt::CaseInsensitive) == 0) {
                        next = joined(entry);
                        break;
                    }
                }
            }
        }
        resolved = next;
    }
    if (path.endsWith(QLatin1Char('/')))
        resolved += QLatin1Char('/');
    return resolved;
}

bool isPlainFile(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(encoded(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

InputFile::InputFile(const QString& path)
{
    if (path.isEmpty())
        raiseIoError(ENOENT);
    const std::string name = encoded(path);
    fd_ = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        raiseIoError(refinedOpenError(errno, name));
    struct stat st
    {
    };
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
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
    while (const std::size_t got = file.read(buffer, sizeof buffer))
        content.append(buffer, got);
    return content;
}

QString resolvedPath(const QString& path)
{
    if (path.isEmpty())
        return path;
    return fromSystemName(writeDestination(encoded(path)));
}

void replaceFileContent(const QString& path, std::string_view bytes, unsigned newFileMode)
{
    if (path.isEmpty())
        raiseIoError(ENOENT);
    const std::string target = writeDestination(encoded(path));
    struct stat old
    {
    };
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode))
        raiseIoError(EISDIR);
    // The rename would replace a file that the user may not write to; refuse as writing into
    // it would.
    if (existed && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        raiseIoError(errno);

    const std::string folder = folderOf(target);
    try {
        PendingFile pending(folder, target);
        pending.write(bytes);
        // After the writing, which would take the set-ID bits away again.
        if (existed)
            pending.takeOwnerAndMode(old);
        else
            pending.setMode(newFileMode & ~currentUmask());
        pending.sync();
        pending.moveTo(target, existed);
    } catch (const IoFailure& failure) {
        // Nothing may be made in the folder, or the folder keeps the file to its owner: the
        // file itself may still be written, which is the only way left to save at all.
        if (!existed || (failure.error() != EACCES && failure.error() != EPERM))
            throw;
        writeInPlace(target, bytes);
        return;
    }
    removeLeftovers(folder);
}

} // namespace platform
