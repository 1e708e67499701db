#pragma once
// The running viewer's ear: callers that find it listening hand it their command here instead
// of starting a second viewer for the same help file. A caller sends one line at once; one
// that does not, or that comes when the viewer has no descriptor left, must never make the
// viewer stop listening, and a crowd of them must not take all its descriptors.

#include "platform/help/HelpEngine.h"
#include "platform/help/LocalSocket.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <list>
#include <sys/types.h>

class QSocketNotifier;
class QTimer;

namespace help {

class HelpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(platform::HelpCommand, const QString&)>;

    // The most callers held at once while their command comes in: a newcomer beyond them
    // pushes out the one that has waited longest.
    static constexpr int kMaxWaitingCallers = 16;
    // How long a caller may take to send its whole command.
    static constexpr std::chrono::milliseconds kRequestTime{3000};

    explicit HelpServer(Handler handler, QObject* parent = nullptr);
    ~HelpServer() override;

    // Listens at the socket path `name`, taking the place of a socket that a viewer which
    // ended abruptly left behind. Call it only while no live viewer answers on `name`.
    bool listen(const QString& name);

private:
    class Caller;

    void acceptCallers();
    void admit(platform::FileDescriptor socket);
    void read(Caller* caller);
    void drop(Caller* caller);
    void stopListening();

    Handler handler_;
    QString path_;
    ino_t socketInode_ = 0;
    platform::FileDescriptor listener_;
    QSocketNotifier* incoming_ = nullptr;
    // Accepting pauses for a moment when the viewer runs out of descriptors with nobody to
    // push out, rather than asking again and again in vain.
    QTimer* resume_;
    std::list<Caller*> waiting_; // oldest first
};

} // namespace help
