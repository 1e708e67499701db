/*
 * Helpers for the widget tests: one application made on first use, on the offscreen platform
 * unless QT_QPA_PLATFORM is already set, temporary folders kept until the program ends, and
 * fixture reads and writes that throw std::runtime_error. They also build paths from build-time
 * folders and change the current folder for a scope.
 */
#include "tests/support/TestApp.h"

#include "platform/core/Failure.h"
#include "platform/help/HelpEngine.h"
#include "resources/SharedNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace testing_support {

platform::Application& testApp()
{
    // Static because the application keeps argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    // Set before the application is made, since Qt picks its platform at that point.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* app = [] {
        auto* made = new platform::Application(argc, argv);
        // As zt names its help viewer.
        platform::setHelpNames(programs::helpNames());
        return made;
    }();
    return *app;
}

QString makeTempDir()
{
    // Kept in a static vector so each QTemporaryDir, and with it its folder, lives until the
    // program exits.
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>());
    if (!dirs.back()->isValid())
        throw std::runtime_error("no temporary folder");
    return dirs.back()->path();
}

void writeFile(const QString& path, const std::string& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write fixture " + path.toStdString());
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::string readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll().toStdString();
}

QSize screenSize()
{
    return QGuiApplication::primaryScreen()->geometry().size();
}

QString sourcePath(const QString& relative)
{
    return QStringLiteral(ZT_SOURCE_DIR "/") + relative;
}

QString corpusPath(const QString& relative)
{
    return QStringLiteral(ZT_CORPUS_DIR "/") + relative;
}

CurrentDir::CurrentDir(const QString& dir) : old_(QDir::currentPath())
{
    QDir::setCurrent(dir);
}

CurrentDir::~CurrentDir()
{
    QDir::setCurrent(old_);
}

std::string failureOf(const std::function<void()>& operation)
{
    try {
        // Only platform::Failure is caught; any other exception goes on to the test.
        operation();
    } catch (const platform::Failure& failure) {
        return failure.message();
    }
    return "no failure";
}

QStringList crlfLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList result = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    // Text ending in CR LF splits with one empty piece after it, which is dropped here:
    // "a\r\nb\r\n" gives a and b. An empty file also gives no lines.
    if (!result.isEmpty() && result.back().isEmpty())
        result.removeLast();
    return result;
}

} // namespace testing_support
