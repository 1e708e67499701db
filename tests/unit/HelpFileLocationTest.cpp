/*
 * Checks how the help engine finds a help file, names the viewer's socket, encodes viewer commands
 * and marks a running viewer. findHelpFile walks the folders that helpFileFolders gives, in order,
 * and returns the first real file it finds. helpServerName gives one socket name for each resolved
 * file and display, but only after setHelpNames has supplied the names. encodeHelpCommand and
 * decodeHelpCommand carry one command as one line, and HelpViewerLock marks a running viewer with
 * a lock file beside the socket name.
 */
#include "platform/help/HelpEngine.h"
#include "resources/SharedNames.h"
#include "tests/support/TestApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <optional>

using platform::HelpCommand;
using testing_support::makeTempDir;
using testing_support::writeFile;

namespace {

TEST(HelpFileLocation, TakesTheFirstFolderThatHoldsTheFile)
{
    // Three empty folders stand for the program's folder, the current folder and the data folder,
    // in that search order.
    const QString beside = makeTempDir(), current = makeTempDir(), data = makeTempDir();
    const QStringList folders{beside, current, data};
    // When no folder holds the file, the answer is the bare name resolved against the process's
    // current folder, and opening it is left to fail in the viewer.
    const QString absent = QDir::current().absoluteFilePath("ZT.HLP");

    // The check is skipped if the real current folder happens to hold ZT.HLP, because then that
    // path would be a found file and not the fallback.
    if (!QFileInfo::exists(absent)) {
        EXPECT_EQ(platform::findHelpFile("ZT.HLP", folders), absent) << "none: the viewer reports it";
    }
    // Files are added from the last folder to the first, so each step must move the answer to an
    // earlier folder: data, then current, then beside the program.
    writeFile(data + "/ZT.HLP", "x");
    EXPECT_EQ(platform::findHelpFile("ZT.HLP", folders), data + "/ZT.HLP");
    writeFile(current + "/ZT.HLP", "x");
    EXPECT_EQ(platform::findHelpFile("ZT.HLP", folders), current + "/ZT.HLP");
    writeFile(beside + "/ZT.HLP", "x");
    EXPECT_EQ(platform::findHelpFile("ZT.HLP", folders), beside + "/ZT.HLP");
    // A folder of the same name does not count as the file.
    QDir(beside).mkpath("ANDERE.HLP");
    // Only the current folder holds a real ANDERE.HLP, so the directory of that name in the first
    // folder must be passed over.
    writeFile(current + "/ANDERE.HLP", "x");
    EXPECT_EQ(platform::findHelpFile("ANDERE.HLP", folders), current + "/ANDERE.HLP");
    // A name with a folder is not searched for.
    EXPECT_EQ(platform::findHelpFile(data + "/../x/ZT.HLP", folders), QDir::cleanPath(data + "/../x/ZT.HLP"));
}

TEST(HelpFileLocation, SearchesBesideTheProgramThenHereThenTheDataFolder)
{
    // The application object must exist before applicationDirPath can be asked for the program's
    // folder.
    testing_support::testApp();
    const QString program = QCoreApplication::applicationDirPath();
    // The data folder is ../share/... under the program's folder, and cleanPath removes the ".."
    // so that the paths compare equal as text.
    EXPECT_EQ(platform::helpFileFolders(),
              (QStringList{program, QDir::currentPath(), QDir::cleanPath(program + "/../share/zentaro")}));
}

TEST(HelpFileLocation, OneViewerSocketPerFileWhicheverWayItIsNamed)
{
    // The socket name is built from the names given here; without them it comes out empty, as
    // HelpSocketTest shows.
    platform::setHelpNames(programs::helpNames());
    const QString dir = makeTempDir();
    writeFile(dir + "/ZT.HLP", "x");
    QDir(dir).mkpath("sub");
    // Both spellings lead to the same file, so the name must come from the resolved path and not
    // the text as given; sub/ZT.HLP does not exist and must get a different name.
    EXPECT_EQ(platform::helpServerName(dir + "/ZT.HLP"), platform::helpServerName(dir + "/sub/../ZT.HLP"));
    EXPECT_NE(platform::helpServerName(dir + "/ZT.HLP"), platform::helpServerName(dir + "/sub/ZT.HLP"));
}

TEST(HelpCommandMessage, CarriesEveryCommandAndRefusesAnythingElse)
{
    // The data covers empty text, quotes, a non-ASCII letter, an embedded line end and a macro
    // with nested quotes.
    for (const auto& [command, data] :
         std::vector<std::pair<HelpCommand, QString>>{{HelpCommand::Contents, ""},
                                                      {HelpCommand::HelpOnHelp, ""},
                                                      {HelpCommand::PartialKey, "Hotfield \"ö\"\n"},
                                                      {HelpCommand::Macro, "JumpID(\"\", \"regie\")"}}) {
        const QByteArray line = platform::encodeHelpCommand(command, data);
        // The '\n' in the PartialKey data must not show up raw, so the only line end is the one
        // that ends the message.
        EXPECT_EQ(line.count('\n'), 1) << "one line, whatever the data holds";
        HelpCommand gotCommand{};
        QString gotData;
        ASSERT_TRUE(platform::decodeHelpCommand(line, gotCommand, gotData));
        EXPECT_EQ(gotCommand, command);
        EXPECT_EQ(gotData, data);
    }
    // Empty text, a bare number, JSON objects with a wrong command or data type, and an array:
    // each must be refused and not read as some command.
    for (const char* garbage :
         {"", "3", "{\"command\":7}", "{\"command\":\"3\"}", "{\"command\":3,\"data\":5}", "[3]"}) {
        HelpCommand command{};
        QString data;
        EXPECT_FALSE(platform::decodeHelpCommand(garbage, command, data)) << garbage;
    }
}

} // namespace

TEST(HelpFileLocation, OneViewerSocketPerDisplay)
{
    platform::setHelpNames(programs::helpNames());
    const QString file = makeTempDir() + "/ZT.HLP";
    writeFile(file, "x");
    // DISPLAY is changed for the whole process, so it is saved here and put back at the end; the
    // EXPECTs don't stop the test early, so the restore always runs.
    const QByteArray saved = qgetenv("DISPLAY");
    const auto nameOn = [&](const char* display) {
        qputenv("DISPLAY", display);
        return platform::helpServerName(file);
    };
    EXPECT_NE(nameOn(":5"), nameOn(":6"));
    // ":5" and ":5.0" both mean screen 0 of display 5 and must share a socket, while screen 1 of
    // the same display gets its own.
    EXPECT_EQ(nameOn(":5"), nameOn(":5.0")) << "the same screen of the same display";
    EXPECT_NE(nameOn(":5"), nameOn(":5.1"));
    qputenv("DISPLAY", saved);
}

TEST(HelpViewerLock, HeldForTheViewersLifeAndGoneWithIt)
{
    // Nothing is ever bound at this path; only the lock file beside it, at server + ".lock", takes
    // part.
    const QString server = makeTempDir() + "/viewer";
    const QString lockFile = server + ".lock";
    EXPECT_FALSE(platform::helpViewerAlive(server)) << "no viewer yet";

    // Holding the first lock in an optional lets the test destroy it partway through, the way a
    // viewer ends.
    std::optional<platform::HelpViewerLock> first(std::in_place, server);
    ASSERT_EQ(first->tryAcquire(), platform::HelpViewerLock::Result::Acquired);
    EXPECT_TRUE(platform::helpViewerAlive(server));
    platform::HelpViewerLock second(server);
    // A second lock object on the same name, even in the same process, finds the lock taken.
    EXPECT_EQ(second.tryAcquire(), platform::HelpViewerLock::Result::HeldElsewhere);

    // Destroying the holder must both free the lock and remove its file, so that helpViewerAlive
    // sees no viewer.
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(lockFile)) << "the lock file goes with its viewer";
    EXPECT_FALSE(platform::helpViewerAlive(server));
    EXPECT_EQ(second.tryAcquire(), platform::HelpViewerLock::Result::Acquired);
    second.release();

    // A lock file left by a viewer that was killed holds nobody.
    writeFile(lockFile, "");
    // A file that merely exists, with no holder, does not count as a live viewer and does not stop
    // the next tryAcquire.
    EXPECT_FALSE(platform::helpViewerAlive(server));
    platform::HelpViewerLock next(server);
    EXPECT_EQ(next.tryAcquire(), platform::HelpViewerLock::Result::Acquired);
    next.release();

    // A link in the lock file's place is not followed.
    const QString elsewhere = makeTempDir() + "/target";
    writeFile(elsewhere, "");
    // With a symbolic link standing where the lock file goes, tryAcquire must answer Unavailable
    // rather than take or report a lock through the link.
    ASSERT_TRUE(QFile::link(elsewhere, lockFile));
    platform::HelpViewerLock linked(server);
    EXPECT_EQ(linked.tryAcquire(), platform::HelpViewerLock::Result::Unavailable);
}
