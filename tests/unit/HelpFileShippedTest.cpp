/*
 * Checks the help file shipped in the source tree. It must load, and every topic must be reachable
 * by following links from the contents. The "regie" topic must carry its title, the keyword index
 * must cover a fixed list of commands and shortcuts, and the copy in the build's program folder
 * must equal the source.
 */
#include "helpviewer/HelpFile.h"
#include "tests/support/TestApp.h"

#include <QSet>
#include <deque>
#include <gtest/gtest.h>

using help::HelpFile;

namespace {

HelpFile shipped()
{
    // load throws if the file cannot be read or parsed, and that fails the calling test.
    return HelpFile::load(testing_support::sourcePath("resources/ZT.HLP"));
}

TEST(ShippedHelpFile, ReadsAndLeadsFromTheContentsToEveryTopic)
{
    const HelpFile file = shipped();
    EXPECT_EQ(file.contents().context, "inhalt");
    // A breadth-first walk from topic 0, the contents; reached holds each index once, so no topic
    // is queued twice.
    QSet<int> reached{0};
    std::deque<int> open{0};
    while (!open.empty()) {
        const int topic = open.front();
        open.pop_front();
        for (const auto& block : file.topics()[topic].body)
            for (const auto& span : block.spans)
                if (span.kind == help::Span::Kind::Link && !reached.contains(file.find(span.target))) {
                    reached.insert(file.find(span.target));
                    open.push_back(file.find(span.target));
                }
    }
    // Any index never reached has no chain of links leading to it from the contents.
    for (int i = 0; i < static_cast<int>(file.topics().size()); ++i)
        EXPECT_TRUE(reached.contains(i)) << "no way to " << file.topics()[i].context.toStdString();
}

TEST(ShippedHelpFile, HasTheDirectorsTopicAndAKeywordForEveryCommandAndShortcut)
{
    const HelpFile file = shipped();
    const int regie = file.find("regie");
    ASSERT_GE(regie, 0);
    EXPECT_EQ(file.topics()[regie].title, "Der Regie Dialog");

    QSet<QString> keywords;
    for (const auto& entry : file.keywords())
        keywords.insert(entry.keyword.toCaseFolded());
    const char* const wanted[] = {"Neu",
                                  "Strg+N",
                                  "Laden",
                                  "Strg+L",
                                  "Speichern",
                                  "Minimieren",
                                  "F2",
                                  "Ausführen",
                                  "Strg+A",
                                  "Beenden",
                                  "Regie Dialog",
                                  "F3",
                                  "Menüzeile ausblenden",
                                  "F5",
                                  "Inhalt",
                                  "F1",
                                  "Suchen",
                                  "Hilfe benutzen",
                                  "Info",
                                  "Kontextmenü",
                                  "Menüzeile zurückholen",
                                  "Thema",
                                  "Themendatei",
                                  "AUTORUN.DSK",
                                  "Hotfield",
                                  "Hotfield zeichnen",
                                  "Hotfield benennen",
                                  "Hotfield löschen",
                                  "Passwort",
                                  "Hintergrundmusik",
                                  "Hintergrundbild",
                                  "Hintergrundfarbe",
                                  "Themenname",
                                  "ZTEXIT",
                                  "Tastenkürzel"};
    for (const char* keyword : wanted)
        EXPECT_TRUE(keywords.contains(QString::fromUtf8(keyword).toCaseFolded())) << keyword;
}

TEST(ShippedHelpFile, LiesBesideTheProgramsInTheBuild)
{
    // ZT_BIN_DIR is a compile-time definition of the build's program folder, and the two files'
    // contents must be identical.
    EXPECT_EQ(testing_support::readFile(QStringLiteral(ZT_BIN_DIR "/ZT.HLP")),
              testing_support::readFile(testing_support::sourcePath("resources/ZT.HLP")));
}

} // namespace
