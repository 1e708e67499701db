#include "platform/files/FileContent.h"

#include "platform/files/FileNames.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {
namespace {

std::string encoded(const QString& path)
{
    return systemName(path);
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
// content a name: such files begin with the caller's prefix and end with six random characters.
constexpr std::size_t kLeftoverRandomLength = 6;

std::string leftoverName(const std::string& folder, std::string_view prefix)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string name = folder + "/" + std::string(prefix);
    for (std::size_t i = 0; i < kLeftoverRandomLength; ++i)
        name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

bool isLeftoverName(std::string_view name, std::string_view prefix)
{
    return name.size() == prefix.size() + kLeftoverRandomLength && name.starts_with(prefix);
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
    PendingFile(const std::string& folder, const std::string& target, std::string_view leftoverPrefix)
        : folder_(folder), leftoverPrefix_(leftoverPrefix)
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
    std::string_view leftoverPrefix_;
    int fd_ = -1;
    std::string name_; // empty while the file has no name

    void openNamed(const std::string& target)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = leftoverName(folder_, leftoverPrefix_);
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
            std::string name = leftoverName(folder_, leftoverPrefix_);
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
void removeLeftovers(const std::string& folder, std::string_view prefix)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isLeftoverName(entry->d_name, prefix))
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

void replaceFileContent(const QString& path, std::string_view bytes, std::string_view leftoverPrefix,
                        unsigned newFileMode)
{
    // Without a prefix every file of six characters would count as a leftover.
    if (leftoverPrefix.empty())
        throw std::invalid_argument("replaceFileContent needs a leftover prefix");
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
        PendingFile pending(folder, target, leftoverPrefix);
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
    removeLeftovers(folder, leftoverPrefix);
}

} // namespace platform
