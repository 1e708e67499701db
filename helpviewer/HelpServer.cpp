#include "helpviewer/HelpServer.h"

#include "helpviewer/RemovedAtEnd.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace help {
namespace {

using namespace std::chrono_literals;

// A command is one short line; a caller that sends more without ending it is cut off.
constexpr qsizetype kMaxLine = 64 * 1024;
// Callers taken from the queue in one go before the window gets its turn again.
constexpr int kAcceptRound = 64;
constexpr auto kResumeAfter = 100ms;

const QByteArray kTakenReply = "ok\n";
const QByteArray kRefusedReply = "error\n";

ino_t inodeAt(const QString& path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

// One connection whose command is still coming in.
class HelpServer::Caller : public QObject
{
public:
    Caller(platform::FileDescriptor connection, QObject* parent)
        : QObject(parent), socket(std::move(connection)), readable(socket.get(), QSocketNotifier::Read)
    {
        deadline.setSingleShot(true);
    }

    platform::FileDescriptor socket;
    QSocketNotifier readable;
    QTimer deadline;
    QByteArray received;
};

HelpServer::HelpServer(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), resume_(new QTimer(this))
{
    resume_->setSingleShot(true);
    resume_->setInterval(kResumeAfter);
    connect(resume_, &QTimer::timeout, this, [this] {
        if (incoming_)
            incoming_->setEnabled(true);
    });
}

HelpServer::~HelpServer()
{
    stopListening();
}

bool HelpServer::listen(const QString& name)
{
    stopListening();
    listener_ = platform::listenLocal(name);
    if (!listener_)
        return false;
    path_ = name;
    socketInode_ = inodeAt(name);
    // Also when the viewer ends by a signal or loses its display.
    removeAtEnd(name);
    incoming_ = new QSocketNotifier(listener_.get(), QSocketNotifier::Read, this);
    connect(incoming_, &QSocketNotifier::activated, this, &HelpServer::acceptCallers);
    return true;
}

void HelpServer::stopListening()
{
    delete incoming_;
    incoming_ = nullptr;
    resume_->stop();
    // The socket file goes with the viewer, unless it is no longer the one this viewer made.
    if (listener_ && socketInode_ != 0 && inodeAt(path_) == socketInode_)
        ::unlink(QFile::encodeName(path_).constData());
    if (listener_)
        removeNow(path_);
    listener_.reset();
}

void HelpServer::acceptCallers()
{
    for (int taken = 0; taken < kAcceptRound; ++taken) {
        platform::FileDescriptor socket(
            ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (socket) {
            admit(std::move(socket));
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        // Out of descriptors or memory: the caller stays in the queue. Room is made by letting
        // go of the caller that has waited longest; with nobody to let go, accepting pauses.
        // Either way the viewer keeps its socket and goes on listening.
        if (!waiting_.empty()) {
            drop(waiting_.front());
            continue;
        }
        incoming_->setEnabled(false);
        resume_->start();
        return;
    }
}

void HelpServer::admit(platform::FileDescriptor socket)
{
    if (!platform::peerIsThisUser(socket.get()))
        return;
    if (waiting_.size() >= kMaxWaitingCallers)
        drop(waiting_.front());
    auto* caller = new Caller(std::move(socket), this);
    waiting_.push_back(caller);
    connect(&caller->readable, &QSocketNotifier::activated, this, [this, caller] { read(caller); });
    connect(&caller->deadline, &QTimer::timeout, this, [this, caller] { drop(caller); });
    caller->deadline.start(kRequestTime);
    // A caller sends its command as soon as it is connected: it is usually here already.
    read(caller);
}

void HelpServer::read(Caller* caller)
{
    if (!caller->socket)
        return;
    while (!caller->received.contains('\n') && caller->received.size() <= kMaxLine) {
        char buffer[4096];
        const ssize_t n = ::recv(caller->socket.get(), buffer, sizeof buffer, 0);
        if (n > 0) {
            caller->received.append(buffer, n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        } else if (!(n < 0 && errno == EINTR)) {
            drop(caller); // gone, or failed, before its command was whole
            return;
        }
    }
    const qsizetype end = caller->received.indexOf('\n');
    platform::HelpCommand command{};
    QString data;
    const bool ok =
        end >= 0 && end <= kMaxLine && platform::decodeHelpCommand(caller->received.left(end), command, data);
    // A few bytes into a socket nothing was written to yet: this never waits.
    const QByteArray& reply = ok ? kTakenReply : kRefusedReply;
    if (end >= 0)
        ::send(caller->socket.get(), reply.constData(), std::size_t(reply.size()), MSG_NOSIGNAL);
    drop(caller);
    if (ok) {
        // Carried out from the event loop, so that a dialog it opens does not run inside
        // this socket's handler.
        QTimer::singleShot(0, this, [this, command, data] { handler_(command, data); });
    }
}

void HelpServer::drop(Caller* caller)
{
    if (!caller->socket)
        return;
    caller->readable.setEnabled(false);
    caller->deadline.stop();
    caller->socket.reset();
    waiting_.remove(caller);
    caller->deleteLater();
}

} // namespace help
