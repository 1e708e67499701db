#pragma once
// The dialog driver of the GUI tests: a test queues the answers before the code under test
// asks, and reads afterwards what was asked. A request nobody expected fails the test at once
// and is answered as cancelled, so nothing ever waits for a person.

#include "platform/dialogs/Dialogs.h"

#include <QDialog>
#include <deque>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace testing_support {

struct Asked
{
    enum class Kind { Message, Input, File, Colour, Modal } kind;
    platform::MessageRequest message;
    platform::InputRequest input;
    platform::FileRequest file;
    platform::ColourRequest colour;
    QString formTitle; // the caption of a modal form
};

class ScriptedDialogs final : public platform::DialogDriver
{
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override; // fails the test when queued answers were left unused

    ScriptedDialogs& answerMessage(platform::Button button);
    ScriptedDialogs& answerInput(std::optional<QString> text);
    ScriptedDialogs& answerFile(std::optional<QString> fileName);
    ScriptedDialogs& answerColour(std::optional<QColor> colour);
    // `act` works the shown form (types, clicks its buttons) and gives back its result code.
    ScriptedDialogs& answerModal(std::function<int(QDialog&)> act);

    const std::vector<Asked>& asked() const { return asked_; }
    std::size_t pending() const { return answers_.size(); }
    void clear() { asked_.clear(); }
    // The texts of all message boxes asked, in order.
    std::vector<QString> messageTexts() const;

    platform::Button message(const platform::MessageRequest&) override;
    std::optional<QString> input(const platform::InputRequest&) override;
    std::optional<QString> file(const platform::FileRequest&) override;
    std::optional<QColor> colour(const platform::ColourRequest&) override;
    int showModal(QDialog& form) override;

private:
    using Answer = std::variant<platform::Button, std::optional<QString> /*input*/, QStringList /*file*/,
                                std::optional<QColor>, std::function<int(QDialog&)>>;
    struct Queued
    {
        Asked::Kind kind;
        Answer answer;
    };
    std::optional<Queued> next(Asked::Kind kind, const QString& what);

    std::deque<Queued> answers_;
    std::vector<Asked> asked_;
};

} // namespace testing_support
