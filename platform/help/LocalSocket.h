#pragma once
// Plain local (AF_UNIX) stream sockets for the help viewer and its callers, without a network
// library: connecting and listening at a path, with time limits, and only ever between
// processes of the same user.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>

namespace platform {

// An open file descriptor, closed when it goes.
class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release();
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

using Deadline = std::chrono::steady_clock::time_point;

// True when a socket can be made at `path` (it fits the address, which is short).
bool fitsLocalSocketAddress(const QString& path);

// Connects to the listener at `path` within `timeout`. Gives a non-blocking descriptor, or none
// when nobody listens there, the listener is busy for longer, or it belongs to another user.
FileDescriptor connectLocal(const QString& path, std::chrono::milliseconds timeout);

// Listens at `path` (non-blocking). A socket that a listener which ended abruptly left there is
// replaced; a live listener, or anything that is not a socket, is left alone (none is given).
FileDescriptor listenLocal(const QString& path);

// True when the process at the other end of the connected socket `fd` runs as this user.
bool peerIsThisUser(int fd);

// Writes all of `bytes` to the non-blocking socket `fd` before `deadline`.
bool sendAll(int fd, const QByteArray& bytes, Deadline deadline);
// Reads one line ending in LF from the non-blocking socket `fd` before `deadline`, without
// the LF; nothing when none came complete or it would be longer than `maxLength`.
std::optional<QByteArray> receiveLine(int fd, qsizetype maxLength, Deadline deadline);

} // namespace platform
