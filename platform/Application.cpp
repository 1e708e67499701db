/*
 * Runs the Qt application with password fields masked by '*'. Every event delivery passes through
 * handle, so a Failure or std::exception thrown in any handler shows a stop box with the
 * application's title instead of ending the program. On request it also installs Qt's own German
 * texts.
 */
#include "Application.h"

#include "Dialogs.h"
#include "Failure.h"
#include "MaskStyle.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {
Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // Entry lines that hide what is typed show '*' for each character.
    setStyle(new MaskStyle('*'));
}

Application* Application::instance()
{
    // Null when no application exists or when it is not of this class.
    return qobject_cast<Application*>(QCoreApplication::instance());
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    bool result = false;
    // When the handler throws, result stays false and the event counts as unhandled.
    handle([&] { result = QApplication::notify(receiver, event); });
    return result;
}

void Application::handle(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const Failure& failure) {
        showFailure(QString::fromStdString(failure.message()));
    } catch (const std::exception& error) {
        showFailure(QString::fromLocal8Bit(error.what()));
    }
}

void Application::showFailure(const QString& message)
{
    MessageRequest request;
    request.type = DialogType::Custom;
    request.icon = MessageIcon::Stop;
    const Application* app = instance();
    request.title = app ? app->Title : QString();
    request.text = message + QLatin1Char('.');
    request.buttons = {Button::Ok};
    dialogs().message(request);
}

void Application::loadGermanTranslations()
{
    auto* translator = new QTranslator(this);
    // A translation that cannot be loaded is discarded, and Qt keeps its built-in texts.
    if (translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
    else
        delete translator;
}

} // namespace platform
