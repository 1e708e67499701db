/*
 * Shows one help file's topics, or the viewer's own built-in ones, and keeps the page on screen as
 * a Page (which source, which topic index) plus a back history of earlier pages. execute turns
 * engine commands into the private actions; each action that needs the file first calls
 * ensureLoaded, which reads the file on first need and reports a failure in a modal error box.
 * showPage pushes the current page onto the history and then calls display, while showNotice puts
 * a message in the topic's place and clears current_. While the search dialog runs, an incoming
 * command is parked in afterSearch_, the dialog is rejected, and openSearch runs that command once
 * the modal call returns.
 */
#include "helpviewer/HelpWindow.h"

#include "helpviewer/HelpMacro.h"
#include "helpviewer/SearchDialog.h"
#include "platform/dialogs/Dialogs.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace help {
namespace {

const QString kContentsCaption = QStringLiteral("Inhalt");
const QString kSearchCaption = QStringLiteral("Suchen");
const QString kBackCaption = QStringLiteral("Zurück");
const QString kCloseCaption = QStringLiteral("Schließen");
const QSize kUsualSize(620, 520);
// Room left to the area's edges for the frame a window manager draws around the window, its
// title bar the largest part.
constexpr int kFrameRoom = 8;
constexpr int kTitleRoom = 32;
const QString kCaptionFormat = QStringLiteral("Hilfe - %1");
const QString kEmptyCaption = QStringLiteral("Hilfe");
const QString kLinkStyle = QStringLiteral("a { color: #007000; }");
const QString kLinkScheme = QStringLiteral("topic");

const QString kFileNotFound = QStringLiteral("Die Hilfedatei \"%1\" wurde nicht gefunden.");
const QString kFileUnreadable = QStringLiteral("Die Hilfedatei \"%1\" kann nicht gelesen werden: %2.");
const QString kFileMalformed = QStringLiteral("Die Hilfedatei \"%1\" ist fehlerhaft (Zeile %2): %3.");

const QString kUnknownTopicTitle = QStringLiteral("Thema nicht gefunden");
const QString kUnknownTopic = QStringLiteral("Das Thema \"%1\" gibt es in der Hilfedatei \"%2\" nicht.");
const QString kOtherFileTitle = QStringLiteral("Andere Hilfedatei");
const QString kOtherFile =
    QStringLiteral("Der Sprung in die Hilfedatei \"%1\" ist in diesem Fenster nicht möglich.");
const QString kUnknownMacroTitle = QStringLiteral("Unbekanntes Hilfemakro");
const QString kUnknownMacro = QStringLiteral("Das Hilfemakro \"%1\" kann diese Hilfe nicht ausführen.");

const QString kJumpIdMacro = QStringLiteral("JumpID");

} // namespace

// Parsed into ownHelp_ by the constructor; this text holds one topic, index 0 of the own topics,
// which is what HelpOnHelp shows.
const char* const HelpWindow::kOwnHelpText = R"(@topic hilfe.benutzen
@title Hilfe benutzen
@keywords Hilfe benutzen; Hilfefenster
Dieses Fenster zeigt die Hilfe zu einem Programm. Jede Seite der Hilfe heißt *Thema*; sein
Titel steht oben im Fenster und in der Titelleiste.

Mit den Schaltflächen oben im Fenster bewegen Sie sich durch die Hilfe:

- *Inhalt* zeigt das Inhaltsverzeichnis der Hilfedatei. Von dort erreichen Sie jedes Thema.
- *Suchen* öffnet die Liste aller Stichwörter. Tippen Sie einen Teil des gesuchten Begriffs in
  das Eingabefeld; die Liste zeigt dann nur noch die passenden Stichwörter. Wählen Sie ein
  Stichwort mit einem Doppelklick, mit der Eingabetaste oder mit *Themen auflisten*. Gehört es
  zu mehreren Themen, wählen Sie unter *Gefundene Themen* eines aus und klicken auf *Gehe zu*.
- *Zurück* zeigt wieder das Thema, das Sie davor gesehen haben. Jeder weitere Klick geht einen
  Schritt weiter zurück. Dasselbe erreichen Sie mit Alt+Pfeil links.
- *Schließen* schließt das Hilfefenster, ebenso die Taste Esc oder Strg+W.

Farbig unterstrichene Wörter im Text sind *Verweise*: Ein Klick darauf zeigt das Thema, auf das
sie verweisen. Mit der Tabulatortaste springen Sie von Verweis zu Verweis, die Eingabetaste
folgt dem markierten Verweis.

Das Hilfefenster bleibt neben dem Programm geöffnet, bis Sie es schließen. Fragt das Programm
erneut nach Hilfe, zeigt dasselbe Fenster das neue Thema.
)";

// The help file itself is not read here: file_ stays empty until ensureLoaded first succeeds, so a
// missing file costs nothing until a command needs it.
HelpWindow::HelpWindow(const QString& helpFilePath, QWidget* parent)
    : QWidget(parent), path_(helpFilePath), fileName_(QFileInfo(helpFilePath).fileName()),
      ownHelp_(HelpFile::parse(kOwnHelpText))
{
    setWindowTitle(kEmptyCaption);
    resize(kUsualSize);

    contentsButton = new QPushButton(kContentsCaption, this);
    searchButton = new QPushButton(kSearchCaption, this);
    backButton = new QPushButton(kBackCaption, this);
    closeButton = new QPushButton(kCloseCaption, this);
    browser = new QTextBrowser(this);
    // The browser does not follow links itself; anchorClicked goes to followLink, which looks the
    // link up in the topics of the page shown.
    browser->setOpenLinks(false);
    browser->document()->setDefaultStyleSheet(kLinkStyle);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contentsButton);
    buttons->addWidget(searchButton);
    buttons->addWidget(backButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser, 1);

    // Back starts disabled; display and showNotice enable it whenever history_ holds a page.
    backButton->setEnabled(false);
    // Tab focus only, so clicking a button leaves the keyboard focus where it was, in the browser
    // for instance.
    for (QPushButton* button : {contentsButton, searchButton, backButton, closeButton})
        button->setFocusPolicy(Qt::TabFocus);

    connect(contentsButton, &QPushButton::clicked, this, [this] { showContents(); });
    connect(searchButton, &QPushButton::clicked, this, [this] { openSearch({}); });
    connect(backButton, &QPushButton::clicked, this, [this] { goBack(); });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(browser, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    auto* back = new QShortcut(QKeySequence::Back, this);
    connect(back, &QShortcut::activated, this, [this] { goBack(); });
    // Alt+F4 too: without a window manager nobody else turns it into a close request.
    for (const QKeySequence& keys :
         QList<QKeySequence>{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W),
                             QKeySequence(Qt::ALT | Qt::Key_F4)}) {
        auto* close = new QShortcut(keys, this);
        connect(close, &QShortcut::activated, this, &QWidget::close);
    }
}

void HelpWindow::placeWithin(const QRect& area)
{
    // The usual size, bounded by the area less the frame room. For an 800x400 area that leaves
    // 784x352, so the window becomes 620x352; it is never made smaller than the layout's minimum
    // size hint.
    const QSize size = kUsualSize.boundedTo(area.size() - QSize(2 * kFrameRoom, 2 * kFrameRoom + kTitleRoom));
    resize(size.expandedTo(minimumSizeHint()));
    // area.right() is left + width - 1, so adding 1 puts the window's right edge kFrameRoom inside
    // the area's right edge; with an area at x 0 and 800 wide and a window 620 wide, x is 800 - 8
    // - 620 = 172.
    move(area.right() + 1 - kFrameRoom - width(), area.top() + kFrameRoom);
}

HelpWindow::~HelpWindow() = default;

bool HelpWindow::execute(platform::HelpCommand command, const QString& data)
{
    // reporting_ is true only while ensureLoaded's error box runs its modal loop, so a command
    // that arrives meanwhile is not carried out.
    if (reporting_)
        return isVisible(); // the file's error box is up; that answer stands for this call too
    if (search_) {
        // A new request replaces the search the user left open.
        afterSearch_.emplace(command, data);
        // Rejecting ends the modal call in openSearch, which then runs the parked command; a
        // second command in the meantime overwrites the first, so only the latest one runs.
        search_->reject();
        return true;
    }
    switch (command) {
    case platform::HelpCommand::Contents:
        showContents();
        break;
    case platform::HelpCommand::PartialKey:
        openSearch(data);
        break;
    case platform::HelpCommand::HelpOnHelp:
        // The own topics, topic 0: the single topic of kOwnHelpText.
        showPage({true, 0});
        break;
    case platform::HelpCommand::Macro:
        runMacro(data);
        break;
    }
    // False when the file could not be loaded before the window ever showed; the caller then ends
    // the viewer.
    return isVisible();
}

QString HelpWindow::currentContext() const
{
    // current_ is empty while a notice is shown, which gives the empty context.
    return current_ ? source(*current_).topics()[current_->topic].context : QString();
}

bool HelpWindow::showsOwnHelp() const
{
    return current_ && current_->own;
}

QStringList HelpWindow::history() const
{
    QStringList contexts;
    for (const Page& page : history_)
        contexts << source(page).topics()[page.topic].context;
    return contexts;
}

bool HelpWindow::ensureLoaded()
{
    // Once loaded, the file is kept for the window's life and never read again.
    if (file_)
        return true;
    QString problem;
    // A missing file is caught before loading so that it gets its own message instead of a read
    // failure.
    if (!QFileInfo::exists(path_)) {
        problem = kFileNotFound.arg(fileName_);
    } else {
        // A broken help file must not end the viewer: it is reported here, in the viewer's
        // own words, and the next command tries the file again.
        try {
            file_ = HelpFile::load(path_);
            return true;
        } catch (const HelpFileError& error) {
            problem = kFileMalformed.arg(fileName_).arg(error.line()).arg(error.problem());
        } catch (const platform::Failure& failure) {
            problem = kFileUnreadable.arg(fileName_, QString::fromStdString(failure.message()));
        }
    }
    // reporting_ brackets the modal box so that commands the event loop delivers meanwhile return
    // at once from execute.
    reporting_ = true;
    platform::messageDlg(problem, platform::DialogType::Error, {platform::Button::Ok});
    reporting_ = false;
    return false;
}

void HelpWindow::showContents()
{
    if (ensureLoaded())
        showPage({false, 0});
}

void HelpWindow::openSearch(const QString& key)
{
    if (!ensureLoaded())
        return;
    // display, not showPage, so this first page puts nothing on the history.
    if (!current_)
        display({false, 0}); // the contents lie behind the dialog
    bringToFront();

    // The dialog lives on the stack, and search_ points to it only while showModal runs, so
    // execute never rejects a dialog that is already gone.
    SearchDialog dialog(*file_, this);
    dialog.filterEdit->setText(key);
    search_ = &dialog;
    const int result = platform::dialogs().showModal(dialog);
    search_ = nullptr;
    // chosenTopic is -1 when the dialog was closed without a choice, so closing shows nothing new.
    if (result == QDialog::Accepted && dialog.chosenTopic() >= 0)
        showPage({false, dialog.chosenTopic()});
    if (afterSearch_) {
        // Copied and reset before execute, since that command may open a new search that parks a
        // command of its own.
        const auto [command, data] = *afterSearch_;
        afterSearch_.reset();
        execute(command, data);
    }
}

void HelpWindow::runMacro(const QString& text)
{
    if (!ensureLoaded())
        return;
    HelpMacro macro;
    // Only JumpID with exactly two arguments, a file and a context string, is carried out; any
    // other macro gets a notice.
    if (!parseMacro(text, macro) || macro.name.compare(kJumpIdMacro, Qt::CaseInsensitive) != 0 ||
        macro.arguments.size() != 2)
        return showNotice(kUnknownMacroTitle, kUnknownMacro.arg(text));
    const QString& otherFile = macro.arguments[0];
    // An empty file argument means this window's file; otherwise only the file name part is
    // compared, without regard to case, so a directory in the argument makes no difference.
    if (!otherFile.isEmpty() && QFileInfo(otherFile).fileName().compare(fileName_, Qt::CaseInsensitive) != 0)
        return showNotice(kOtherFileTitle, kOtherFile.arg(otherFile));
    const int topic = file_->find(macro.arguments[1]);
    if (topic < 0)
        return showNotice(kUnknownTopicTitle, kUnknownTopic.arg(macro.arguments[1], fileName_));
    showPage({false, topic});
}

void HelpWindow::followLink(const QUrl& url)
{
    // Links in a notice (current_ empty) and links of any other scheme do nothing.
    if (url.scheme() != kLinkScheme || !current_)
        return;
    // Links lead within the topics they stand in: the file's or the viewer's own.
    const bool own = current_->own;
    const int topic = source(*current_).find(url.path());
    if (topic < 0)
        return showNotice(kUnknownTopicTitle, kUnknownTopic.arg(url.path(), fileName_));
    showPage({own, topic});
}

// display rather than showPage, so the page being left is not pushed and the history only shrinks.
void HelpWindow::goBack()
{
    if (history_.empty())
        return;
    const Page page = history_.back();
    history_.pop_back();
    display(page);
}

void HelpWindow::showPage(Page page)
{
    // Showing the same page again, such as the contents twice in a row, adds no step for Back.
    if (current_ && *current_ != page)
        history_.push_back(*current_);
    display(page);
}

void HelpWindow::display(Page page)
{
    // page.topic must be a valid index into the topics of the page's source.
    const Topic& topic = source(page).topics()[page.topic];
    current_ = page;
    browser->setHtml(HelpFile::html(topic));
    setWindowTitle(kCaptionFormat.arg(topic.title));
    backButton->setEnabled(!history_.empty());
    bringToFront();
}

void HelpWindow::showNotice(const QString& title, const QString& text)
{
    // The notice takes the topic's place but is no stop on the way back.
    if (current_)
        history_.push_back(*current_);
    // With current_ cleared, the next showPage pushes nothing, so Back from the notice returns to
    // the topic shown before it.
    current_.reset();
    browser->setHtml(
        QStringLiteral("<h2>%1</h2>\n<p>%2</p>\n").arg(title.toHtmlEscaped(), text.toHtmlEscaped()));
    setWindowTitle(kCaptionFormat.arg(title));
    backButton->setEnabled(!history_.empty());
    bringToFront();
}

void HelpWindow::bringToFront()
{
    // show makes the window visible, raise stacks it above others, and activateWindow asks for the
    // keyboard focus.
    show();
    raise();
    activateWindow();
}

const HelpFile& HelpWindow::source(Page page) const
{
    // Dereferences file_, so a page that is not one of the own topics may exist only after
    // ensureLoaded has succeeded.
    return page.own ? ownHelp_ : *file_;
}

} // namespace help
