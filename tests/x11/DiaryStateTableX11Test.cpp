// quorvant in every state, as one table: each row brings a fresh diary into a state, each
// column does one thing a user or the system does to it there, and each cell says whether
// the diary goes on or ends and what the log holds afterwards. Keys reach the log only where
// the memo shows; every ending of the session saves what a loaded log holds.

#include "diary/DiaryLog.h"
#include "tests/support/DiaryDriver.h"
#include "tests/support/TestApp.h"
#include "tests/support/X11Session.h"

#include <QFile>
#include <QImage>
#include <cctype>
#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

const QString kProgram = QStringLiteral(ZT_BIN_DIR "/quorvant");
const QString kBoxTitle = QStringLiteral("VYX Tellavo");
const QString kAboutTitle = QStringLiteral("About this program...");
const QString kImageTitle = QStringLiteral("-IMAGE DISPLAY-");
const QColor kTeal(0, 128, 128);

std::string smallLog()
{
    return "PW\r\nc1\r\nc2\r\nc3\r\nJo\r\npic.bmp\r\n---\r\nline 1\r\n";
}

// What a cell ends with.
enum class Outcome : char {
    Unchanged = 'u', // goes on; closed afterwards, the log holds what the state held
    Typed = 't',     // goes on; the column's text went into the memo at its end
    Emptied = 'e',   // goes on; the memo was emptied
    Ignored = 'i',   // goes on: a box is open, the request waits for its answer
    Closed = 'c',    // the window closes and the log is saved
    Ended = 's',     // the program ends and the log is saved (when it was loaded)
};

struct Column
{
    const char* name;
    const char* text; // what the action puts into an open memo, if anything
};

constexpr Column kColumns[] = {
    {"typing", "zq"},  {"Ctrl+A Delete", ""}, {"paste", "clip"}, {"window manager's close", ""},
    {"minimise", "y"}, {"SIGTERM", ""},       {"SIGHUP", ""},    {"display going away", ""},
};

struct Row
{
    const char* name;
    std::string log;                      // diary.log before the start
    std::function<bool(DiaryDriver&)> to; // from the start to the state; false if it failed
    std::string held;                     // what a save in the state writes
    QString window;                       // the window the state shows besides the diary's
    bool startsWithBox = false;           // the state is a box shown before the main window
    const char* cells;                    // one Outcome for each column
};

std::string fullLog()
{
    std::string full = smallLog();
    full += std::string(diary::kMaxLogBytes - full.size(), 'x');
    return full;
}

bool openWithM(DiaryDriver& d)
{
    if (!d.openLog(QStringLiteral("pw")))
        return false;
    d.type(QStringLiteral("m"));
    return true;
}

std::vector<Row> rows()
{
    std::vector<Row> table;
    table.push_back({"prompt shown",
                     smallLog(),
                     [](DiaryDriver& d) {
                         d.clickPicture(20, 60); // FILE
                         return waitUntil([&] { return d.inkIn(QRect(97, 52, 122, 13), kTeal) > 20; });
                     },
                     smallLog(),
                     {},
                     false,
                     "uuucusss"});
    table.push_back({"memo open", smallLog(), openWithM, smallLog() + "m", {}, false, "tetctsss"});
    table.push_back({"refused after a wrong password",
                     smallLog(),
                     [](DiaryDriver& d) {
                         if (!openWithM(d))
                             return false;
                         d.clickPicture(20, 60); // FILE
                         d.type(QStringLiteral("wrong"));
                         d.key(QStringLiteral("Return"));
                         return waitUntil([&] { return d.memoInk() < 10; });
                     },
                     smallLog() + "m",
                     {},
                     false,
                     "uuucusss"});
    table.push_back({"status IMAGE FILE NOT FOUND, memo shut",
                     smallLog(),
                     [](DiaryDriver& d) {
                         d.clickPicture(20, 330); // VIEW, without the picture
                         return waitUntil([&] { return d.statusInk() > 50; });
                     },
                     smallLog(),
                     {},
                     false,
                     "uuucusss"});
    table.push_back({"status SELECTED TEXT IS DELETED, memo open",
                     smallLog(),
                     [](DiaryDriver& d) {
                         if (!openWithM(d))
                             return false;
                         d.clickPicture(20, 250); // DELETE, nothing selected
                         return waitUntil([&] { return d.statusInk() > 50; });
                     },
                     smallLog() + "m",
                     {},
                     false,
                     "tetctsss"});
    table.push_back({"image window", smallLog(),
                     [](DiaryDriver& d) {
                         if (!openWithM(d))
                             return false;
                         d.clickPicture(20, 330); // VIEW
                         return true;
                     },
                     smallLog() + "m", kImageTitle, false, "uuuctsss"});
    table.push_back({"about box", smallLog(),
                     [](DiaryDriver& d) {
                         if (!openWithM(d))
                             return false;
                         d.clickPicture(40, 400); // HELP
                         return true;
                     },
                     smallLog() + "m", kAboutTitle, false, "uuuiusss"});
    table.push_back({"message box", fullLog(),
                     [](DiaryDriver& d) {
                         if (!d.openLog(QStringLiteral("pw")))
                             return false;
                         d.clickPicture(20, 150); // ADD LOG: "Kann Zeile nicht einfügen."
                         return true;
                     },
                     fullLog(), kBoxTitle, false, "uuuiusss"});
    table.push_back({"start-up error box", std::string(diary::kMaxLogBytes + 1, 'x'),
                     [](DiaryDriver&) { return true; }, std::string(diary::kMaxLogBytes + 1, 'x'), kBoxTitle,
                     true, "uuuuusss"});
    return table;
}

class DiaryStateTable : public ::testing::TestWithParam<std::size_t>
{
};

TEST_P(DiaryStateTable, EachActionInTheRowsState)
{
    const Row row = rows().at(GetParam());
    ASSERT_EQ(std::strlen(row.cells), std::size(kColumns)) << row.name;
    for (std::size_t c = 0; c < std::size(kColumns); ++c) {
        const Column& column = kColumns[c];
        const auto outcome = static_cast<Outcome>(row.cells[c]);
        SCOPED_TRACE(std::string(row.name) + " × " + column.name);

        X11Session x(1024, 768, true);
        const QString dir = makeTempDir();
        writeFile(dir + "/diary.log", row.log);
        if (row.window == kImageTitle) {
            QImage picture(60, 40, QImage::Format_RGB32);
            picture.fill(Qt::green);
            picture.save(dir + "/pic.bmp", "BMP");
        }
        DiaryDriver diary(x, dir);
        const QStringList env = x.env() << QStringLiteral("LC_ALL=C") << QStringLiteral("LANG=C");
        Process process(kProgram, {}, env, dir);
        if (!row.startsWithBox) {
            diary.attach();
            ASSERT_TRUE(row.to(diary)) << "the state was not reached";
        }
        const QString shown = row.window.isEmpty() ? QString() : x.waitForWindow(row.window);
        ASSERT_TRUE(row.window.isEmpty() || !shown.isEmpty()) << "no window " << row.window.toStdString();
        // Where the keys go: the box at start-up, else what the window manager made active.
        const QString focused = row.startsWithBox ? shown : x.xdotool({"getactivewindow"}).out.trimmed();
        const QString main = row.startsWithBox ? shown : diary.window();

        switch (c) {
        case 0:
            x.type(QString::fromLatin1(column.text));
            break;
        case 1:
            x.key(QStringLiteral("ctrl+a"));
            x.key(QStringLiteral("Delete"));
            break;
        case 2: {
            Process clip(QStringLiteral("sh"), {"-c", "printf clip | xclip -selection clipboard"}, env);
            clip.waitFor(10s);
            x.key(QStringLiteral("ctrl+v"));
            break;
        }
        case 3:
            if (row.startsWithBox) {
                // No diary window yet: the close goes to the box, through the window manager.
                x.xdotool({"windowactivate", "--sync", shown});
                x.key(QStringLiteral("alt+F4"));
            } else {
                diary.askToClose();
            }
            break;
        case 4:
            x.xdotool({"windowminimize", "--sync", main});
            x.xdotool({"windowactivate", "--sync", main});
            x.type(QString::fromLatin1(column.text));
            break;
        case 5:
            ::kill(process.pid(), SIGTERM);
            break;
        case 6:
            ::kill(process.pid(), SIGHUP);
            break;
        case 7:
            x.killServer();
            break;
        }

        const bool ends = outcome == Outcome::Closed || outcome == Outcome::Ended;
        if (ends) {
            EXPECT_TRUE(process.waitFor(15s).has_value()) << "the diary did not end";
        } else {
            // Closed, the box at start-up is gone and the diary's window shows in its place.
            const QString settled =
                c == 3 && row.startsWithBox ? x.waitForWindow(QStringLiteral("Tellavo")) : focused;
            if (!settled.isEmpty())
                x.inputTaken(settled);
            EXPECT_TRUE(process.running()) << "the diary ended";
            // Answers whatever box is open, then closes the diary as a user would.
            for (const QString& box : {kBoxTitle, kAboutTitle}) {
                const QString w = x.windowsNamed(box, true).value(0);
                if (w.isEmpty())
                    continue;
                x.xdotool({"windowactivate", "--sync", w});
                x.key(QStringLiteral("Return"));
                waitUntil([&] { return x.windowsNamed(box, true).isEmpty(); });
            }
            if (diary.window().isEmpty())
                diary.attach();
            EXPECT_TRUE(diary.close(process)) << "the diary would not close afterwards";
        }

        std::string want = row.held;
        if (outcome == Outcome::Typed)
            want += column.text;
        if (outcome == Outcome::Emptied)
            want.clear();
        EXPECT_EQ(readFile(dir + "/diary.log"), want);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DiaryStateTable, ::testing::Range<std::size_t>(0, 9),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name;
                             for (const char c : std::string(rows().at(info.param).name))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

} // namespace
