#pragma once
// The modal dialogs of the programs: message boxes, input boxes, file and colour dialogs and
// the programs' own modal forms. Every one of them goes through one DialogDriver: the real one
// shows Qt dialogs to the user; tests install a scripted one that answers instead.

#include "platform/core/AnsiText.h"
#include "platform/files/FileNames.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace platform {

enum class DialogType { Warning, Error, Information, Confirmation, Custom };
enum class MessageIcon { None, Warning, Stop, Information, Question };

enum class Button { None, Ok, Cancel, Yes, No, Abort, Retry, Ignore, Help };

struct MessageRequest
{
    DialogType type = DialogType::Custom;
    MessageIcon icon = MessageIcon::None;
    QString title;
    QString text;
    std::vector<Button> buttons;
};

struct InputRequest
{
    QString caption;
    QString prompt;
    QString defaultText;
    bool masked = false;
    int maxLength = static_cast<int>(kMaxAnsiLength);
    QString notAllowed; // characters refused as they are typed, besides those outside the code page
};

struct FileRequest
{
    bool save = false;
    QString title;
    QString filter;         // "description|pattern|description|pattern..."
    QString defaultExt;     // without the dot; added after the dialog, by FileDialog
    QString fileName;       // proposed
    int programsEntry = -1; // the filter entry that also lists every file the user may execute
};

struct ColourRequest
{
    QColor initial;
    std::function<void()> help; // what the Help button does; no button without it
};

class DialogDriver
{
public:
    virtual ~DialogDriver() = default;
    virtual Button message(const MessageRequest&) = 0;
    // The typed text after OK, nothing after Cancel or closing.
    virtual std::optional<QString> input(const InputRequest&) = 0;
    // The chosen file name, nothing after Cancel.
    virtual std::optional<QString> file(const FileRequest&) = 0;
    virtual std::optional<QColor> colour(const ColourRequest&) = 0;
    // Shows one of the program's own forms modally and gives back its result code.
    virtual int showModal(QDialog& form) = 0;
};

// The driver in force: the real one unless a test installed another.
DialogDriver& dialogs();
// Installs `driver` (nullptr: the real one again).
void setDialogDriver(DialogDriver* driver);

// What the dialogs take from the application they run in: the title a custom message box
// carries, and how a dialog's own button (Help) runs its work as an event handler, so that a
// failure in it is shown and goes no further. The application object hands these in.
struct DialogHost
{
    std::function<QString()> title;
    std::function<void(const std::function<void()>&)> runHandler;
};
void setDialogHost(DialogHost host);

// The German caption of a button ("&Ja", "&Nein", "&OK", "&Abbruch", "&Hilfe"...).
QString buttonCaption(Button button);
// The title a message of this type carries ("Warnung", "Fehler", "Information", "Bestätigen").
QString titleOf(DialogType type);

// The typed message box: the title and icon follow the type; gives back the button pressed,
// Button::Cancel when the box was closed otherwise.
Button messageDlg(const QString& text, DialogType type, std::vector<Button> buttons);

// The input box: the edited text after OK, `defaultText` after Cancel. `defaultText` is
// proposed selected; the characters of `notAllowed` are refused as they are typed.
QString inputBox(const QString& caption, const QString& prompt, const QString& defaultText,
                 const QString& notAllowed = {});
// A query whose entry line shows '*' for each typed character: the typed text after OK,
// nothing after Cancel.
std::optional<QString> maskedInputQuery(const QString& caption, const QString& prompt);

// A file dialog as a component: it keeps its settings and the last file name between uses.
// A name is kept whole up to MaxFileNameLength bytes; a longer one, or one with a character
// that has no byte in the code page, is refused with "Ungültiger Dateiname" and the dialog
// keeps the name it had: a cut name would be another file.
class FileDialog
{
public:
    explicit FileDialog(bool save) : save_(save) {}
    QString title;
    QString filter;
    QString defaultExt;
    // The filter entry (counted from 0) that lists, besides the files its pattern matches,
    // every file the user may execute: programs here seldom have an extension. -1: none.
    int programsEntry = -1;

    const AnsiText& fileName() const { return fileName_; }
    void setFileName(const AnsiText& name) { fileName_ = wholeFileName(name); }

    // Shows the dialog; true when the user chose a file, whose name is then the file name.
    // The default extension is added to a chosen name without one only when no file of that
    // name exists, so that an existing program without an extension is taken as it is. A save
    // asks nothing before an existing file is named.
    bool execute();

private:
    bool save_;
    AnsiText fileName_;
};

class OpenFileDialog : public FileDialog
{
public:
    OpenFileDialog() : FileDialog(false) {}
};

class SaveFileDialog : public FileDialog
{
public:
    SaveFileDialog() : FileDialog(true) {}
};

// The colour dialog as a component: colour is a colour number 0x00BBGGRR. A negative number
// names a system colour, which the dialog opens on as `systemColour` shows it; what the user
// chooses is always an RGB number.
class ColourDialog
{
public:
    std::int32_t colour = 0;
    QColor (*systemColour)(std::int32_t colourNumber) = nullptr;
    std::function<void()> onHelp; // run by the dialog's Help button, which only it brings
    bool execute();
};

// Turns "desc|pattern|..." into the entries the user sees: "desc (pattern)". The dialog
// matches the patterns in any letter case.
QStringList qtNameFilters(const QString& filter);

// `name` with `defaultExt` added when its last part has no extension and no file of that name
// exists (letter case matched as for every file).
AnsiText withDefaultExtension(const AnsiText& name, const QString& defaultExt);

} // namespace platform
