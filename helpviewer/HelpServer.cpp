#include "HelpServer.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace help {
namespace {

// A command is one short line; a caller that sends more without ending it is cut off.
constexpr qint64 MaxLine = 64 * 1024;

} // namespace

HelpServer::HelpServer(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), server_(new QLocalServer(this))
{
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            read(socket);
        }
    });
}

bool HelpServer::listen(const QString& name)
{
    if (server_->listen(name))
        return true;
    QLocalServer::removeServer(name);
    return server_->listen(name);
}

void HelpServer::read(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > MaxLine)
            socket->abort();
        return;
    }
    platform::HelpCommand command{};
    QString data;
    const bool ok = platform::decodeHelpCommand(socket->readLine(MaxLine), command, data);
    socket->write(ok ? "ok\n" : "error\n");
    socket->flush();
    socket->disconnectFromServer();
    if (ok) {
        // Carried out from the event loop, so that a dialog it opens does not run inside
        // this socket's handler.
        QTimer::singleShot(0, this, [this, command, data] { handler_(command, data); });
    }
}

} // namespace help
