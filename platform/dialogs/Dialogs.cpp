/*
 * Implements the program's message, input, file and colour dialogs on Qt widgets behind the
 * DialogDriver interface. The free functions build a request and hand it to dialogs(), which
 * returns the driver set by setDialogDriver or, without one, a static Qt-based driver. A
 * DialogHost registered by the application supplies the title of custom boxes and the wrapper that
 * runs callbacks, such as the colour dialog's help, as event handlers. Every modal dialog runs
 * through execAndRefocus, which undoes minimising and hands the keyboard back to the opening
 * window afterwards. A file choice gets the default extension only when the name has none and no
 * file of that name exists.
 */
#include "platform/dialogs/Dialogs.h"

#include "platform/dialogs/InputCheck.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace platform {
namespace {

// A function-local static, so the host exists on first use whatever order the statics are
// initialised in.
DialogHost& host()
{
    static DialogHost current;
    return current;
}

void runAsHandler(const std::function<void()>& work)
{
    // Without a registered wrapper the work runs bare, and a failure in it propagates to the
    // caller.
    if (host().runHandler)
        host().runHandler(work);
    else
        work();
}

// Lists, while the filter entry meant for programs is chosen, every file the user may execute
// besides the files its pattern matches. The file model shows the files that do not match as
// disabled (name filters disable instead of hiding); this model hides them or enables them.
class ProgramListing final : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // invalidate() runs filterAcceptsRow over the listing again, so switching filter entries shows
    // or hides the programs at once.
    void setListPrograms(bool on)
    {
        listPrograms_ = on;
        invalidate();
    }

    // Program files stay greyed in the source model because their names do not match the pattern;
    // they are enabled here so they can be chosen.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags result = QSortFilterProxyModel::flags(index);
        if (isProgram(mapToSource(index)))
            result |= Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        return result;
    }

protected:
    // Directories always stay, for navigation; files matching the pattern arrive enabled from the
    // source model; a non-matching file passes only as a program.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        return files().isDir(index) || (sourceModel()->flags(index) & Qt::ItemIsEnabled) || isProgram(index);
    }

private:
    // The cast relies on listProgramsIn placing this proxy over the dialog's QFileSystemModel.
    const QFileSystemModel& files() const { return static_cast<const QFileSystemModel&>(*sourceModel()); }

    // Counts only while the programs entry is chosen; a file qualifies when it is a regular file
    // the user may execute.
    bool isProgram(const QModelIndex& index) const
    {
        if (!listPrograms_ || !index.isValid())
            return false;
        const QFileInfo info = files().fileInfo(index);
        return info.isFile() && info.isExecutable();
    }

    bool listPrograms_ = false;
};

// An out-of-range entry, such as -1, leaves the dialog without the proxy.
void listProgramsIn(QFileDialog& dialog, int entry)
{
    const QStringList entries = dialog.nameFilters();
    if (entry < 0 || entry >= entries.size())
        return;
    auto* listing = new ProgramListing(&dialog);
    dialog.setProxyModel(listing);
    // Disabling instead of hiding keeps non-matching files in the model; hidden ones would never
    // reach filterAcceptsRow, and the programs among them could not be listed.
    static_cast<QFileSystemModel*>(listing->sourceModel())->setNameFilterDisables(true);
    const QString programs = entries[entry];
    // Sets the starting state from the entry already selected; the connection below follows later
    // changes, comparing the whole entry text.
    listing->setListPrograms(dialog.selectedNameFilter() == programs);
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, listing,
        [listing, programs](const QString& chosen) { listing->setListPrograms(chosen == programs); });
}

// None maps to no icon.
QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Stop:
        return QMessageBox::Critical;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Yes shares the accept role with OK and Abort shares the reject role with Cancel; Retry, Ignore
// and any button not named above become plain actions.
QMessageBox::ButtonRole roleOf(Button button)
{
    switch (button) {
    case Button::Ok:
    case Button::Yes:
        return QMessageBox::AcceptRole;
    case Button::Cancel:
    case Button::Abort:
        return QMessageBox::RejectRole;
    case Button::No:
        return QMessageBox::NoRole;
    case Button::Help:
        return QMessageBox::HelpRole;
    default:
        return QMessageBox::ActionRole;
    }
}

// Brings a modal dialog back that a window manager minimised: it blocks every other window of
// the program, and a full-screen program offers no way to fetch it back.
class MinimiseUndo final : public QObject
{
public:
    using QObject::QObject;

protected:
    // The restore is deferred by a zero timer so it runs after the state change has been
    // processed, not inside it; returning false lets the event through.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QWidget*>(watched);
        if (dialog && event->type() == QEvent::WindowStateChange && dialog->isMinimized())
            QTimer::singleShot(0, dialog, [dialog] {
                dialog->showNormal();
                dialog->raise();
                dialog->activateWindow();
            });
        return false;
    }
};

// Runs a modal dialog. Afterwards the window that opened it has the keyboard again: without a
// window manager nobody else gives it back, and the program's keys would be dead.
int execAndRefocus(QDialog& dialog)
{
    // Installed only for this run; destroying the filter object as the function returns removes it
    // from the dialog.
    MinimiseUndo minimiseUndo;
    dialog.installEventFilter(&minimiseUndo);
    // Order of choice: the active window, else the top-level window of the dialog's parent, else
    // the first visible normal top-level window other than the dialog.
    QPointer<QWidget> opener = QApplication::activeWindow();
    if (!opener && dialog.parentWidget())
        opener = dialog.parentWidget()->window();
    // Opened while no window had the keyboard (a failure at start): the program's main window.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (!opener && window != &dialog && window->isVisible() && window->windowType() == Qt::Window)
            opener = window;
    const int result = dialog.exec();
    // The opener may have been destroyed during exec, which nulls the QPointer; nothing is
    // activated while the application is shutting down.
    if (opener && opener->isVisible() && !QCoreApplication::closingDown())
        opener->activateWindow();
    return result;
}

class QtDialogDriver final : public DialogDriver
{
public:
    // The buttons appear in the order the request lists them, each with its caption and role.
    Button message(const MessageRequest& request) override
    {
        QMessageBox box(qtIcon(request.icon), request.title, request.text, QMessageBox::NoButton,
                        QApplication::activeWindow());
        std::vector<std::pair<QAbstractButton*, Button>> made;
        for (Button b : request.buttons) {
            QPushButton* button = box.addButton(buttonCaption(b), roleOf(b));
            made.emplace_back(button, b);
        }
        // The first button is the default, so Enter presses it.
        if (!made.empty())
            box.setDefaultButton(static_cast<QPushButton*>(made.front().first));
        // With a single button, Escape presses it too.
        if (made.size() == 1)
            box.setEscapeButton(made.front().first);
        // The result code is ignored; only which button was clicked matters.
        execAndRefocus(box);
        for (const auto& [widget, b] : made)
            if (box.clickedButton() == widget)
                return b;
        // When clickedButton matches none of the buttons made, for example because the request
        // listed none, Cancel is returned.
        return Button::Cancel;
    }

    std::optional<QString> input(const InputRequest& request) override
    {
        QDialog box(QApplication::activeWindow());
        box.setWindowTitle(request.caption);
        auto* layout = new QVBoxLayout(&box);
        auto* label = new QLabel(request.prompt, &box);
        auto* edit = new QLineEdit(request.defaultText, &box);
        edit->setMaxLength(request.maxLength);
        // The proposal is selected: typing replaces it, as a person expects.
        edit->selectAll();
        acceptCodePageOnly(*edit, request.notAllowed);
        if (request.masked)
            edit->setEchoMode(QLineEdit::Password);
        label->setBuddy(edit);
        auto* buttons = new QDialogButtonBox(&box);
        // OK is the default button, so Enter accepts the entry.
        buttons->addButton(buttonCaption(Button::Ok), QDialogButtonBox::AcceptRole)->setDefault(true);
        buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
        layout->addWidget(label);
        layout->addWidget(edit);
        layout->addWidget(buttons);
        box.setMinimumWidth(300);
        // Rejecting or closing the box gives nothing, which inputBox turns into its default text.
        if (execAndRefocus(box) == QDialog::Accepted)
            return edit->text();
        return std::nullopt;
    }

    std::optional<QString> file(const FileRequest& request) override
    {
        QFileDialog dialog(QApplication::activeWindow(), request.title);
        // Qt uses a proxy model only in its own widget-based dialog, so the program listing needs
        // the non-native one.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // No default suffix here: the dialog would add it to an existing name as well.
        dialog.setNameFilters(qtNameFilters(request.filter));
        listProgramsIn(dialog, request.programsEntry);
        if (request.save) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            // The dialog does not ask before overwriting an existing file.
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
        }
        // AnyFile in open mode too, so a name that does not exist yet can be accepted.
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!request.fileName.isEmpty()) {
            const QFileInfo proposed(request.fileName);
            // A directory that exists is entered; for a missing one the dialog starts wherever it
            // would, e.g. '/nowhere/a.txt' still preselects 'a.txt'.
            if (proposed.dir().exists())
                dialog.setDirectory(proposed.absolutePath());
            dialog.selectFile(proposed.fileName());
        }
        if (execAndRefocus(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        // Only one name can be chosen in AnyFile mode, so the first entry is the choice.
        return dialog.selectedFiles().front();
    }

    std::optional<QColor> colour(const ColourRequest& request) override
    {
        QColorDialog dialog(request.initial, QApplication::activeWindow());
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        if (request.help) {
            // The help button goes into the colour dialog's own button box, found as its child;
            // without one no help button appears.
            if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
                QPushButton* help =
                    buttons->addButton(buttonCaption(Button::Help), QDialogButtonBox::HelpRole);
                // runAsHandler shows a failure in the help callback through the host instead of
                // letting it unwind through Qt's signal code; request outlives the dialog, which
                // dies as this method returns.
                QObject::connect(help, &QPushButton::clicked, &dialog,
                                 [&request] { runAsHandler(request.help); });
            }
        }
        if (execAndRefocus(dialog) != QDialog::Accepted)
            return std::nullopt;
        return dialog.selectedColor();
    }

    int showModal(QDialog& form) override { return execAndRefocus(form); }
};

QtDialogDriver& realDriver()
{
    static QtDialogDriver driver;
    return driver;
}

// Null selects the Qt driver; setDialogDriver(nullptr) returns to it.
DialogDriver* installed = nullptr;

} // namespace

DialogDriver& dialogs()
{
    return installed ? *installed : realDriver();
}

void setDialogDriver(DialogDriver* driver)
{
    installed = driver;
}

void setDialogHost(DialogHost newHost)
{
    host() = std::move(newHost);
}

// The captions carry '&' before their keyboard mnemonic; None gives an empty caption.
QString buttonCaption(Button button)
{
    switch (button) {
    case Button::Ok:
        return QStringLiteral("&OK");
    case Button::Cancel:
        return QStringLiteral("&Abbruch");
    case Button::Yes:
        return QStringLiteral("&Ja");
    case Button::No:
        return QStringLiteral("&Nein");
    case Button::Abort:
        return QStringLiteral("&Abbrechen");
    case Button::Retry:
        return QStringLiteral("&Wiederholen");
    case Button::Ignore:
        return QStringLiteral("&Ignorieren");
    case Button::Help:
        return QStringLiteral("&Hilfe");
    case Button::None:
        break;
    }
    return {};
}

QString titleOf(DialogType type)
{
    switch (type) {
    case DialogType::Warning:
        return QStringLiteral("Warnung");
    case DialogType::Error:
        return QStringLiteral("Fehler");
    case DialogType::Information:
        return QStringLiteral("Information");
    case DialogType::Confirmation:
        return QStringLiteral("Bestätigen");
    case DialogType::Custom:
        break;
    }
    // Custom boxes take the host's title, which is empty without a host.
    return host().title ? host().title() : QString();
}

Button messageDlg(const QString& text, DialogType type, std::vector<Button> buttons)
{
    // Indexed by the numeric value of type: 0 gives the warning icon, 1 stop, 2 information, 3
    // question and 4 none.
    static constexpr MessageIcon kIconOfType[] = {MessageIcon::Warning, MessageIcon::Stop,
                                                  MessageIcon::Information, MessageIcon::Question,
                                                  MessageIcon::None};
    MessageRequest request;
    request.type = type;
    request.icon = kIconOfType[static_cast<int>(type)];
    request.title = titleOf(type);
    request.text = text;
    request.buttons = std::move(buttons);
    const Button pressed = dialogs().message(request);
    // A driver reporting None is taken as Cancel.
    return pressed == Button::None ? Button::Cancel : pressed;
}

QString inputBox(const QString& caption, const QString& prompt, const QString& defaultText,
                 const QString& notAllowed)
{
    InputRequest request;
    request.caption = caption;
    request.prompt = prompt;
    request.defaultText = defaultText;
    request.notAllowed = notAllowed;
    // Cancelling yields defaultText, the same result as accepting the proposal untouched.
    return dialogs().input(request).value_or(defaultText);
}

std::optional<QString> maskedInputQuery(const QString& caption, const QString& prompt)
{
    InputRequest request;
    request.caption = caption;
    request.prompt = prompt;
    request.masked = true;
    // Unlike inputBox, cancelling here gives nothing rather than a default.
    return dialogs().input(request);
}

// Reads description and pattern pairs separated by '|': 'Texte|*.txt; *.doc|Alle|*.*' gives 'Texte
// (*.txt *.doc)' and 'Alle (*.*)'. A final description without patterns is dropped, since the loop
// needs both halves.
QStringList qtNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns)
            p = p.trimmed();
        result << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

// The dot is searched for only after the last '/' or '\\': for 'C:\\dir.x\\name' the dot in
// 'dir.x' does not count, so with 'txt' it becomes 'C:\\dir.x\\name.txt'. 'name.' keeps its dot
// and gets nothing, and an existing file named 'name' is kept as it is.
AnsiText withDefaultExtension(const AnsiText& name, const QString& defaultExt)
{
    if (defaultExt.isEmpty() || name.empty())
        return name;
    const std::size_t separator = name.find_last_of("/\\");
    const std::size_t base = separator == AnsiText::npos ? 0 : separator + 1;
    if (name.find('.', base) != AnsiText::npos || QFileInfo::exists(nativePath(name)))
        return name;
    return name + '.' + fromUnicode(defaultExt);
}

bool FileDialog::execute()
{
    FileRequest request;
    request.save = save_;
    request.title = title;
    request.filter = filter;
    request.defaultExt = defaultExt;
    // fileName_ is ANSI text; it crosses to Unicode for the dialog, and the choice comes back
    // through fileNameFromUnicode.
    request.fileName = toUnicode(fileName_);
    request.programsEntry = programsEntry;
    const auto chosen = dialogs().file(request);
    if (!chosen)
        return false;
    setFileName(withDefaultExtension(fileNameFromUnicode(*chosen), defaultExt));
    return true;
}

bool ColourDialog::execute()
{
    ColourRequest request;
    request.help = onHelp;
    // A colour is held as 0x00BBGGRR, with red in the low byte, so 0x0000FF00 opens at pure green;
    // a negative value is resolved through systemColour when one is given.
    request.initial = colour < 0 && systemColour
                          ? systemColour(colour)
                          : QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    const auto chosen = dialogs().colour(request);
    if (!chosen)
        return false;
    // Written back in the same byte order; a system colour chosen before comes back as its plain
    // RGB value.
    colour = chosen->red() | (chosen->green() << 8) | (chosen->blue() << 16);
    return true;
}

} // namespace platform
