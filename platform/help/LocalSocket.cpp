/*
 * Wraps AF_UNIX stream sockets without a network library: addressOf turns a path into a socket
 * address, connectLocal connects blocking with SO_SNDTIMEO bounding the wait, then turns the
 * descriptor non-blocking and drops it unless the peer runs as this user, and listenLocal binds
 * and listens, replacing only a socket file whose listener is gone. sendAll and receiveLine loop
 * over non-blocking send and recv, using waitFor and poll until one shared Deadline.
 * FileDescriptor owns every descriptor made here and closes it on reset or destruction.
 */
#include "platform/help/LocalSocket.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

using namespace std::chrono;

std::optional<sockaddr_un> addressOf(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must be non-empty, free of NUL bytes and shorter than sun_path, so the zero-filled
    // address keeps a terminating NUL; with a 108-byte sun_path, 107 bytes is the longest
    // accepted.
    if (bytes.isEmpty() || bytes.contains('\0') || std::size_t(bytes.size()) >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, bytes.constData(), std::size_t(bytes.size()));
    return address;
}

const sockaddr* asSockaddr(const sockaddr_un& address)
{
    return reinterpret_cast<const sockaddr*>(&address);
}

FileDescriptor newSocket(int flags = 0)
{
    return FileDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0));
}

// What is left until `deadline` in whole milliseconds, rounded up; at most what poll takes.
int millisecondsLeft(Deadline deadline)
{
    // Rounding up keeps 0.2 ms left as 1, so poll still waits; a passed deadline gives a negative
    // count, clamped to 0.
    const auto left = ceil<milliseconds>(deadline - steady_clock::now()).count();
    return int(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

// Waits until `fd` is ready for `events` (or has failed, which the next call reports).
bool waitFor(int fd, short events, Deadline deadline)
{
    for (;;) {
        const int left = millisecondsLeft(deadline);
        if (left == 0)
            return false;
        pollfd ready{fd, events, 0};
        const int result = ::poll(&ready, 1, left);
        // A result of 0 is poll's timeout, and the loop then finds 0 left; EINTR retries with the
        // remaining time; a positive result may also be POLLERR or POLLHUP, which the following
        // send or recv reports.
        if (result != 0 && !(result < 0 && errno == EINTR))
            return result > 0;
    }
}

// A socket file at `address` whose listener is gone: connecting is refused at once.
bool isAbandonedSocket(const sockaddr_un& address)
{
    struct stat info
    {
    };
    // A missing path or anything that is not a socket is never called abandoned, so listenLocal
    // never unlinks it.
    if (::lstat(address.sun_path, &info) != 0 || !S_ISSOCK(info.st_mode))
        return false;
    const FileDescriptor probe = newSocket(SOCK_NONBLOCK);
    // The probe is non-blocking so that a live listener with a full queue fails with EAGAIN
    // instead of blocking; only ECONNREFUSED counts as abandoned.
    return probe && ::connect(probe.get(), asSockaddr(address), sizeof address) != 0 && errno == ECONNREFUSED;
}

} // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    // Takes over the other descriptor and closes the one held before; the other is left empty
    // (-1).
    if (this != &other)
        reset(other.release());
    return *this;
}

int FileDescriptor::release()
{
    // Ownership passes to the caller, who must close it; this object is left empty, so its
    // destructor closes nothing.
    return std::exchange(fd_, -1);
}

void FileDescriptor::reset(int fd)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

bool fitsLocalSocketAddress(const QString& path)
{
    return addressOf(path).has_value();
}

FileDescriptor connectLocal(const QString& path, milliseconds timeout)
{
    const auto address = addressOf(path);
    if (!address)
        return {};
    FileDescriptor socket = newSocket();
    if (!socket)
        return {};
    // A listener whose queue is full keeps connect waiting, but no longer than the send time
    // limit; a signal ends the wait early, and then the rest of the time is tried again.
    const Deadline deadline = steady_clock::now() + timeout;
    for (;;) {
        // At least 1 ms, because a zero SO_SNDTIMEO means waiting without limit; 250 ms left
        // becomes 250000 µs, that is {0 s, 250000 µs}.
        const auto left = std::max(microseconds(1000), ceil<microseconds>(deadline - steady_clock::now()));
        const timeval limit{static_cast<time_t>(left.count() / 1000000),
                            static_cast<suseconds_t>(left.count() % 1000000)};
        ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        if (::connect(socket.get(), asSockaddr(*address), sizeof *address) == 0)
            break;
        // Any other failure, such as no socket file or a refused connection, gives no descriptor.
        if (errno != EINTR || steady_clock::now() >= deadline)
            return {};
    }
    // Non-blocking only after connecting, so sendAll and receiveLine must wait through poll.
    const int flags = ::fcntl(socket.get(), F_GETFL);
    if (flags < 0 || ::fcntl(socket.get(), F_SETFL, flags | O_NONBLOCK) != 0)
        return {};
    if (!peerIsThisUser(socket.get()))
        return {};
    return socket;
}

FileDescriptor listenLocal(const QString& path)
{
    const auto address = addressOf(path);
    if (!address)
        return {};
    FileDescriptor socket = newSocket(SOCK_NONBLOCK);
    if (!socket)
        return {};
    const auto bindHere = [&] { return ::bind(socket.get(), asSockaddr(*address), sizeof *address) == 0; };
    // Binding is tried first; only when the address is taken by an abandoned socket is the file
    // unlinked and binding tried once more.
    if (!bindHere()) {
        if (errno != EADDRINUSE || !isAbandonedSocket(*address))
            return {};
        ::unlink(address->sun_path);
        if (!bindHere())
            return {};
    }
    // A failed listen removes the socket file just bound, so no stale file is left.
    if (::listen(socket.get(), SOMAXCONN) != 0) {
        ::unlink(address->sun_path);
        return {};
    }
    return socket;
}

bool peerIsThisUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    // The size check rejects a partly filled credential structure.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == ::geteuid();
}

bool sendAll(int fd, const QByteArray& bytes, Deadline deadline)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + sent, std::size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else if (!(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLOUT, deadline)))
            return false;
    }
    return true;
}

std::optional<QByteArray> receiveLine(int fd, qsizetype maxLength, Deadline deadline)
{
    QByteArray received;
    for (;;) {
        // Only the first line counts; bytes after its LF that came in the same recv are dropped.
        const qsizetype end = received.indexOf('\n');
        if (end >= 0)
            return end <= maxLength ? std::optional(received.left(end)) : std::nullopt;
        // Stops once more than maxLength bytes came without an LF, so at most maxLength plus one
        // buffer is held.
        if (received.size() > maxLength)
            return std::nullopt;
        char buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // A recv of 0, the peer closing before the LF, falls to the last branch and gives nothing.
        if (n > 0)
            received.append(buffer, n);
        else if (n < 0 && errno == EINTR)
            continue;
        else if (!(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLIN, deadline)))
            return std::nullopt;
    }
}

} // namespace platform
