#pragma once
// The running viewer's ear: callers that find it listening hand it their command here instead
// of starting a second viewer for the same help file.

#include "platform/HelpEngine.h"

#include <QObject>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace help {

class HelpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(platform::HelpCommand, const QString&)>;

    explicit HelpServer(Handler handler, QObject* parent = nullptr);

    // Listens on `name`, taking the place of a socket that a viewer which ended abruptly left
    // behind. Call it only while no live viewer answers on `name`.
    bool listen(const QString& name);

private:
    void read(QLocalSocket* socket);

    Handler handler_;
    QLocalServer* server_;
};

} // namespace help
