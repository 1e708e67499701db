/*
 * Checks the help file reader. HelpFile::parse turns marked-up text into topics with titles,
 * keywords and bodies made of blocks and spans. For each error it throws HelpFileError with a line
 * and a problem text, and it bounds what one topic and one whole file may hold. HelpFile::html
 * renders a topic as rich text for QTextDocument, find looks up a context without regard to case,
 * and keywords() gives a sorted index merged across letter case. load reads from disk and reports
 * a missing file as platform::Failure, and parseMacro splits a macro call into a name and its
 * arguments.
 */
#include "helpviewer/HelpFile.h"
#include "helpviewer/HelpMacro.h"
#include "tests/support/CraftedInputs.h"
#include "tests/support/TestApp.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <gtest/gtest.h>

using help::Block;
using help::HelpFile;
using help::HelpFileError;
using help::Span;
using Kind = Span::Kind;
using namespace std::string_view_literals;

namespace {

// A byte order mark, CR LF line ends, comments, a tab, escapes and a path with backslashes.
const char* const kSample = "\xEF\xBB\xBF"
                            "@# Beispiel\r\n"
                            "@topic Inhalt\r\n"
                            "@title Inhalt der Hilfe\r\n"
                            "@keywords Übersicht; Inhalt\r\n"
                            "Willkommen bei *Zentaro*.\r\n"
                            "Siehe {die Regie|REGIE}.\r\n"
                            "\r\n"
                            "- erster\tPunkt\r\n"
                            "  geht weiter\r\n"
                            "- Stern \\* und \\{Klammer\\} in C:\\WINDOWS\\ZT.EXE\r\n"
                            "@@topic ist hier Text\r\n"
                            "@topic regie\r\n"
                            "@keywords regie; Hotfield\r\n"
                            "@title Regie Dialog\r\n"
                            "@keywords Hotfield; Ärger\r\n"
                            "Zurück zum {Inhalt|inhalt}.\r\n"
                            "@topic hotfield.zeichnen\r\n"
                            "@title Hotfields zeichnen\r\n"
                            "@keywords hotfield; Zeichnen\r\n";

TEST(HelpFileReader, ReadsTopicsWithTheirBodies)
{
    const HelpFile file = HelpFile::parse(kSample);
    ASSERT_EQ(file.topics().size(), 3u);
    const auto& contents = file.contents();
    EXPECT_EQ(contents.context, "Inhalt");
    EXPECT_EQ(contents.title, "Inhalt der Hilfe");
    EXPECT_EQ(contents.line, 2);
    EXPECT_EQ(file.topics()[1].line, 12);
    EXPECT_EQ(file.topics()[2].context, "hotfield.zeichnen");
    // A topic made only of directives is still a topic, with an empty body.
    EXPECT_TRUE(file.topics()[2].body.empty());

    // The two text lines join into one paragraph with a space, and the blank line ends it. The tab
    // becomes a space, and the indented line continues the first item. Escaped "*", "{" and "}"
    // lose their backslash while other backslashes stay. A leading "@@" gives a literal "@" and
    // that line joins the second item.
    const std::vector<Block> want = {
        {Block::Kind::Paragraph,
         {{Kind::Text, "Willkommen bei ", {}},
          {Kind::Emphasis, "Zentaro", {}},
          {Kind::Text, ". Siehe ", {}},
          {Kind::Link, "die Regie", "REGIE"},
          {Kind::Text, ".", {}}}},
        {Block::Kind::ListItem, {{Kind::Text, "erster Punkt geht weiter", {}}}},
        {Block::Kind::ListItem,
         {{Kind::Text, "Stern * und {Klammer} in C:\\WINDOWS\\ZT.EXE @topic ist hier Text", {}}}},
    };
    EXPECT_EQ(contents.body, want);
}

TEST(HelpFileReader, FindsContextsWithoutRegardToCase)
{
    const HelpFile file = HelpFile::parse(kSample);
    // The results are indices into topics(), and -1 means not found, which is also the answer for
    // an empty context.
    EXPECT_EQ(file.find("regie"), 1);
    EXPECT_EQ(file.find("REGIE"), 1);
    EXPECT_EQ(file.find("inhalt"), 0);
    EXPECT_EQ(file.find("nirgends"), -1);
    EXPECT_EQ(file.find(""), -1);
}

TEST(HelpFileReader, IndexesKeywordsSortedAndMergedAcrossLetterCase)
{
    const HelpFile file = HelpFile::parse(kSample);
    QStringList keywords;
    for (const auto& entry : file.keywords())
        keywords << entry.keyword;
    // German order puts Ä with A and Ü with U; "hotfield" joins "Hotfield" from the earlier topic.
    EXPECT_EQ(keywords, (QStringList{"Ärger", "Hotfield", "Inhalt", "regie", "Übersicht", "Zeichnen"}));
    // Index 1 of the sorted list is "Hotfield", which collects the "hotfield" of the third topic
    // as well.
    const auto& hotfield = file.keywords()[1];
    EXPECT_EQ(hotfield.topics, (std::vector<int>{1, 2})); // once per topic, in file order
    // A topic's own keywords keep first-seen order across all its @keywords lines, and "Hotfield",
    // given twice here, is kept once.
    EXPECT_EQ(file.topics()[1].keywords, (QStringList{"regie", "Hotfield", "Ärger"}));
}

TEST(HelpFileReader, RendersTopicsAsRichTextWithTopicLinks)
{
    // The title and text are HTML-escaped, and a link becomes href "topic:" plus its target. The
    // unmarked line "schluss" continues the item before it, and the blank line starts a new
    // paragraph.
    const HelpFile file =
        HelpFile::parse("@topic a\n@title A <&> B\nx < y {hin|b}\n- eins\n- zwei\nschluss\n\n"
                        "Ende\n@topic b\n@title B\n");
    const QString html = HelpFile::html(file.contents());
    EXPECT_EQ(html, "<h2>A &lt;&amp;&gt; B</h2>\n<p>x &lt; y <a href=\"topic:b\">hin</a></p>\n"
                    "<ul>\n<li>eins</li>\n<li>zwei schluss</li>\n</ul>\n<p>Ende</p>\n");
}

// One input that parse must refuse, with the line and the exact problem text expected.
struct Malformed
{
    std::string_view text;
    int line;
    const char* problem;
};

const Malformed kMalformed[] = {
    {"", 1, "Die Datei enthält kein Thema"},
    {"@# nur ein Kommentar\n\n", 1, "Die Datei enthält kein Thema"},
    {"\nText\n@topic a\n@title A\n", 2, "Text steht vor dem ersten Thema"},
    {"@title A\n@topic a\n", 1, "\"@title\" steht vor dem ersten Thema"},
    {"@keywords A\n", 1, "\"@keywords\" steht vor dem ersten Thema"},
    {"@topic a\n@title A\n@titel B\n", 3, "Unbekannte Anweisung \"@titel\""},
    {"@topic a\n@title A\n@\n", 3, "Unbekannte Anweisung \"@\""},
    {"@topic\n", 1, "Kontextzeichenfolge fehlt"},
    {"@topic a\n@title A\n@topic zwei teile\n", 3, "Ungültige Kontextzeichenfolge \"zwei teile\""},
    {"@topic regie\n@title A\n@topic Ärger\n", 3, "Ungültige Kontextzeichenfolge \"Ärger\""},
    {"@topic a\n@title A\n@topic b\n@title B\n@topic A\n", 5,
     "Kontextzeichenfolge \"A\" ist schon in Zeile 1 vergeben"},
    {"@topic a\n@title\n", 2, "Titel fehlt"},
    {"@topic a\n@title   \n", 2, "Titel fehlt"},
    {"@topic a\n@title A\n@title B\n", 3, "Das Thema hat schon einen Titel"},
    {"@topic a\n@title A\n@topic b\nText\n@topic c\n@title C\n", 3, "Thema \"b\" hat keinen Titel"},
    {"@topic a\n@title A\n@topic b\n", 3, "Thema \"b\" hat keinen Titel"},
    {"@topic a\n@title A\n@keywords ; ;\n", 3, "Schlüsselwörter fehlen"},
    {"@topic a\n@title A\n*fett\n", 3, "Hervorhebung nicht abgeschlossen"},
    {"@topic a\n@title A\n*fett\nzu*\n", 3, "Hervorhebung nicht abgeschlossen"},
    {"@topic a\n@title A\nein {Verweis|a\n", 3, "Verweis nicht abgeschlossen"},
    {"@topic a\n@title A\nein {Verweis\\}\n", 3, "Verweis nicht abgeschlossen"},
    {"@topic a\n@title A\nein {x {y|a}|a}\n", 3, "\"{\" in einem Verweis"},
    {"@topic a\n@title A\nzu }\n", 3, "\"}\" ohne \"{\""},
    {"@topic a\n@title A\n{nur Text}\n", 3, "Verweis ohne Ziel"},
    {"@topic a\n@title A\n{Text| }\n", 3, "Verweis ohne Ziel"},
    {"@topic a\n@title A\n{ |a}\n", 3, "Verweis ohne Text"},
    {"@topic a\n@title A\n{Text|zwei teile}\n", 3, "Ungültige Kontextzeichenfolge \"zwei teile\""},
    {"@topic a\n@title A\n\n{Text|b}\n@topic c\n@title C\n", 4, "Verweis auf unbekanntes Thema \"b\""},
    {"@topic a\n@title A\nText\x01\n", 3, "Unerlaubtes Steuerzeichen (Code 1)"},
    {"@topic a\n@title A\nText\rmehr\n", 3, "Unerlaubtes Steuerzeichen (Code 13)"},
    {"@topic a\n@title A\nText\x7F\n", 3, "Unerlaubtes Steuerzeichen (Code 127)"},
    {"@topic a\n@title A\nText\0mehr\n"sv, 3, "Unerlaubtes Steuerzeichen (Code 0)"},
    {"@topic a\n@title A\nZ\xFCrich\n", 3, "Die Zeile ist kein UTF-8-Text"}, // Windows-1252, not UTF-8
    {"@topic a\n@title A\n\xC3\n", 3, "Die Zeile ist kein UTF-8-Text"},      // cut-off sequence
};

// message() must be exactly "Zeile N: " followed by the problem text.
TEST(HelpFileReader, ReportsEachFaultWithItsLine)
{
    for (const auto& c : kMalformed) {
        try {
            HelpFile::parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const HelpFileError& error) {
            EXPECT_EQ(error.line(), c.line) << c.text;
            EXPECT_EQ(error.problem(), QString::fromUtf8(c.problem)) << c.text;
            EXPECT_EQ(error.message(), "Zeile " + std::to_string(c.line) + ": " + c.problem);
        }
    }
}

// What one topic holds is bounded, so that any topic is laid out quickly: the bound itself is
// taken, one more is a fault at the line that crosses it; the bounds hold per topic, not per
// file.
TEST(HelpFileReader, BoundsWhatOneTopicHolds)
{
    // Builds a body of `count` copies of one line.
    const auto repeated = [](const std::string& line, int count) {
        std::string body;
        for (int i = 0; i < count; ++i)
            body += line;
        return body;
    };
    const std::string head = "@topic a\n@title A\n"; // the title counts one character
    const std::string characters = head + std::string((1 << 20) - 1, 'x') + "\n";
    const std::string items = head + repeated("- item\n", 10000);
    const std::string markups = head + repeated("*e* {l|a}\n", 5000);
    const struct
    {
        const char* what;
        std::string text;
        int faultLine; // 0: read
    } cases[] = {
        {"a million characters", characters, 0},
        {"one character more", characters + "y\n", 4},
        {"10,000 list items", items, 0},
        {"one item more", items + "- item\n", 10003},
        {"one paragraph more", items + "\nText\n", 10004},
        {"10,000 emphases and links", markups, 0},
        {"one link more", markups + "{l|a}\n", 5003},
        {"two topics at the bound", items + "@topic b\n@title B\n" + repeated("- item\n", 10000), 0},
    };
    for (const auto& c : cases) {
        try {
            const HelpFile file = HelpFile::parse(c.text);
            EXPECT_EQ(c.faultLine, 0) << c.what << ": read";
        } catch (const HelpFileError& error) {
            EXPECT_EQ(error.line(), c.faultLine) << c.what;
            // Every failing case is the same "topic too large" error, naming topic "a".
            EXPECT_EQ(error.problem(), "Das Thema \"a\" ist zu groß") << c.what;
        }
    }
}

// The hand-made files that used to take minutes or gigabytes: each is read, or refused at the
// topic that is too large, with a message.
TEST(HelpFileReader, CraftedLargeFilesAreReadOrRefused)
{
    // Gives "read" when parse accepts the text, otherwise the problem text of the error.
    const auto problem = [](const std::string& text) -> std::string {
        try {
            HelpFile::parse(text);
            return "read";
        } catch (const HelpFileError& error) {
            return error.problem().toStdString();
        }
    };
    const std::string topicTooLarge = "Das Thema \"a\" ist zu groß", fileTooLarge = "Die Datei ist zu groß";
    // Each crafted input breaks one bound of a single topic, so each is refused at that topic.
    EXPECT_EQ(problem(crafted::helpLongLine(1 << 20)), topicTooLarge);
    EXPECT_EQ(problem(crafted::helpFile("- item", 700 * 1024)), topicTooLarge);
    EXPECT_EQ(problem(crafted::helpFile("*e* ", 8 * 1024 * 1024 - 64, "")), topicTooLarge);
    EXPECT_EQ(problem(crafted::helpFile("{l|a} ", 6 * 1000 * 1000, "")), topicTooLarge);
    // The same spread over many topics, each within its bounds: too much for one file.
    EXPECT_EQ(problem(crafted::helpTopics("*e* ", 5000, 8 * 1024 * 1024 - 64)), fileTooLarge);
    EXPECT_EQ(problem("@topic a\n@title A\n" + crafted::helpTopics("{l|a} ", 9000, 6 * 1000 * 1000)),
              fileTooLarge);
    EXPECT_EQ(problem(crafted::helpTopics("", 0, 8 * 1024 * 1024 - 64)), fileTooLarge); // topics alone

    // 50,000 keywords in one topic, each given twice in another letter case: each is kept once.
    std::string keywords = crafted::helpKeywords(50000);
    keywords.pop_back(); // the line end
    for (int i = 0; i < 50000; ++i)
        keywords += "K" + std::to_string(i) + "; ";
    keywords += "\n";
    // The second half of the line repeats each keyword in another letter case, so both the topic's
    // list and the index must still hold 50,000 entries, merged by case-folded key.
    const HelpFile file = HelpFile::parse(keywords);
    EXPECT_EQ(file.contents().keywords.size(), 50000);
    EXPECT_EQ(file.keywords().size(), 50000u);
}

// The rich text lays out in time that grows with the text: a long list is shown as lists of a
// few hundred items, and a run of characters without a break gets invisible break
// opportunities. Neither changes what is shown for short lists and ordinary words.
TEST(HelpFileReader, LongListsAndUnbrokenRunsAreShownInPieces)
{
    std::string text = "@topic a\n@title A\n";
    for (int i = 0; i < 600; ++i)
        text += "- item\n";
    // 200 x's with no space are split by a zero-width space after every 64 characters (64, 128,
    // 192: three in all), while "ordinary words" are short enough to get none.
    text += "\n" + std::string(200, 'x') + " ordinary words\n";
    const QString html = HelpFile::html(HelpFile::parse(text).contents());
    EXPECT_EQ(html.count("<li>"), 600);
    // The 600 items come out as three separate lists, each with a style and none as a bare <ul>.
    EXPECT_EQ(html.count("<ul"), 3);
    EXPECT_EQ(html.count("<ul>"), 0);
    EXPECT_EQ(html.count("<ul style="), 3); // the pieces join without space between them
    EXPECT_EQ(html.count("</ul>"), 3);
    const QChar zeroWidthSpace(0x200B);
    EXPECT_EQ(html.count(zeroWidthSpace), 3); // after characters 64, 128 and 192
    QString shown = html;
    // Removing the zero-width spaces gives back the text exactly, so they change nothing that is
    // shown.
    shown.remove(zeroWidthSpace);
    EXPECT_TRUE(shown.contains(QString(200, QLatin1Char('x')) + " ordinary words"));

    // Laid out, the pieces of the list follow each other as closely as its items do.
    testing_support::testApp();
    QTextDocument document;
    document.setHtml(html);
    // A fixed text width makes the layout, and with it the measured gaps, the same on every run.
    document.setTextWidth(640);
    std::vector<double> itemTops;
    // Only list items are measured: textList() is non-null just for blocks inside a list.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (block.textList())
            itemTops.push_back(document.documentLayout()->blockBoundingRect(block).top());
    ASSERT_EQ(itemTops.size(), 600u);
    // Every gap, including those where one list piece meets the next, must equal the gap between
    // the first two items.
    for (std::size_t i = 2; i < itemTops.size(); ++i)
        EXPECT_DOUBLE_EQ(itemTops[i] - itemTops[i - 1], itemTops[1] - itemTops[0]) << "before item " << i;
}

TEST(HelpFileReader, RefusesAFileThatIsNotText)
{
    // A bitmap from the test corpus: its binary bytes in the first line must be refused either as
    // a control character or as invalid UTF-8, whichever comes first.
    const QString picture = testing_support::corpusPath("bmp/good/bmpsuite__pal4.bmp");
    try {
        HelpFile::load(picture);
        ADD_FAILURE() << "a picture was read as a help file";
    } catch (const HelpFileError& error) {
        EXPECT_EQ(error.line(), 1);
        EXPECT_TRUE(error.problem().startsWith("Unerlaubtes Steuerzeichen") ||
                    error.problem() == "Die Zeile ist kein UTF-8-Text")
            << error.problem().toStdString();
    }
}

TEST(HelpFileReader, LoadReportsAMissingFileAsTheFileSystemDoes)
{
    const QString dir = testing_support::makeTempDir();
    try {
        // The folder is new and empty, so the file cannot exist.
        HelpFile::load(dir + "/ZT.HLP");
        ADD_FAILURE();
    } catch (const HelpFileError&) {
        ADD_FAILURE() << "a missing file is no format fault";
    } catch (const platform::Failure& failure) {
        // The error carries the file system's text and not a format problem with a line number.
        EXPECT_EQ(failure.message(), "Datei nicht gefunden");
    }
}

struct MacroCase
{
    const char* text;
    bool ok;
    const char* name;
    QStringList arguments;
};

TEST(HelpMacro, ReadsCallsWithQuotedAndBareArguments)
{
    // Accepted: any letter case in the name, spaces around it, `...' as quotes, bare words, commas
    // inside quotes, and no arguments. Refused: a missing ")", a missing comma, an open quote, no
    // name, and empty text.
    const MacroCase cases[] = {
        {"JumpID(\"\", \"regie\")", true, "JumpID", {"", "regie"}},
        {"  jumpid ( `ZT.HLP', regie )  ", true, "jumpid", {"ZT.HLP", "regie"}},
        {"JumpID(\"a,b\",\"c\")", true, "JumpID", {"a,b", "c"}},
        {"Back()", true, "Back", {}},
        {"JumpID(\"\", \"regie\"", false, "", {}},
        {"JumpID(\"\" \"regie\")", false, "", {}},
        {"JumpID(\"offen)", false, "", {}},
        {"(\"\", \"regie\")", false, "", {}},
        {"", false, "", {}},
    };
    for (const auto& c : cases) {
        help::HelpMacro macro;
        EXPECT_EQ(help::parseMacro(c.text, macro), c.ok) << c.text;
        // Name and arguments are only checked when the parse succeeded.
        if (c.ok) {
            EXPECT_EQ(macro.name, c.name) << c.text;
            EXPECT_EQ(macro.arguments, c.arguments) << c.text;
        }
    }
}

} // namespace
