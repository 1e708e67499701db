// hlpview: shows one help file beside the program that asked for it. Started by the help engine
// client with the file and a command; a viewer that finds another one already showing the same
// file on the same display hands its command over and ends.

#include "helpviewer/HelpServer.h"
#include "helpviewer/HelpWindow.h"
#include "helpviewer/RemovedAtEnd.h"
#include "platform/app/Application.h"
#include "platform/help/HelpEngine.h"
#include "platform/x11/X11Platform.h"
#include "resources/SharedNames.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <optional>

namespace {

const QString kApplicationTitle = QStringLiteral("Hilfe");
const QString kDefaultHelpFile = QStringLiteral("ZT.HLP");

using namespace std::chrono_literals;
// How long a newcomer tries to reach the viewer that holds the lock (one that is starting up or
// ending) before it gives up: a viewer that stays silent so long is stopped or hangs, and a
// second window beside it would only stand in its way once it runs again.
constexpr auto kReachTime = 10s;
constexpr auto kReachPoll = 100ms;
constexpr auto kSendTime = 500ms;

struct Request
{
    QString helpFile;
    platform::HelpCommand command = platform::HelpCommand::Contents;
    QString data;
    bool handOverOnly = false;
    std::optional<QRect> area;
};

// "x,y,width,height" in the screen's device-independent pixels.
std::optional<QRect> readArea(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QRect area(numbers[0], numbers[1], numbers[2], numbers[3]);
    return area.isValid() ? std::optional(area) : std::nullopt;
}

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
    QCommandLineOption handOver(platform::kHelpHandOverOption,
                                QStringLiteral("Nur an das startende Hilfefenster übergeben."));
    handOver.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption area(platform::kHelpAreaOption,
                            QStringLiteral("Bereich, in dem das Fenster erscheint."),
                            QStringLiteral("x,y,breite,höhe"));
    area.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({contents, search, helpOnHelp, macro, handOver, area});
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
    request.handOverOnly = parser.isSet(handOver);
    if (parser.isSet(area))
        request.area = readArea(parser.value(area));
    return request;
}

// Either takes the viewer's lock, or hands the command to the viewer that holds it and gives
// back nothing (also when that viewer does not answer in time). Without a lock to take, the
// viewer runs for its own command line alone, as without a socket folder.
enum class Role { Viewer, Alone, Done };

Role takeRole(platform::HelpViewerLock& lock, const QString& serverName, const Request& request)
{
    QElapsedTimer waited;
    waited.start();
    do {
        if (!request.handOverOnly) {
            switch (lock.tryAcquire()) {
            case platform::HelpViewerLock::Result::Acquired:
                return Role::Viewer;
            case platform::HelpViewerLock::Result::Unavailable:
                return Role::Alone;
            case platform::HelpViewerLock::Result::HeldElsewhere:
                break;
            }
        }
        if (platform::sendHelpCommand(serverName, request.command, request.data, kSendTime))
            return Role::Done;
        QThread::msleep(kReachPoll.count());
    } while (std::chrono::milliseconds(waited.elapsed()) < kReachTime);
    return Role::Done;
}

} // namespace

int main(int argc, char** argv)
{
    platform::useX11();
    platform::Application app(argc, argv);
    app.title = kApplicationTitle;
    app.loadGermanTranslations();
    platform::setHelpNames(programs::helpNames());
    const Request request = readCommandLine(app);

    // Deciding between "hand over" and "become the viewer" happens under a lock that the viewer
    // holds for its whole life, so two viewers for one file and display never show at once.
    // Without a folder of the user's own for the socket, this viewer serves only its own
    // command line.
    const QString serverName = platform::helpServerName(request.helpFile);
    std::optional<platform::HelpViewerLock> lock;
    if (!serverName.isEmpty()) {
        lock.emplace(serverName);
        const Role role = takeRole(*lock, serverName, request);
        if (role == Role::Done)
            return 0;
        if (role == Role::Alone)
            lock.reset();
        else
            help::removeAtEnd(lock->path());
    } else if (request.handOverOnly) {
        return 0;
    }

    help::HelpWindow window(request.helpFile);
    if (request.area)
        window.placeWithin(*request.area);
    help::HelpServer server([&](platform::HelpCommand command, const QString& data) {
        if (!window.execute(command, data))
            QCoreApplication::quit();
    });
    if (lock)
        server.listen(serverName);

    if (!window.execute(request.command, request.data))
        return 0;
    return app.exec();
}
