// The hotfield keys in the desktop's states: with the menu bar shown, in director mode, after
// a new theme, without hotfields; and the hotfield buttons a screen reader sees following the
// theme and director mode.

#include "tests/gui/DirectorFixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QRegularExpression>
#include <QScrollArea>

namespace director_test {
namespace {

class HotfieldKeys : public Director
{
protected:
    // The key as the keyboard delivers it: to the widget that holds the keyboard.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* holder = QApplication::focusWidget();
        QTest::keyClick(holder && form.isAncestorOf(holder) ? holder : form.ScrollBox1, k, modifiers);
    }

    // The names of the push buttons a screen reader finds on the desktop, shown ones only.
    QStringList buttonNames()
    {
        QStringList names;
        for (QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
            if (button->isVisible() && a && a->role() == QAccessible::Button)
                names << a->text(QAccessible::Name) + "=" + a->text(QAccessible::Description);
        }
        names.sort();
        return names;
    }

    void twoHotfields()
    {
        showPatternedWallpaper();
        setHotfield(1, 10, 10, 60, 60, "Eins", "A.EXE");
        setHotfield(3, 100, 10, 150, 60, "Drei", "B.EXE");
        form.theme.HotfieldCount = 3;
        form.focusHotfield(0); // as a load leaves it
    }
};

TEST_F(HotfieldKeys, TheKeysWorkWithTheMenuBarShownAndHiddenAndNotInDirectorMode)
{
    twoHotfields();
    for (bool menuBar : {true, false}) {
        form.setMenuBarShown(menuBar);
        key(Qt::Key_Tab);
        EXPECT_EQ(form.focusedHotfield(), 1) << menuBar;
        key(Qt::Key_Tab);
        EXPECT_EQ(form.focusedHotfield(), 3) << menuBar;
        key(Qt::Key_Left);
        EXPECT_EQ(form.focusedHotfield(), 1) << menuBar;
        key(Qt::Key_Escape);
        EXPECT_EQ(form.focusedHotfield(), 0) << menuBar;
        EXPECT_EQ(QApplication::focusWidget(), form.ScrollBox1) << "the keyboard goes back to the desktop";
    }

    // Entering director mode takes the frame away; there the keys do nothing of this.
    key(Qt::Key_Tab);
    ASSERT_EQ(form.focusedHotfield(), 1);
    const QImage before = picture();
    form.RegieDialog1Click();
    EXPECT_EQ(form.focusedHotfield(), 0);
    EXPECT_TRUE(buttonNames().filter("=").filter(QRegularExpression("EXE$")).isEmpty())
        << "no hotfield button while hotfields are edited";
    QTest::keyClick(form.ScrollBox1, Qt::Key_Tab);
    EXPECT_EQ(form.focusedHotfield(), 0);
    form.leaveDirectorMode();
    EXPECT_EQ(picture(), before) << "the picture carries no frame in or out of director mode";
    EXPECT_EQ(buttonNames().filter(QRegularExpression("EXE$")), (QStringList{"Drei=B.EXE", "Eins=A.EXE"}));
}

TEST_F(HotfieldKeys, ANewThemeStartsAgainAndAThemeWithoutHotfieldsLeavesTheKeysAlone)
{
    twoHotfields();
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    ASSERT_EQ(form.focusedHotfield(), 3);
    form.Neu1Click();
    EXPECT_EQ(form.focusedHotfield(), 0);
    EXPECT_TRUE(buttonNames().filter(QRegularExpression("EXE$")).isEmpty());
    key(Qt::Key_Tab);
    EXPECT_EQ(form.focusedHotfield(), 0);

    // Only a hotfield with a rectangle takes the focus.
    setHotfield(2, 0, 0, 0, 0, "Ohne", "C.EXE");
    setHotfield(4, 5, 5, 40, 40, "Vier", "D.EXE");
    key(Qt::Key_Tab);
    EXPECT_EQ(form.focusedHotfield(), 4);
}

} // namespace
} // namespace director_test
