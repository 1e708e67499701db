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
    // The warning waits until the key or paste has been handled, and one at a time: a
    // modal box inside the edit's own key handling would re-enter it.
    auto pending = std::make_shared<bool>(false);
    QObject::connect(validator, &CodePageValidator::refused, &edit,
                     [&edit, pending](const QString& character) {
                         QApplication::beep();
                         if (*pending)
                             return;
                         *pending = true;
                         // What is typed into a line that hides it is not shown in the warning either.
                         const QString shown = edit.echoMode() == QLineEdit::Normal ? character : QString();
                         QTimer::singleShot(0, &edit, [pending, shown, target = QPointer<QLineEdit>(&edit)] {
                             messageDlg(unrepresentableMessage(shown), DialogType::Warning, {Button::Ok});
                             *pending = false;
                             if (target)
                                 target->setFocus();
                         });
                     });
}

} // namespace platform
