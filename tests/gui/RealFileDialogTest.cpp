// The real file dialog, looked at while it is open: the filter entries as the user reads them
// and the files each entry lists.

#include "desktop/Forms.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace desktop;
using namespace testing_support;

namespace {

// Filled by the callback that runs while the dialog is open, and read after it has closed.
struct Seen
{
    QStringList entries;                  // the filter list, top to bottom
    // One list for each pair in `wanted`, in the same order, so an entry looked at twice appears
    // twice.
    std::vector<QStringList> listedUnder; // the names listed under each entry looked at
};

// Reads the rows of the widget dialog's list view for the folder it shows, marking rows the dialog
// greys out. The sort ignores case, so the result does not depend on how the dialog orders its
// rows.
QStringList listed(QFileDialog& dialog)
{
    const auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    const QAbstractItemModel* model = list->model();
    QStringList names;
    for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, list->rootIndex());
        names << index.data().toString() + (model->flags(index) & Qt::ItemIsEnabled ? "" : " (disabled)");
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

class RealFileDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testApp().title = QStringLiteral("Zentaro");
        // With no dialog driver set, the tests expect execute() to open a real QFileDialog, which
        // look() finds as the active modal widget.
        platform::setDialogDriver(nullptr);
        forms = std::make_unique<DesktopForms>();
        // Names of mixed letter case, a file without extension that is not executable, and a
        // folder sub made by writing sub/x.
        for (const char* name : {"Prog.exe", "notes.txt", "plain", "thema.dsk", "ALT.DSK", "sub/x"})
            writeFile(dir + "/" + name, "x");
        // Two executable scripts, one without an extension; only the program entries should list
        // them.
        for (const char* name : {"starter", "tool.sh"}) {
            writeFile(dir + "/" + name, "#!/bin/sh\n");
            QFile::setPermissions(dir + "/" + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }

    // Opens `chooser` in the folder, waits under each entry named in `wanted` (its index and
    // the names it should list, so that the wait ends as soon as the folder has been read),
    // and then chooses `choose` or cancels.
    Seen look(platform::FileDialog& chooser, const std::vector<std::pair<int, QStringList>>& wanted,
              const QString& choose = {})
    {
        // A name that ends in a slash opens the chooser in the folder itself.
        chooser.setFileName(platform::fromUnicode(dir + "/"));
        return look([&] { return chooser.execute(); }, wanted, choose);
    }
    // The same with the chooser that `open` shows.
    Seen look(const std::function<bool()>& open, const std::vector<std::pair<int, QStringList>>& wanted,
              const QString& choose = {})
    {
        Seen seen;
        // execute() blocks in the dialog's own event loop, so the checks run from a timer that
        // fires once that loop is running.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Whatever modal window did open is closed so that open() returns and the test cannot
            // hang.
            if (!dialog) {
                ADD_FAILURE() << "no file dialog";
                if (QWidget* other = QApplication::activeModalWidget())
                    other->close();
                return;
            }
            seen.entries = dialog->nameFilters();
            for (const auto& [entry, names] : wanted) {
                // Chosen with the keyboard, as a user does.
                auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                // Home then Down `entry` times selects the entry by its place in the list,
                // counting from the top.
                QTest::keyClick(types, Qt::Key_Home);
                for (int i = 0; i < entry; ++i)
                    QTest::keyClick(types, Qt::Key_Down);
                QElapsedTimer waited;
                waited.start();
                QStringList now = listed(*dialog);
                // The folder is read in the background, so the list is polled for up to five
                // seconds. On a timeout the last listing is kept, and the comparison in the test
                // shows the difference.
                while (now != names && waited.elapsed() < 5000) {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                    now = listed(*dialog);
                }
                seen.listedUnder.push_back(now);
            }
            if (choose.isEmpty()) {
                dialog->reject();
            } else {
                // Typed into the name field and accepted as if by the user. A dialog still open
                // afterwards did not take the name and is closed so that open() returns.
                QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), choose);
                QMetaObject::invokeMethod(dialog, "accept");
                if (dialog->isVisible()) // not taken: fail, but do not wait for ever
                    dialog->reject();
            }
        });
        // Blocks until the timer callback has closed the dialog; `seen` is complete only after
        // this returns.
        chosen = open();
        return seen;
    }

    QString dir = makeTempDir();
    std::unique_ptr<DesktopForms> forms;
    bool chosen = false;
};

TEST_F(RealFileDialog, TheTargetChooserListsProgramsWithoutExtensionUnderItsFirstEntry)
{
    // Prog.exe is listed under *.EXE although its extension is lower case; the executable starter
    // and tool.sh are listed too, plain and notes.txt are not, and sub is listed under every
    // entry.
    const QStringList programs{"Prog.exe", "starter", "sub", "tool.sh"};
    const QStringList themes{"ALT.DSK", "sub", "thema.dsk"};
    platform::FileDialog& chooser = forms->form1->directorDialog().hotfieldTargetChooser();
    const Seen seen = look(chooser, {{0, programs}, {4, themes}, {0, programs}}, "starter");
    EXPECT_EQ(seen.entries,
              (QStringList{"Windows Executables (*.EXE)", "DOS 64K Executables (*.COM)",
                           "DOS Batchdateien (*.BAT)", "WinDOS Files (*.PIF)", "Anderes Thema (*.DSK)"}));
    EXPECT_EQ(seen.listedUnder, (std::vector<QStringList>{programs, themes, programs}));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chooser.fileName(), platform::fromUnicode(dir + "/starter"));
}

TEST_F(RealFileDialog, TheRunDialogListsProgramsAndKeepsTheirNames)
{
    const QStringList programs{"Prog.exe", "starter", "sub", "tool.sh"};
    // Under *.COM only the folder is listed, since no file here has that extension.
    const Seen seen = look(forms->form1->OpenDialog2, {{0, programs}, {1, {"sub"}}}, "tool.sh");
    EXPECT_EQ(seen.entries, (QStringList{"Windows Executables (*.EXE)", "DOS 64K Files (*.COM)",
                                         "DOS Batchfiles (*.BAT)", "WinDOS Files (*.PIF)"}));
    EXPECT_EQ(seen.listedUnder, (std::vector<QStringList>{programs, {"sub"}}));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(forms->form1->OpenDialog2.fileName(), platform::fromUnicode(dir + "/tool.sh"));
}

TEST_F(RealFileDialog, OtherChoosersShowTheirPatternAsWrittenAndMatchItInAnyCase)
{
    // No name to choose, so the dialog is cancelled and `chosen` stays false.
    const Seen theme = look(forms->form1->OpenDialog1, {{0, {"ALT.DSK", "sub", "thema.dsk"}}});
    EXPECT_EQ(theme.entries, QStringList{"Zentaro Thema (*.DSK)"});
    EXPECT_EQ(theme.listedUnder.front(), (QStringList{"ALT.DSK", "sub", "thema.dsk"}));
    EXPECT_FALSE(chosen);

    writeFile(dir + "/Lied.mid", "x");
    writeFile(dir + "/TON.WAV", "x");
    // The music chooser opens on the theme's music.
    forms->form1->settings.MusicFile = platform::fromUnicode(dir + "/");
    const Seen music = look(
        [this] {
            forms->form1->directorDialog().SpeedButton5Click();
            return false;
        },
        {{0, {"Lied.mid", "sub"}}, {1, {"sub", "TON.WAV"}}});
    EXPECT_EQ(music.entries, (QStringList{"MIDI Mapper (*.MID)", "Digital Audio (*.WAV)"}));
    EXPECT_EQ(music.listedUnder, (std::vector<QStringList>{{"Lied.mid", "sub"}, {"sub", "TON.WAV"}}));
}

} // namespace
