#include "HelpEngine.h"
#include "LocalSocket.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

using namespace std::chrono_literals;

const QString kViewerProgram = QStringLiteral("hlpview");
const QString kDataFolder = QStringLiteral("/../share/zentaro");
const QString kOwnFolderPrefix = QStringLiteral("/zt-runtime-");
const QString kSocketPrefix = QStringLiteral("/zt-hlpview-");
constexpr qsizetype kSocketDigestLength = 24;
// The reply of a viewer that took a command; it never needs more room than this.
constexpr qsizetype kMaxReply = 16;

// A viewer started a moment ago may not listen yet. A second command that follows at once (the
// director dialog's help asks for the contents and then jumps to its topic) waits this long for
// it rather than starting a second viewer that would race the first for the last word.
constexpr auto kStartingGrace = 5s;
constexpr auto kReachWait = 3s;
constexpr auto kReachPoll = 50ms;

QHash<QString, QElapsedTimer>& startedViewers()
{
    static QHash<QString, QElapsedTimer> started;
    return started;
}

bool recentlyStarted(const QString& serverName)
{
    const auto it = startedViewers().constFind(serverName);
    return it != startedViewers().constEnd() && it->isValid() &&
           std::chrono::milliseconds(it->elapsed()) < kStartingGrace;
}

QString viewerExecutable()
{
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + kViewerProgram;
    const QFileInfo info(beside);
    if (info.isFile() && info.isExecutable())
        return beside;
    return QStandardPaths::findExecutable(kViewerProgram);
}

bool waitUntilReached(const QString& serverName, HelpCommand command, const QString& data)
{
    QElapsedTimer waited;
    waited.start();
    while (std::chrono::milliseconds(waited.elapsed()) < kReachWait) {
        if (sendHelpCommand(serverName, command, data, 200ms))
            return true;
        QThread::msleep(kReachPoll.count());
    }
    return false;
}

// Only this user may enter, list or change it, and it cannot be swapped for another folder:
// lstat looks at the entry itself, not at what a link points to.
bool isPrivateFolder(const QString& folder)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 0777) == 0700;
}

bool holdsSockets(const QString& folder)
{
    return folder.startsWith(QLatin1Char('/')) &&
           fitsLocalSocketAddress(folder + kSocketPrefix + QString(kSocketDigestLength, QLatin1Char('0'))) &&
           isPrivateFolder(folder);
}

} // namespace

QStringList helpFileFolders()
{
    const QString programDir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return {programDir, QDir::currentPath(), QDir::cleanPath(programDir + kDataFolder)};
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

QString helpSocketFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (holdsSockets(runtime))
        return runtime;
    // Made for this user alone; if another user made it first, or made it something else, the
    // check below refuses it.
    const QString own = QDir::tempPath() + kOwnFolderPrefix + QString::number(::geteuid());
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    return holdsSockets(own) ? own : QString();
}

QString helpServerName(const QString& helpFilePath)
{
    const QString folder = helpSocketFolder();
    if (folder.isEmpty())
        return {};
    const QFileInfo info(helpFilePath);
    const QString canonical =
        info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    const QByteArray digest =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex();
    return folder + kSocketPrefix + QString::fromLatin1(digest.left(kSocketDigestLength));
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
    if (serverName.isEmpty())
        return false;
    const Deadline deadline = std::chrono::steady_clock::now() + timeout;
    const FileDescriptor socket = connectLocal(serverName, timeout);
    // The viewer answers once it has the whole line, so a viewer that is just shutting down
    // does not count as reached.
    return socket && sendAll(socket.get(), encodeHelpCommand(command, data), deadline) &&
           receiveLine(socket.get(), kMaxReply, deadline) == "ok";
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
    // Without a socket folder there is nobody to hand the command to: every request gets a
    // viewer of its own.
    const QString serverName = helpServerName(path);
    if (!serverName.isEmpty()) {
        if (sendHelpCommand(serverName, command, data, 300ms))
            return true;
        if (recentlyStarted(serverName) && waitUntilReached(serverName, command, data))
            return true;
    }
    const QString program = viewerExecutable();
    if (program.isEmpty())
        return false;
    if (!QProcess::startDetached(program, viewerArguments(path, command, data)))
        return false;
    if (!serverName.isEmpty())
        startedViewers()[serverName].start();
    return true;
}

} // namespace platform
