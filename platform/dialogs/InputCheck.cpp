#include "platform/dialogs/InputCheck.h"

#include "platform/core/AnsiText.h"
#include "platform/dialogs/Dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace platform {
namespace {

constexpr const char* kUnrepresentable = "Das Zeichen \"%1\" ist im Zeichensatz nicht enthalten.";
constexpr const char* kUnrepresentableHidden = "Das Zeichen ist im Zeichensatz nicht enthalten.";
constexpr const char* kNotAllowed = "Das Zeichen \"%1\" ist hier nicht erlaubt.";

// The first character of `text` without a byte in the code page or among `notAllowed`, or an
// empty text.
QString firstRefused(const QString& text, const QString& notAllowed)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        if (!isRepresentable(character) || notAllowed.contains(character))
            return character;
        i += length - 1;
    }
    return {};
}

// Shows the warning; typing then goes on in the line, also where the window system gave the
// keyboard to another window as the box closed.
void warn(const QPointer<QLineEdit>& line, const QString& message)
{
    messageDlg(message, DialogType::Warning, {Button::Ok});
    if (line) {
        line->activateWindow();
        line->setFocus();
    }
}

// Rings the bell and has the warning shown, once the key or paste has been handled (a modal
// box inside the line's own key handling would re-enter it) and one at a time.
void refuse(QLineEdit& edit, const std::shared_ptr<bool>& warning, const QString& character, bool allowed)
{
    QApplication::beep();
    if (*warning)
        return;
    *warning = true;
    // What is typed into a line that hides it is not shown in the warning either.
    const QString shown = edit.echoMode() == QLineEdit::Normal ? character : QString();
    const QString message = allowed ? unrepresentableMessage(shown) : notAllowedMessage(shown);
    QTimer::singleShot(0, &edit, [warning, message, line = QPointer<QLineEdit>(&edit)] {
        warn(line, message);
        *warning = false;
    });
}

} // namespace

QString unrepresentableMessage(const QString& character)
{
    return character.isEmpty() ? QString::fromUtf8(kUnrepresentableHidden)
                               : QString::fromUtf8(kUnrepresentable).arg(character);
}

QString notAllowedMessage(const QString& character)
{
    return QString::fromUtf8(kNotAllowed).arg(character);
}

QValidator::State CodePageValidator::validate(QString& input, int&) const
{
    const QString bad = firstRefused(input, notAllowed_);
    if (bad.isEmpty())
        return Acceptable;
    emit refused(bad);
    return Invalid;
}

void acceptCodePageOnly(QLineEdit& edit, const QString& notAllowed)
{
    auto* validator = new CodePageValidator(&edit, notAllowed);
    edit.setValidator(validator);
    auto warning = std::make_shared<bool>(false); // a warning is waiting or shown
    QObject::connect(validator, &CodePageValidator::refused, &edit,
                     [&edit, validator, warning](const QString& character) {
                         refuse(edit, warning, character, validator->allows(character));
                     });
}

} // namespace platform
