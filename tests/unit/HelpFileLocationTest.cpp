#include "platform/HelpEngine.h"
#include "tests/support/TestApp.h"

#include <QDir>
#include <gtest/gtest.h>

using platform::HelpCommand;
using testing_support::makeTempDir;
using testing_support::writeFile;

namespace {

TEST(HelpFileLocation, TakesTheFirstFolderThatHoldsTheFile)
{
    const QString beside = makeTempDir(), current = makeTempDir(), data = makeTempDir();
    const QStringList folders{beside, current, data};
    const QString absent = QDir::current().absoluteFilePath("ZT.HLP");

    if (!QFileInfo::exists(absent)) {
        EXPECT_EQ(platform::findHelpFile("ZT.HLP", folders), absent) << "none: the viewer reports it";
    }
    writeFile(data + "/ZT.HLP", "x");
    EXPECT_EQ(platform::findHelpFile("ZT.HLP", folders), data + "/ZT.HLP");
    writeFile(current + "/ZT.HLP", "x");
    EXPECT_EQ(platform::findHelpFile("ZT.HLP", folders), current + "/ZT.HLP");
    writeFile(beside + "/ZT.HLP", "x");
    EXPECT_EQ(platform::findHelpFile("ZT.HLP", folders), beside + "/ZT.HLP");
    // A folder of the same name does not count as the file.
    QDir(beside).mkpath("ANDERE.HLP");
    writeFile(current + "/ANDERE.HLP", "x");
    EXPECT_EQ(platform::findHelpFile("ANDERE.HLP", folders), current + "/ANDERE.HLP");
    // A name with a folder is not searched for.
    EXPECT_EQ(platform::findHelpFile(data + "/../x/ZT.HLP", folders), QDir::cleanPath(data + "/../x/ZT.HLP"));
}

TEST(HelpFileLocation, SearchesBesideTheProgramThenHereThenTheDataFolder)
{
    testing_support::testApp();
    const QString program = QCoreApplication::applicationDirPath();
    EXPECT_EQ(platform::helpFileFolders(),
              (QStringList{program, QDir::currentPath(), QDir::cleanPath(program + "/../share/zentaro")}));
}

TEST(HelpFileLocation, OneViewerSocketPerFileWhicheverWayItIsNamed)
{
    const QString dir = makeTempDir();
    writeFile(dir + "/ZT.HLP", "x");
    QDir(dir).mkpath("sub");
    EXPECT_EQ(platform::helpServerName(dir + "/ZT.HLP"), platform::helpServerName(dir + "/sub/../ZT.HLP"));
    EXPECT_NE(platform::helpServerName(dir + "/ZT.HLP"), platform::helpServerName(dir + "/sub/ZT.HLP"));
}

TEST(HelpCommandMessage, CarriesEveryCommandAndRefusesAnythingElse)
{
    for (const auto& [command, data] :
         std::vector<std::pair<HelpCommand, QString>>{{HelpCommand::Contents, ""},
                                                      {HelpCommand::HelpOnHelp, ""},
                                                      {HelpCommand::PartialKey, "Hotfield \"ö\"\n"},
                                                      {HelpCommand::Macro, "JumpID(\"\", \"regie\")"}}) {
        const QByteArray line = platform::encodeHelpCommand(command, data);
        EXPECT_EQ(line.count('\n'), 1) << "one line, whatever the data holds";
        HelpCommand gotCommand{};
        QString gotData;
        ASSERT_TRUE(platform::decodeHelpCommand(line, gotCommand, gotData));
        EXPECT_EQ(gotCommand, command);
        EXPECT_EQ(gotData, data);
    }
    for (const char* garbage :
         {"", "3", "{\"command\":7}", "{\"command\":\"3\"}", "{\"command\":3,\"data\":5}", "[3]"}) {
        HelpCommand command{};
        QString data;
        EXPECT_FALSE(platform::decodeHelpCommand(garbage, command, data)) << garbage;
    }
}

} // namespace
