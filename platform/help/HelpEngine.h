#pragma once
// The help engine as the programs call it: one viewer per help file, user and X
// display shows the file's topics beside the program. The first call starts the viewer; later calls hand
// their command to the running viewer through a local socket. The caller never waits for the
// user and learns only whether the viewer was reached.

#include "platform/help/LocalSocket.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <chrono>
#include <sys/types.h>

namespace platform {

enum class HelpCommand { Contents = 3, HelpOnHelp = 4, PartialKey = 0x0105, Macro = 0x0102 };

// The names by which the programs and their viewer find each other, given by the programs once
// at start, before any other call here: the viewer and its callers must agree on every one.
// Until they are given, no viewer is started or reached.
struct HelpNames
{
    // The viewer's program, looked for beside the calling program, then on the PATH.
    QString viewerProgram;
    // The folder below <prefix>/share that holds the installed help files.
    QString dataFolder;
    // The start of a viewer's socket name, and of the folder made for the sockets when the
    // system gives the user no runtime folder.
    QString socketPrefix;
    QString ownFolderPrefix;
};
void setHelpNames(const HelpNames& names);

// Starts or reuses the help viewer for `helpFile` on this session's display and hands it the
// command; true when the viewer was reached or started. Never waits for the user, and for a
// viewer that does not answer at most a few hundred milliseconds: a viewer that lives but is
// stopped or hangs gets no second one beside it (false).
bool winHelp(const QString& helpFile, HelpCommand command, const QString& data = {});

// The folders searched for a help file named without a folder, in order: beside the program,
// the current directory, the installed data folder (<prefix>/share/<data folder>).
QStringList helpFileFolders();
// The absolute path of `helpFile`: a name with a folder is taken as it stands; a bare name is
// the first existing file of that name in `folders`, else the name in the current directory
// (which the viewer then reports as missing).
QString findHelpFile(const QString& helpFile, const QStringList& folders = helpFileFolders());

// The option (without its dashes) that makes the viewer hand its command to a viewer of the same
// file and display that is starting up, waiting for it, and never show a window of its own.
inline const QString kHelpHandOverOption = QStringLiteral("hand-over");

// The option (without its dashes) that tells a new viewer the part of the screen it opens in,
// "x,y,width,height": the screen of the program's main window below its menu bar.
inline const QString kHelpAreaOption = QStringLiteral("area");

// The part of the screen a new viewer opens in, beside the program: the screen its main window
// covers, without the menu bar when one shows. Empty without a main window on the screen.
QRect helpViewerArea();

// The folder for the viewers' sockets: one that is this user's own and that nobody else may
// enter (a real folder, not a link, owned by this user, mode 0700). That is XDG_RUNTIME_DIR
// when it is such a folder, else a folder of our own in the temporary folder, made if need be.
// Empty when neither is: the viewers then run without sockets.
QString helpSocketFolder();

// The local socket on which the viewer of the help file at `helpFilePath` for this session's
// display listens, in helpSocketFolder(), so another user can neither reach nor occupy it.
// Empty when there is no such folder.
QString helpServerName(const QString& helpFilePath);

// Hands one command to the viewer listening on `serverName`; true when it took it. A listener
// of another user never gets it.
bool sendHelpCommand(const QString& serverName, HelpCommand command, const QString& data,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(500));

// The lock beside a viewer's socket, held by the viewer for as long as it lives. The system lets
// go of it when the viewer ends, however it ends, so a viewer that is stopped or hangs still
// counts as alive and one that crashed does not. Its file goes when it is let go.
class HelpViewerLock
{
public:
    enum class Result { Acquired, HeldElsewhere, Unavailable };

    explicit HelpViewerLock(const QString& serverName);
    ~HelpViewerLock();
    HelpViewerLock(const HelpViewerLock&) = delete;
    HelpViewerLock& operator=(const HelpViewerLock&) = delete;

    Result tryAcquire();
    void release();
    QString path() const { return path_; }

private:
    QString path_;
    FileDescriptor file_;
    ino_t inode_ = 0;
};

// True while a viewer holds the lock of `serverName`, whether or not it answers.
bool helpViewerAlive(const QString& serverName);

// The one-line message a command travels in, and its reading (false for anything else).
QByteArray encodeHelpCommand(HelpCommand command, const QString& data);
bool decodeHelpCommand(const QByteArray& line, HelpCommand& command, QString& data);

// The command-line arguments that make a freshly started viewer run `command` on `helpFilePath`.
QStringList viewerArguments(const QString& helpFilePath, HelpCommand command, const QString& data);

} // namespace platform
