#pragma once
// The help engine as the programs call it: one viewer (hlpview) per help file and user shows
// the file's topics beside the program. The first call starts the viewer; later calls hand
// their command to the running viewer through a local socket. The caller never waits for the
// user and learns only whether the viewer was reached.

#include <QString>
#include <QStringList>
#include <chrono>

namespace platform {

enum class HelpCommand { Contents = 3, HelpOnHelp = 4, PartialKey = 0x0105, Macro = 0x0102 };

// Starts or reuses the help viewer for `helpFile` and hands it the command; true when the
// viewer was reached. Never waits for the user.
bool winHelp(const QString& helpFile, HelpCommand command, const QString& data = {});

// The folders searched for a help file named without a folder, in order: beside the program,
// the current directory, the installed data folder (<prefix>/share/zentaro).
QStringList helpFileFolders();
// The absolute path of `helpFile`: a name with a folder is taken as it stands; a bare name is
// the first existing file of that name in `folders`, else the name in the current directory
// (which the viewer then reports as missing).
QString findHelpFile(const QString& helpFile, const QStringList& folders = helpFileFolders());

// The folder for the viewers' sockets: one that is this user's own and that nobody else may
// enter (a real folder, not a link, owned by this user, mode 0700). That is XDG_RUNTIME_DIR
// when it is such a folder, else a folder of our own in the temporary folder, made if need be.
// Empty when neither is: the viewers then run without sockets.
QString helpSocketFolder();

// The local socket on which the viewer of the help file at `helpFilePath` listens, in
// helpSocketFolder(), so another user can neither reach nor occupy it. Empty when there is
// no such folder.
QString helpServerName(const QString& helpFilePath);

// Hands one command to the viewer listening on `serverName`; true when it took it. A listener
// of another user never gets it.
bool sendHelpCommand(const QString& serverName, HelpCommand command, const QString& data,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(500));

// The one-line message a command travels in, and its reading (false for anything else).
QByteArray encodeHelpCommand(HelpCommand command, const QString& data);
bool decodeHelpCommand(const QByteArray& line, HelpCommand& command, QString& data);

// The command-line arguments that make a freshly started viewer run `command` on `helpFilePath`.
QStringList viewerArguments(const QString& helpFilePath, HelpCommand command, const QString& data);

} // namespace platform
