/*
 * Stands in for the platform's dialogs by installing itself as their driver for as long as it
 * lives. Every request is first recorded in asked_ and then takes the front of the answers_ queue
 * through next, so answers must be queued in the order the code asks for them. When the front
 * answer is of another kind, it stays queued, the test fails and the request gets the cancelled
 * answer. The destructor uninstalls the driver and fails the test for any answers never used.
 */
#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace testing_support {
namespace {
const char* kindName(Asked::Kind kind)
{
    switch (kind) {
    case Asked::Kind::Message:
        return "message box";
    case Asked::Kind::Input:
        return "input box";
    case Asked::Kind::File:
        return "file dialog";
    case Asked::Kind::Colour:
        return "colour dialog";
    case Asked::Kind::Modal:
        return "modal form";
    }
    // Reached only by a value outside the five kinds.
    return "?";
}
} // namespace

ScriptedDialogs::ScriptedDialogs()
{
    platform::setDialogDriver(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    platform::setDialogDriver(nullptr);
    // googletest streams the message only when the check fails, so front() is reached only while
    // answers are left.
    EXPECT_TRUE(answers_.empty()) << answers_.size()
                                  << " queued dialog answer(s) were never asked for, the first a "
                                  << kindName(answers_.front().kind);
}

ScriptedDialogs& ScriptedDialogs::answerMessage(platform::Button button)
{
    answers_.push_back({Asked::Kind::Message, button});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerInput(std::optional<QString> text)
{
    answers_.push_back({Asked::Kind::Input, std::move(text)});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerFile(std::optional<QString> fileName)
{
    // No file is kept as an empty list, which file() turns back into nullopt.
    answers_.push_back({Asked::Kind::File, fileName ? QStringList{*fileName} : QStringList{}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerColour(std::optional<QColor> colour)
{
    answers_.push_back({Asked::Kind::Colour, colour});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerModal(std::function<int(QDialog&)> act)
{
    answers_.push_back({Asked::Kind::Modal, std::move(act)});
    return *this;
}

std::vector<QString> ScriptedDialogs::messageTexts() const
{
    std::vector<QString> texts;
    for (const Asked& a : asked_)
        if (a.kind == Asked::Kind::Message)
            texts.push_back(a.message.text);
    return texts;
}

std::optional<ScriptedDialogs::Queued> ScriptedDialogs::next(Asked::Kind kind, const QString& what)
{
    // A mismatch consumes nothing, so the queued answer waits for the next request of its own
    // kind.
    if (answers_.empty() || answers_.front().kind != kind) {
        ADD_FAILURE() << "unexpected " << kindName(kind) << ": " << what.toStdString()
                      << (answers_.empty() ? std::string(" (no answer queued)")
                                           : std::string(" (next queued answer is for a ") +
                                                 kindName(answers_.front().kind) + ")");
        return std::nullopt;
    }
    Queued q = std::move(answers_.front());
    answers_.pop_front();
    return q;
}

platform::Button ScriptedDialogs::message(const platform::MessageRequest& request)
{
    Asked a{Asked::Kind::Message, request, {}, {}, {}, {}};
    // Recorded before next, so an unexpected box still shows up in asked_ and in messageTexts.
    asked_.push_back(a);
    const auto q = next(Asked::Kind::Message, request.title + QStringLiteral(": ") + request.text);
    // next gives back only an answer whose kind matches, and each answer method pairs that kind
    // with one alternative of the variant, so std::get here and below finds it.
    return q ? std::get<platform::Button>(q->answer) : platform::Button::Cancel;
}

std::optional<QString> ScriptedDialogs::input(const platform::InputRequest& request)
{
    asked_.push_back({Asked::Kind::Input, {}, request, {}, {}, {}});
    const auto q = next(Asked::Kind::Input, request.caption + QStringLiteral(": ") + request.prompt);
    return q ? std::get<std::optional<QString>>(q->answer) : std::nullopt;
}

std::optional<QString> ScriptedDialogs::file(const platform::FileRequest& request)
{
    asked_.push_back({Asked::Kind::File, {}, {}, request, {}, {}});
    const auto q = next(Asked::Kind::File, request.title);
    if (!q)
        return std::nullopt;
    const auto& files = std::get<QStringList>(q->answer);
    return files.isEmpty() ? std::nullopt : std::optional<QString>(files.front());
}

std::optional<QColor> ScriptedDialogs::colour(const platform::ColourRequest& request)
{
    asked_.push_back({Asked::Kind::Colour, {}, {}, {}, request, {}});
    const auto q = next(Asked::Kind::Colour, QStringLiteral("colour"));
    return q ? std::get<std::optional<QColor>>(q->answer) : std::nullopt;
}

int ScriptedDialogs::showModal(QDialog& form)
{
    asked_.push_back({Asked::Kind::Modal, {}, {}, {}, {}, form.windowTitle()});
    const auto q = next(Asked::Kind::Modal, form.windowTitle());
    if (!q)
        return QDialog::Rejected;
    // Shown before act runs so that act can work the form's controls, and hidden again whatever
    // act returns; an unexpected form is rejected without being shown.
    form.show();
    const int result = std::get<std::function<int(QDialog&)>>(q->answer)(form);
    form.hide();
    return result;
}

} // namespace testing_support
