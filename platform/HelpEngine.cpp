#include "HelpEngine.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace platform {
namespace {

using namespace std::chrono_literals;

const QString ViewerProgram = QStringLiteral("hlpview");
const QString DataFolder = QStringLiteral("/../share/zentaro");

// A viewer started a moment ago may not listen yet. A second command that follows at once (the
// director dialog's help asks for the contents and then jumps to its topic) waits this long for
// it rather than starting a second viewer that would race the first for the last word.
constexpr auto StartingGrace = 5s;
constexpr auto ReachWait = 3s;
constexpr auto ReachPoll = 50ms;

QHash<QString, QElapsedTimer>& startedViewers()
{
    static QHash<QString, QElapsedTimer> started;
    return started;
}

bool recentlyStarted(const QString& serverName)
{
    const auto it = startedViewers().constFind(serverName);
    return it != startedViewers().constEnd() && it->isValid() &&
           std::chrono::milliseconds(it->elapsed()) < StartingGrace;
}

QString viewerExecutable()
{
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + ViewerProgram;
    const QFileInfo info(beside);
    if (info.isFile() && info.isExecutable())
        return beside;
    return QStandardPaths::findExecutable(ViewerProgram);
}

bool waitUntilReached(const QString& serverName, HelpCommand command, const QString& data)
{
    QElapsedTimer waited;
    waited.start();
    while (std::chrono::milliseconds(waited.elapsed()) < ReachWait) {
        if (sendHelpCommand(serverName, command, data, 200ms))
            return true;
        QThread::msleep(ReachPoll.count());
    }
    return false;
}

} // namespace

QStringList helpFileFolders()
{
    const QString programDir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return {programDir, QDir::currentPath(), QDir::cleanPath(programDir + DataFolder)};
}

QString findHelpFile(const QString& helpFile, const QStringList& folders)
{
    if (helpFile.contains(QLatin1Char('/')))
        return QFileInfo(helpFile).absoluteFilePath();
    for (const QString& folder : folders) {
        const QFileInfo candidate(QDir(folder), helpFile);
        if (candidate.isFile())
            return candidate.absoluteFilePath();
    }
    return QFileInfo(QDir::current(), helpFile).absoluteFilePath();
}

QString helpServerName(const QString& helpFilePath)
{
    const QFileInfo info(helpFilePath);
    const QString canonical =
        info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    const QByteArray digest =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/zt-hlpview-") + QString::fromLatin1(digest.left(24));
}

QByteArray encodeHelpCommand(HelpCommand command, const QString& data)
{
    QJsonObject message;
    message[QStringLiteral("command")] = static_cast<int>(command);
    message[QStringLiteral("data")] = data;
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

bool decodeHelpCommand(const QByteArray& line, HelpCommand& command, QString& data)
{
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed());
    if (!document.isObject())
        return false;
    const QJsonObject message = document.object();
    const QJsonValue code = message.value(QStringLiteral("command"));
    const QJsonValue text = message.value(QStringLiteral("data"));
    if (!code.isDouble() || !(text.isString() || text.isUndefined()))
        return false;
    switch (code.toInt()) {
    case static_cast<int>(HelpCommand::Contents):
    case static_cast<int>(HelpCommand::HelpOnHelp):
    case static_cast<int>(HelpCommand::PartialKey):
    case static_cast<int>(HelpCommand::Macro):
        break;
    default:
        return false;
    }
    command = static_cast<HelpCommand>(code.toInt());
    data = text.toString();
    return true;
}

bool sendHelpCommand(const QString& serverName, HelpCommand command, const QString& data,
                     std::chrono::milliseconds timeout)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(static_cast<int>(timeout.count())))
        return false;
    socket.write(encodeHelpCommand(command, data));
    // The viewer answers once it has the whole line, so a viewer that is just shutting down
    // does not count as reached.
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(static_cast<int>(timeout.count())))
            return false;
    if (!socket.canReadLine() && !socket.waitForReadyRead(static_cast<int>(timeout.count())))
        return false;
    return socket.readLine().trimmed() == "ok";
}

QStringList viewerArguments(const QString& helpFilePath, HelpCommand command, const QString& data)
{
    QStringList arguments;
    switch (command) {
    case HelpCommand::Contents:
        arguments << QStringLiteral("--contents");
        break;
    case HelpCommand::HelpOnHelp:
        arguments << QStringLiteral("--help-on-help");
        break;
    case HelpCommand::PartialKey:
        arguments << QStringLiteral("--search=") + data;
        break;
    case HelpCommand::Macro:
        arguments << QStringLiteral("--macro=") + data;
        break;
    }
    // "--" keeps a file name that starts with a dash from being read as an option.
    arguments << QStringLiteral("--") << helpFilePath;
    return arguments;
}

bool winHelp(const QString& helpFile, HelpCommand command, const QString& data)
{
    const QString path = findHelpFile(helpFile);
    const QString serverName = helpServerName(path);
    if (sendHelpCommand(serverName, command, data, 300ms))
        return true;
    if (recentlyStarted(serverName) && waitUntilReached(serverName, command, data))
        return true;
    const QString program = viewerExecutable();
    if (program.isEmpty())
        return false;
    if (!QProcess::startDetached(program, viewerArguments(path, command, data)))
        return false;
    startedViewers()[serverName].start();
    return true;
}

} // namespace platform
