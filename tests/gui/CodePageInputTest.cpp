// Texts typed for the theme file (password, theme name) with characters inside and outside
// the code page: what the fields take, what a save stores, what the gate then accepts.

#include "desktop/Forms.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

using namespace desktop;
using namespace testing_support;
using platform::Button;

namespace {

// Types `text` into `edit` one character at a time, as a keyboard of any layout sends it.
void type(QLineEdit& edit, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
        i += length - 1;
    }
}

// The lines of the theme file a save writes now.
QStringList savedLines(ScriptedDialogs& dialogs, TForm1& form)
{
    const QString path = makeTempDir() + "/T.DSK";
    dialogs.answerFile(path);
    platform::Application::handle([&] { form.Speichern1Click(); });
    const std::string bytes = readFile(path);
    QStringList lines;
    for (const QString& line : QString::fromLatin1(bytes.data(), qsizetype(bytes.size())).split("\r\n"))
        lines << line;
    return lines;
}

QString refusal(const char* character)
{
    return QStringLiteral("Das Zeichen \"") + QString::fromUtf8(character) +
           QStringLiteral("\" ist im Zeichensatz nicht enthalten.");
}

// The warning of a line that hides what is typed: it does not show the character either.
const QString kHiddenRefusal = QStringLiteral("Das Zeichen ist im Zeichensatz nicht enthalten.");

class CodePageInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testApp().title = QStringLiteral("Zentaro");
        forms = std::make_unique<DesktopForms>();
    }

    // Types into the field and lets the warning (if any) come; gives back the warnings.
    std::vector<QString> typeInto(QLineEdit& edit, const QString& text, bool refused)
    {
        dialogs.clear();
        if (refused)
            dialogs.answerMessage(Button::Ok);
        edit.clear();
        type(edit, text);
        QCoreApplication::processEvents();
        return dialogs.messageTexts();
    }

    ScriptedDialogs dialogs;
    // The director dialog's theme-name field.
    QLineEdit& nameField() { return controlOf<QLineEdit>(forms->form1->directorDialog(), "Edit1"); }

    std::unique_ptr<DesktopForms> forms;
};

TEST_F(CodePageInput, PasswordsOutsideTheCodePageAreRefusedAsTypedAndNeverMatch)
{
    const struct
    {
        QString typed;
        QByteArray stored; // line 4 of the saved theme, in Windows-1252
        std::vector<QString> warnings;
        std::vector<std::pair<QString, bool>> gate; // answer, accepted
    } cases[] = {
        {"Geheim", "Geheim", {}, {{"Geheim", true}, {"geheim", false}, {"Geheim ", false}}},
        {"Grüße€",
         "Gr\xFC\xDF"
         "e\x80",
         {},
         {{"Grüße€", true}, {"Grüsse€", false}, {"Gr??e?", false}}},
        // Typed literally, question marks are a password like any other...
        {"??????", "??????", {}, {{"??????", true}, {"ЖЖЖЖЖЖ", false}, {"пароль", false}}},
        // ...but a word the code page cannot hold never becomes one: the field takes nothing of
        // it, says so once, and the theme stays without a password.
        {"пароль", "", {kHiddenRefusal}, {}},
        {"ab😀c", "abc", {kHiddenRefusal}, {{"abc", true}, {"ab😀c", false}, {"ab?c", false}}},
        {"€uro中", "\x80uro", {kHiddenRefusal}, {{"€uro", true}, {"€uro中", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const bool refused = !c.warnings.empty();
        TForm3& passwordDialog = forms->form1->passwordDialog();
        EXPECT_EQ(typeInto(controlOf<QLineEdit>(passwordDialog, "Edit1"), c.typed, refused), c.warnings);
        EXPECT_EQ(typeInto(controlOf<QLineEdit>(passwordDialog, "Edit2"), c.typed, refused), c.warnings);
        dialogs.clear();
        passwordDialog.BitBtn1Click(); // OK: the two fields agree
        EXPECT_TRUE(dialogs.asked().empty());
        EXPECT_EQ(savedLines(dialogs, *forms->form1).value(3).toLatin1(), c.stored);
        EXPECT_EQ(forms->form1->settings.Password, c.stored.toStdString());
        for (const auto& [answer, accepted] : c.gate) {
            dialogs.answerInput(answer);
            EXPECT_EQ(forms->form1->PasswordGate(), accepted) << answer.toStdString();
        }
        if (c.stored.isEmpty()) { // no password: the gate asks nothing
            dialogs.clear();
            EXPECT_TRUE(forms->form1->PasswordGate());
            EXPECT_TRUE(dialogs.asked().empty());
        }
    }
}

TEST_F(CodePageInput, TheThemeNameTakesOnlyWhatTheThemeFileCanHold)
{
    const struct
    {
        QString typed;
        QByteArray stored; // line 1 of the saved theme
        std::vector<QString> warnings;
    } cases[] = {
        {"Sommer à Paris", "Sommer \xE0 Paris", {}},
        {"Œuvre – “Zitat”",
         "\x8C"
         "uvre \x96 \x93Zitat\x94",
         {}},
        {"Лето", "", {refusal("Л")}},
        {"Ferien ☀", "Ferien ", {refusal("☀")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(typeInto(nameField(), c.typed, !c.warnings.empty()), c.warnings);
        EXPECT_EQ(savedLines(dialogs, *forms->form1).value(0).toLatin1(), c.stored);
    }
}

TEST_F(CodePageInput, APasteWithOneCharacterOutsideTheCodePageIsRefusedWhole)
{
    nameField().setText("Alt");
    nameField().selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("Neu ж"));
    dialogs.answerMessage(Button::Ok);
    nameField().paste();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.messageTexts(), std::vector<QString>{refusal("ж")});
    EXPECT_EQ(nameField().text(), "Alt");
    EXPECT_EQ(forms->form1->settings.ThemeName, "Alt");
}

} // namespace
