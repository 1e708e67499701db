/*
 * Drives HelpWindow over the small help file kHelp, which the fixture constructor writes to a
 * fresh temporary folder as ZT.HLP. Each test sends a HelpCommand through execute(), clicks the
 * window's buttons or follows links with the keyboard, then checks the shown context, the title,
 * the text, the history and the back button. ScriptedDialogs stands in for the search dialog and
 * the message boxes: answers are queued before the call that opens them, and what was asked is
 * read back afterwards. Back takes its target from the history, and showing the topic already on
 * screen adds nothing to it.
 */
#include "helpviewer/HelpWindow.h"
#include "helpviewer/SearchDialog.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestApp.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

using help::HelpWindow;
using help::SearchDialog;
using platform::Button;
using platform::HelpCommand;
using testing_support::ScriptedDialogs;

namespace {

// Topics start at "@topic"; "@keywords" are separated by semicolons; a link is written
// "{text|target}". Hotfield is a keyword of both regie and hotfields, so the search lists it once
// but offers two topics for it.
const char* const kHelp = "@topic inhalt\n"
                          "@title Inhalt\n"
                          "@keywords Übersicht\n"
                          "Zur {Regie|regie} und zu den {Hotfields|hotfields}.\n"
                          "@topic regie\n"
                          "@title Regie Dialog\n"
                          "@keywords Hotfield; Regie\n"
                          "Zurück zum {Inhalt|inhalt}, weiter zu den {Hotfields|hotfields}.\n"
                          "@topic hotfields\n"
                          "@title Hotfields\n"
                          "@keywords Hotfield; Rahmen\n"
                          "Rechtecke auf dem Bild.\n";

// The empty first argument means the open file. Several tests use this jump to put the window on a
// known topic first.
const QString kJumpToRegie = QStringLiteral("JumpID(\"\", \"regie\")");

class HelpViewer : public ::testing::Test
{
protected:
    // The application is set up before any widget is built. The file is written here so each test
    // starts from the full, valid help file.
    HelpViewer()
    {
        testing_support::testApp();
        dir = testing_support::makeTempDir();
        path = dir + "/ZT.HLP";
        testing_support::writeFile(path, kHelp);
    }

    // Follows the link with this text as a reader does: Tab to it, then Enter.
    void followLink(HelpWindow& window, const QString& text)
    {
        // Tab moves the browser's selection from link to link, and a selected link's text is
        // compared with `text`. Ten tabs is more than the two links in any topic of kHelp.
        window.browser->setFocus();
        for (int i = 0; i < 10; ++i) {
            QTest::keyClick(window.browser, Qt::Key_Tab);
            if (window.browser->textCursor().selectedText() == text) {
                QTest::keyClick(window.browser, Qt::Key_Return);
                return;
            }
        }
        ADD_FAILURE() << "no link " << text.toStdString();
    }

    QString dir, path;
    // A fixture member, so answers queued in the test body are still in place when the window
    // asks.
    ScriptedDialogs dialogs;
};

TEST_F(HelpViewer, ContentsShowsTheFirstTopic)
{
    HelpWindow window(path);
    EXPECT_TRUE(window.execute(HelpCommand::Contents));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.currentContext(), "inhalt");
    EXPECT_EQ(window.windowTitle(), "Hilfe - Inhalt");
    EXPECT_TRUE(window.browser->toPlainText().contains("Zur Regie und zu den Hotfields."));
    // Nothing has been shown before the first topic, so there is nothing to go back to.
    EXPECT_FALSE(window.backButton->isEnabled());
}

TEST_F(HelpViewer, HelpOnHelpIsTheViewersOwnTopicAndNeedsNoHelpFile)
{
    // FEHLT.HLP is never written, yet the built-in topic still shows without any box.
    HelpWindow window(dir + "/FEHLT.HLP");
    EXPECT_TRUE(window.execute(HelpCommand::HelpOnHelp));
    EXPECT_TRUE(window.showsOwnHelp());
    EXPECT_EQ(window.windowTitle(), "Hilfe - Hilfe benutzen");
    const QString text = window.browser->toPlainText();
    for (const char* word : {"Inhalt", "Suchen", "Zurück", "Verweise"})
        EXPECT_TRUE(text.contains(word)) << word;
    EXPECT_TRUE(dialogs.asked().empty());

    // Only what needs the file reports it missing; the window stays with what it shows.
    dialogs.answerMessage(Button::Ok);
    // Contents needs the file, so this is the first thing that finds it missing; the Ok queued
    // above answers its box.
    window.contentsButton->click();
    ASSERT_EQ(dialogs.messageTexts(),
              std::vector<QString>{"Die Hilfedatei \"FEHLT.HLP\" wurde nicht gefunden."});
    EXPECT_TRUE(window.showsOwnHelp());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(HelpViewer, SearchWithAnEmptyKeyListsEveryKeywordOverTheContents)
{
    HelpWindow window(path);
    // The lambda runs while the search is modal. The keyword list is sorted and shows Hotfield
    // only once. The filter does not depend on letter case, as "RA" finds Rahmen here and "hot"
    // finds Hotfield below.
    dialogs.answerModal([&](QDialog& form) {
        auto& search = dynamic_cast<SearchDialog&>(form);
        EXPECT_EQ(window.currentContext(), "inhalt") << "the contents lie behind the dialog";
        EXPECT_EQ(search.shownKeywords(), (QStringList{"Hotfield", "Rahmen", "Regie", "Übersicht"}));
        QTest::keyClicks(search.filterEdit, "RA");
        EXPECT_EQ(search.shownKeywords(), QStringList{"Rahmen"});
        QTest::keyClick(search.filterEdit, Qt::Key_Return); // one topic: shown at once
        return search.result();
    });
    EXPECT_TRUE(window.execute(HelpCommand::PartialKey, ""));
    EXPECT_EQ(dialogs.asked().at(0).formTitle, "Suchen");
    EXPECT_EQ(window.currentContext(), "hotfields");
    // Leaving the contents for the chosen topic records inhalt as the step back.
    EXPECT_EQ(window.history(), QStringList{"inhalt"});
}

TEST_F(HelpViewer, AKeywordOfSeveralTopicsOffersAChoice)
{
    HelpWindow window(path);
    window.execute(HelpCommand::Contents);
    dialogs.answerModal([&](QDialog& form) {
        auto& search = dynamic_cast<SearchDialog&>(form);
        QTest::keyClicks(search.filterEdit, "hot");
        QTest::keyClick(search.filterEdit, Qt::Key_Return);
        // Hotfield belongs to two topics, listed in file order, so Down then Return picks the
        // second, hotfields.
        EXPECT_TRUE(search.isVisible()) << "several topics: the dialog stays for the choice";
        EXPECT_EQ(search.topicList->count(), 2);
        EXPECT_EQ(search.topicList->item(0)->text(), "Regie Dialog");
        EXPECT_EQ(search.topicList->item(1)->text(), "Hotfields");
        QTest::keyClick(search.topicList, Qt::Key_Down);
        QTest::keyClick(search.topicList, Qt::Key_Return);
        return search.result();
    });
    window.searchButton->click();
    EXPECT_EQ(window.currentContext(), "hotfields");

    dialogs.answerModal([](QDialog& form) {
        dynamic_cast<SearchDialog&>(form).closeButton->click();
        return form.result();
    });
    window.searchButton->click();
    EXPECT_EQ(window.currentContext(), "hotfields") << "closing the search changes nothing";
}

TEST_F(HelpViewer, JumpIdShowsTheTopicOfTheOpenFile)
{
    HelpWindow window(path);
    // The same jump written three ways: double quotes with an empty file, backtick quotes with the
    // context in capitals, and the open file named in lower case.
    for (const QString& macro : {kJumpToRegie, QStringLiteral("JumpID(`', `REGIE')"),
                                 QStringLiteral("JumpID(\"zt.hlp\", \"regie\")")}) {
        // Going back to the contents first makes each jump an actual change of topic.
        window.execute(HelpCommand::Contents);
        EXPECT_TRUE(window.execute(HelpCommand::Macro, macro));
        EXPECT_EQ(window.currentContext(), "regie") << macro.toStdString();
        EXPECT_EQ(window.windowTitle(), "Hilfe - Regie Dialog");
    }
}

TEST_F(HelpViewer, AJumpThatCannotBeMadeIsExplainedInTheWindow)
{
    struct Case
    {
        QString macro, title, text;
    };
    // Three ways a jump fails: an unknown topic, another help file, and a macro the viewer does
    // not know.
    const Case cases[] = {
        {"JumpID(\"\", \"gibtsnicht\")", "Thema nicht gefunden",
         "Das Thema \"gibtsnicht\" gibt es in der Hilfedatei \"ZT.HLP\" nicht."},
        {"JumpID(\"ANDERE.HLP\", \"regie\")", "Andere Hilfedatei",
         "Der Sprung in die Hilfedatei \"ANDERE.HLP\" ist in diesem Fenster nicht möglich."},
        {"Springe(regie)", "Unbekanntes Hilfemakro",
         "Das Hilfemakro \"Springe(regie)\" kann diese Hilfe nicht ausführen."},
    };
    for (const Case& c : cases) {
        HelpWindow window(path);
        // Starts on regie so that back has a topic to return to from the notice.
        window.execute(HelpCommand::Macro, kJumpToRegie);
        EXPECT_TRUE(window.execute(HelpCommand::Macro, c.macro));
        // A notice is not a topic, so it has no context.
        EXPECT_EQ(window.currentContext(), "");
        EXPECT_EQ(window.windowTitle(), "Hilfe - " + c.title);
        EXPECT_TRUE(window.browser->toPlainText().contains(c.text))
            << window.browser->toPlainText().toStdString();
        window.backButton->click();
        EXPECT_EQ(window.currentContext(), "regie") << "back leads to the topic before the notice";
    }
    EXPECT_TRUE(dialogs.asked().empty()) << "said in the window, not in a box";
}

TEST_F(HelpViewer, BackRetracesLinksAndJumps)
{
    HelpWindow window(path);
    window.execute(HelpCommand::Contents);
    followLink(window, "Regie");
    EXPECT_EQ(window.currentContext(), "regie");
    followLink(window, "Hotfields");
    EXPECT_EQ(window.currentContext(), "hotfields");
    // Leaving hotfields for the viewer's own help adds hotfields as the third history entry.
    window.execute(HelpCommand::HelpOnHelp);
    EXPECT_EQ(window.history(), (QStringList{"inhalt", "regie", "hotfields"}));

    const QStringList wayBack{"hotfields", "regie", "inhalt"};
    // Each back click takes the newest entry, so the topics come back in reverse order.
    for (const QString& context : wayBack) {
        ASSERT_TRUE(window.backButton->isEnabled());
        window.backButton->click();
        EXPECT_EQ(window.currentContext(), context);
    }
    EXPECT_FALSE(window.backButton->isEnabled());
    window.execute(HelpCommand::Contents);
    // Back to inhalt has emptied the history, and Contents shows inhalt again without adding a
    // step.
    EXPECT_TRUE(window.history().isEmpty()) << "showing the topic already shown is no step";
}

TEST_F(HelpViewer, ACommandWhileTheSearchIsOpenReplacesTheSearch)
{
    HelpWindow window(path);
    // Sent while the search is still open; returning the dialog's result lets the modal call end
    // after the jump has taken its place.
    dialogs.answerModal([&](QDialog& form) {
        window.execute(HelpCommand::Macro, kJumpToRegie);
        return form.result();
    });
    window.execute(HelpCommand::PartialKey, "");
    EXPECT_EQ(window.currentContext(), "regie");
}

TEST_F(HelpViewer, AHelpFileThatCannotBeReadIsReportedInTheViewersErrorBox)
{
    struct Case
    {
        const char* content; // nullptr: no file
        QString message;
    };
    const Case cases[] = {
        {nullptr, "Die Hilfedatei \"ZT.HLP\" wurde nicht gefunden."},
        {"@topic inhalt\n@title Inhalt\n\n{kaputt|nirgends}\n",
         "Die Hilfedatei \"ZT.HLP\" ist fehlerhaft (Zeile 4): Verweis auf unbekanntes Thema \"nirgends\"."},
        {"\x89PNG\r\n\x1A\n",
         "Die Hilfedatei \"ZT.HLP\" ist fehlerhaft (Zeile 1): Die Zeile ist kein UTF-8-Text."},
    };
    for (const Case& c : cases) {
        const QString file = testing_support::makeTempDir() + "/ZT.HLP";
        if (c.content)
            testing_support::writeFile(file, c.content);
        HelpWindow window(file);
        // All three commands must fail the same way with one Stop box and leave the window hidden.
        // The clear and the newly queued Ok keep the boxes from one command apart from the next.
        for (HelpCommand command : {HelpCommand::Contents, HelpCommand::PartialKey, HelpCommand::Macro}) {
            dialogs.clear();
            dialogs.answerMessage(Button::Ok);
            EXPECT_FALSE(window.execute(command, command == HelpCommand::Macro ? kJumpToRegie : QString()));
            EXPECT_FALSE(window.isVisible());
            ASSERT_EQ(dialogs.asked().size(), 1u);
            const auto& box = dialogs.asked().front().message;
            EXPECT_EQ(box.text, c.message);
            EXPECT_EQ(box.title, "Fehler");
            EXPECT_EQ(box.icon, platform::MessageIcon::Stop);
            EXPECT_EQ(box.buttons, std::vector<Button>{Button::Ok});
        }
    }
}

TEST_F(HelpViewer, AHelpFileMendedMeanwhileIsReadByTheNextCommand)
{
    // SPAETER.HLP does not exist yet, so the first Contents fails. Writing it afterwards shows
    // that the next command reads the file again and does not keep the earlier failure.
    const QString file = dir + "/SPAETER.HLP";
    HelpWindow window(file);
    dialogs.answerMessage(Button::Ok);
    EXPECT_FALSE(window.execute(HelpCommand::Contents));
    testing_support::writeFile(file, kHelp);
    EXPECT_TRUE(window.execute(HelpCommand::Contents));
    EXPECT_EQ(window.currentContext(), "inhalt");
}

} // namespace
