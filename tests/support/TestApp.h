#pragma once
// The application object the widget tests run in (offscreen platform), made once per test
// program.

#include "platform/app/Application.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <stdexcept>
#include <string>

namespace testing_support {

platform::Application& testApp();

// The size of the screen the desktop window covers: the primary one.
QSize screenSize();

// A fresh temporary folder, removed at the end of the test program.
QString makeTempDir();
// Writes `bytes` to `path` (creating folders), for fixtures.
void writeFile(const QString& path, const std::string& bytes);
std::string readFile(const QString& path);
// The lines of a text file ended by CR LF, as Latin-1; none for a file that cannot be read.
QStringList crlfLines(const QString& path);
// A file inside the source tree or among the real test files of tests/data.
QString sourcePath(const QString& relative);
QString corpusPath(const QString& relative);

// Makes `dir` the current folder for as long as it lives.
class CurrentDir
{
public:
    explicit CurrentDir(const QString& dir);
    ~CurrentDir();
    CurrentDir(const CurrentDir&) = delete;
    CurrentDir& operator=(const CurrentDir&) = delete;

private:
    QString old_;
};

// The control of `form` whose object name is `name`: forms keep their controls to themselves and
// name them, so tests reach them as a user does, by what they are. Raises when there is none.
template <class Control = QWidget> Control& controlOf(const QWidget& form, const char* name)
{
    auto* control = form.findChild<Control*>(QString::fromLatin1(name));
    if (!control)
        throw std::logic_error(std::string("no control ") + name);
    return *control;
}

// The message of the failure `operation` raises, or "no failure".
std::string failureOf(const std::function<void()>& operation);

} // namespace testing_support
