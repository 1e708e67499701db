#pragma once
// The viewer's window: one help file's topics, the buttons "Inhalt", "Suchen", "Zurück" and
// "Schließen", links between topics and a history of the topics shown before. It closes by its
// own button and keys too, so that it can be closed where no window manager gives it a frame.

#include "helpviewer/HelpFile.h"
#include "platform/help/HelpEngine.h"

#include <QWidget>
#include <optional>

class QPushButton;
class QTextBrowser;
class QUrl;

namespace help {

class SearchDialog;

class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(const QString& helpFilePath, QWidget* parent = nullptr);
    ~HelpWindow() override;

    QPushButton* contentsButton;
    QPushButton* searchButton;
    QPushButton* backButton;
    QPushButton* closeButton;
    QTextBrowser* browser;

    // Carries out a command of the help engine. The file is read when a command first needs
    // it; a file that cannot be read is reported in an error box. False when the window then
    // has nothing to show.
    bool execute(platform::HelpCommand command, const QString& data = {});

    // Opens within `area` (screen coordinates): at its top right, as large as fits up to the
    // usual size. Called before the window first shows.
    void placeWithin(const QRect& area);

    // The context string of the topic shown, empty while a notice is shown instead.
    QString currentContext() const;
    // Whether the topic shown is the viewer's own one on using the viewer.
    bool showsOwnHelp() const;
    // The context strings of the topics "Zurück" leads to, the most recent last.
    QStringList history() const;

    // The viewer's own topics, in the help file format.
    static const char* const kOwnHelpText;

private:
    struct Page
    {
        bool own = false; // from the viewer's own topics, not from the help file
        int topic = 0;
        bool operator==(const Page&) const = default;
    };

    bool ensureLoaded();
    void showContents();
    void openSearch(const QString& key);
    void runMacro(const QString& text);
    void followLink(const QUrl& url);
    void goBack();
    void showPage(Page page);
    void display(Page page);
    void showNotice(const QString& title, const QString& text);
    void bringToFront();
    const HelpFile& source(Page page) const;

    QString path_;
    QString fileName_;
    std::optional<HelpFile> file_;
    HelpFile ownHelp_;
    std::optional<Page> current_;
    std::vector<Page> history_;
    bool reporting_ = false;
    SearchDialog* search_ = nullptr;
    std::optional<std::pair<platform::HelpCommand, QString>> afterSearch_;
};

} // namespace help
