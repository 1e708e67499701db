#include "InputCheck.h"

#include "AnsiText.h"
#include "Dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace platform {
namespace {

constexpr const char* kUnrepresentable = "Das Zeichen \"%1\" ist im Zeichensatz nicht enthalten.";
constexpr const char* kUnrepresentableHidden = "Das Zeichen ist im Zeichensatz nicht enthalten.";

// The first character of `text` without a byte in the code page, or an empty text.
QString firstUnrepresentable(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        if (!isRepresentable(character))
            return character;
        i += length - 1;
    }
    return {};
}

// Shows the warning; typing then goes on in the line, also where the window system gave the
// keyboard to another window as the box closed.
void warn(const QPointer<QLineEdit>& line, const QString& character)
{
    messageDlg(unrepresentableMessage(character), DialogType::Warning, {Button::Ok});
    if (line) {
        line->activateWindow();
        line->setFocus();
    }
}

// Rings the bell and has the warning shown, once the key or paste has been handled (a modal
// box inside the line's own key handling would re-enter it) and one at a time.
void refuse(QLineEdit& edit, const std::shared_ptr<bool>& warning, const QString& character)
{
    QApplication::beep();
    if (*warning)
        return;
    *warning = true;
    // What is typed into a line that hides it is not shown in the warning either.
    const QString shown = edit.echoMode() == QLineEdit::Normal ? character : QString();
    QTimer::singleShot(0, &edit, [warning, shown, line = QPointer<QLineEdit>(&edit)] {
        warn(line, shown);
        *warning = false;
    });
}

} // namespace

QString unrepresentableMessage(const QString& character)
{
    return character.isEmpty() ? QString::fromUtf8(kUnrepresentableHidden)
                               : QString::fromUtf8(kUnrepresentable).arg(character);
}

QValidator::State CodePageValidator::validate(QString& input, int&) const
{
    const QString bad = firstUnrepresentable(input);
    if (bad.isEmpty())
        return Acceptable;
    emit refused(bad);
    return Invalid;
}

void acceptCodePageOnly(QLineEdit& edit)
{
    auto* validator = new CodePageValidator(&edit);
    edit.setValidator(validator);
    auto warning = std::make_shared<bool>(false); // a warning is waiting or shown
    QObject::connect(validator, &CodePageValidator::refused, &edit,
                     [&edit, warning](const QString& character) { refuse(edit, warning, character); });
}

} // namespace platform
