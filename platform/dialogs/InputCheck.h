#pragma once
// Entry lines whose text ends up in files held in the code page (Windows-1252). A character the
// code page has no byte for is refused as it is typed or pasted, with a beep and a message,
// instead of becoming '?' on its way into the file: a password of such characters would be
// stored as its length in '?'.

#include <QString>
#include <QValidator>

class QLineEdit;

namespace platform {

// The message shown for a refused character; it names the character unless that is empty.
QString unrepresentableMessage(const QString& character);
// The message shown for a character the line's file field cannot hold (a separator).
QString notAllowedMessage(const QString& character);

// Accepts only texts that survive the code page and hold none of `notAllowed`; for a refused
// text calls `refused` with the first character that does not (a surrogate pair counts as one
// character).
class CodePageValidator final : public QValidator
{
    Q_OBJECT
public:
    explicit CodePageValidator(QObject* parent = nullptr, QString notAllowed = {})
        : QValidator(parent), notAllowed_(std::move(notAllowed))
    {
    }
    State validate(QString& input, int& position) const override;
    bool allows(const QString& character) const { return !notAllowed_.contains(character); }

signals:
    void refused(const QString& character) const;

private:
    QString notAllowed_;
};

// Makes `edit` refuse what the code page cannot hold, and the characters of `notAllowed`: the
// keystroke or paste is dropped, the bell rings and a warning (shown once the key has been
// handled) names the character, unless the line hides what is typed.
void acceptCodePageOnly(QLineEdit& edit, const QString& notAllowed = {});

} // namespace platform
