// hlpview: shows one help file beside the program that asked for it. Started by the help engine
// client with the file and a command; a viewer that finds another one already showing the same
// file hands its command over and ends.

#include "helpviewer/HelpServer.h"
#include "helpviewer/HelpWindow.h"
#include "platform/Application.h"
#include "platform/HelpEngine.h"
#include "platform/X11Platform.h"

#include <QCommandLineParser>
#include <QLockFile>
#include <optional>

namespace {

const QString kApplicationTitle = QStringLiteral("Hilfe");
const QString kDefaultHelpFile = QStringLiteral("ZT.HLP");

struct Request
{
    QString helpFile;
    platform::HelpCommand command = platform::HelpCommand::Contents;
    QString data;
};

Request readCommandLine(const QCoreApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Zeigt eine Hilfedatei an."));
    const QCommandLineOption contents(QStringLiteral("contents"), QStringLiteral("Inhalt zeigen (Vorgabe)."));
    const QCommandLineOption search(QStringLiteral("search"), QStringLiteral("Suchen mit dem Begriff."),
                                    QStringLiteral("begriff"));
    const QCommandLineOption helpOnHelp(QStringLiteral("help-on-help"),
                                        QStringLiteral("Hilfe benutzen zeigen."));
    const QCommandLineOption macro(QStringLiteral("macro"), QStringLiteral("Hilfemakro ausführen."),
                                   QStringLiteral("makro"));
    parser.addOptions({contents, search, helpOnHelp, macro});
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("datei"),
                                 QStringLiteral("Die Hilfedatei (Vorgabe: ZT.HLP)."));
    parser.process(app);

    Request request;
    const QStringList files = parser.positionalArguments();
    request.helpFile = platform::findHelpFile(files.isEmpty() ? kDefaultHelpFile : files.front());
    if (parser.isSet(search)) {
        request.command = platform::HelpCommand::PartialKey;
        request.data = parser.value(search);
    } else if (parser.isSet(helpOnHelp)) {
        request.command = platform::HelpCommand::HelpOnHelp;
    } else if (parser.isSet(macro)) {
        request.command = platform::HelpCommand::Macro;
        request.data = parser.value(macro);
    }
    return request;
}

} // namespace

int main(int argc, char** argv)
{
    platform::useX11();
    platform::Application app(argc, argv);
    app.title = kApplicationTitle;
    app.loadGermanTranslations();
    const Request request = readCommandLine(app);

    // Deciding between "hand over" and "become the viewer" happens under a lock, so two
    // viewers started at once for the same file cannot both become it. Without a folder of the
    // user's own for the socket, this viewer serves only its own command line.
    const QString serverName = platform::helpServerName(request.helpFile);
    std::optional<QLockFile> lock;
    if (!serverName.isEmpty()) {
        lock.emplace(serverName + QStringLiteral(".lock"));
        lock->tryLock(5000);
        if (platform::sendHelpCommand(serverName, request.command, request.data))
            return 0;
    }

    help::HelpWindow window(request.helpFile);
    help::HelpServer server([&](platform::HelpCommand command, const QString& data) {
        if (!window.execute(command, data))
            QCoreApplication::quit();
    });
    if (lock) {
        server.listen(serverName);
        lock->unlock();
    }

    if (!window.execute(request.command, request.data))
        return 0;
    return app.exec();
}
