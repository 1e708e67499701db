#include "platform/help/HelpEngine.h"
#include "platform/help/LocalSocket.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

using namespace std::chrono_literals;

constexpr qsizetype kSocketDigestLength = 24;
// The reply of a viewer that took a command; it never needs more room than this.
constexpr qsizetype kMaxReply = 16;

// A viewer started a moment ago may not listen yet. A second command that follows at once (the
// director dialog's help asks for the contents and then jumps to its topic) is carried to it by
// a second viewer that waits for the first in a process of its own, so the caller never waits
// for the start and the last command still has the last word.
constexpr auto kStartingGrace = 5s;
// How long a caller waits for a running viewer's answer. A viewer that takes longer is stopped
// or hangs: the caller goes on without it.
constexpr auto kAnswerWait = 300ms;
const QString kHandOverOption = QStringLiteral("--") + kHelpHandOverOption;
const QString kLockSuffix = QStringLiteral(".lock");

HelpNames& configuredNames()
{
    static HelpNames names;
    return names;
}

QString socketPrefix()
{
    return QLatin1Char('/') + configuredNames().socketPrefix;
}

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

// The display a program of this session shows its windows on, as one name for each display:
// ":1" and ":1.0" are the same.
QString displayName()
{
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.endsWith(QStringLiteral(".0")) && display.lastIndexOf(QLatin1Char(':')) >= 0 &&
        display.lastIndexOf(QLatin1Char('.')) > display.lastIndexOf(QLatin1Char(':')))
        display.chop(2);
    return display;
}

QString viewerExecutable()
{
    const QString program = configuredNames().viewerProgram;
    if (program.isEmpty())
        return {};
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + program;
    const QFileInfo info(beside);
    if (info.isFile() && info.isExecutable())
        return beside;
    return QStandardPaths::findExecutable(program);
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
           fitsLocalSocketAddress(folder + socketPrefix() + QString(kSocketDigestLength, QLatin1Char('0'))) &&
           isPrivateFolder(folder);
}

} // namespace

void setHelpNames(const HelpNames& names)
{
    configuredNames() = names;
}

QStringList helpFileFolders()
{
    const QString programDir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return {programDir, QDir::currentPath(),
            QDir::cleanPath(programDir + QStringLiteral("/../share/") + configuredNames().dataFolder)};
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
    // Until the programs have named the sockets there is no name to give one.
    if (configuredNames().socketPrefix.isEmpty() || configuredNames().ownFolderPrefix.isEmpty())
        return {};
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (holdsSockets(runtime))
        return runtime;
    // Made for this user alone; if another user made it first, or made it something else, the
    // check below refuses it.
    const QString own = QDir::tempPath() + QLatin1Char('/') + configuredNames().ownFolderPrefix +
                        QString::number(::geteuid());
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
    // One viewer per display: a viewer shows its window on the display it was started for.
    const QByteArray digest = QCryptographicHash::hash(displayName().toUtf8() + '\n' + canonical.toUtf8(),
                                                       QCryptographicHash::Sha256)
                                  .toHex();
    return folder + socketPrefix() + QString::fromLatin1(digest.left(kSocketDigestLength));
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

QRect helpViewerArea()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const auto* window = qobject_cast<QMainWindow*>(widget);
        if (!window || !window->isVisible())
            continue;
        // The screen under the window's middle: the one the window records for itself may lag
        // behind after the monitors changed. (The window's own geometry, as the window system
        // last told it; mapping a point of it to the screen can miss a window manager's move.)
        const QRect placed = window->geometry();
        const QScreen* screen = QGuiApplication::screenAt(placed.center());
        if (!screen)
            screen = window->screen();
        if (!screen)
            continue;
        QRect area = screen->geometry();
        const QWidget* menu = window->menuWidget();
        if (menu && menu->isVisible())
            area.setTop(std::max(area.top(), placed.top() + menu->geometry().bottom() + 1));
        return area;
    }
    return {};
}

bool winHelp(const QString& helpFile, HelpCommand command, const QString& data)
{
    const QString path = findHelpFile(helpFile);
    // Without a socket folder there is nobody to hand the command to: every request gets a
    // viewer of its own.
    const QString serverName = helpServerName(path);
    QStringList arguments = viewerArguments(path, command, data);
    bool starting = false;
    if (!serverName.isEmpty()) {
        if (sendHelpCommand(serverName, command, data, kAnswerWait))
            return true;
        starting = recentlyStarted(serverName);
        // A viewer that lives but does not answer is stopped or hangs: a second one beside it
        // would only stand in its way once it runs again.
        if (!starting && helpViewerAlive(serverName))
            return false;
        if (starting)
            arguments.prepend(kHandOverOption);
    }
    if (const QRect area = helpViewerArea(); area.isValid())
        arguments.prepend(QStringLiteral("--%1=%2,%3,%4,%5")
                              .arg(kHelpAreaOption)
                              .arg(area.x())
                              .arg(area.y())
                              .arg(area.width())
                              .arg(area.height()));
    const QString program = viewerExecutable();
    if (program.isEmpty())
        return false;
    if (!QProcess::startDetached(program, arguments))
        return false;
    if (!serverName.isEmpty() && !starting)
        startedViewers()[serverName].start();
    return true;
}

HelpViewerLock::HelpViewerLock(const QString& serverName) : path_(serverName + kLockSuffix) {}

HelpViewerLock::~HelpViewerLock()
{
    release();
}

HelpViewerLock::Result HelpViewerLock::tryAcquire()
{
    if (file_)
        return Result::Acquired;
    const QByteArray name = QFile::encodeName(path_);
    // The viewer before may remove its lock file between our opening and locking it; a lock on
    // a file that no longer bears the name guards nothing, so it is taken again on the new one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        FileDescriptor file(::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!file)
            return Result::Unavailable;
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            return errno == EWOULDBLOCK ? Result::HeldElsewhere : Result::Unavailable;
        struct stat opened
        {
        };
        struct stat named
        {
        };
        if (::fstat(file.get(), &opened) == 0 && ::lstat(name.constData(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            file_ = std::move(file);
            inode_ = opened.st_ino;
            return Result::Acquired;
        }
    }
    return Result::Unavailable;
}

void HelpViewerLock::release()
{
    if (!file_)
        return;
    // Removed while still held, so that no newcomer takes a lock on a file about to go.
    const QByteArray name = QFile::encodeName(path_);
    struct stat named
    {
    };
    if (::lstat(name.constData(), &named) == 0 && named.st_ino == inode_)
        ::unlink(name.constData());
    file_.reset();
}

bool helpViewerAlive(const QString& serverName)
{
    const FileDescriptor file(
        ::open(QFile::encodeName(serverName + kLockSuffix).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!file)
        return false;
    if (::flock(file.get(), LOCK_SH | LOCK_NB) == 0)
        return false; // let go when `file` closes
    return errno == EWOULDBLOCK;
}

} // namespace platform
