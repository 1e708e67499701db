#pragma once
// The diary log without any widget: the template written on first run, the rules by which the
// file's bytes become the memo's text and back, the three values taken from its first lines,
// and the date and time texts of the entry stamp and the clock.

#include "platform/core/AnsiText.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace diary {

using platform::AnsiText;

// The memo holds at most this many bytes in its saved form, so that what is saved loads again.
constexpr std::size_t kMaxLogBytes = 32758;

inline constexpr const char* kLogFileName = "diary.log";
inline constexpr const char* kTooLargeText = "Text ist größer als 32 KB";
inline constexpr const char* kCannotInsertLine = "Kann Zeile nicht einfügen";
inline constexpr const char* kLogInUseText = "diary.log ist schon in einem anderen Tellavo geöffnet";

// Line 0 holds the password: a new log can be read by its owner only (as can the temporary
// file while a save writes it). A save keeps the mode of a log that exists.
constexpr unsigned kNewLogMode = 0600;

// The text the password prompt shows for what was typed: every letter a capital, one character
// for one.
QString promptText(const QString& typed);

// The password a new log starts with: QUORVANT_INITIAL_PASSWORD, else OMEGA. Only its first
// line is used, so it cannot break the template's line structure. It is taken as if typed into
// the prompt, so it is stored in capitals; none when it holds a character that the log cannot
// hold, which could never be typed again.
std::optional<AnsiText> initialPassword();

// The eight template lines, each ended by CR LF.
std::string logTemplate(const AnsiText& password);
// The status line shown when the template has been written.
QString newLogStatusText(const AnsiText& password);

// Where diary.log is on this system: a file of that name in the current folder in any letter
// case, else "diary.log". A symbolic link is followed by the load, the lock and the save (so
// saving replaces the file it names), except one that another user planted in a shared folder,
// which is refused with "Dateizugriff verweigert".
QString logFilePath();
// True when the log is there as a plain file (a folder or device of that name does not count).
bool logExists();

// Writes the template. Raises the I/O failure; a partly written template is never left.
void writeTemplate(const AnsiText& password);

// The bytes of a log file as the memo takes them: cut at the first NUL, every CR LF, lone CR
// and lone LF turned into CR LF. Raises "Text ist größer als 32 KB" beyond kMaxLogBytes.
std::string normaliseLoaded(std::string_view fileBytes);
// Reads and normalises the log. Raises "Kann Datei diary.log nicht öffnen" or the size failure.
std::string readLog();
// Replaces the log's content with `savedText` without ever leaving a partly written file where a
// file can be made beside it (else in place, see replaceFileContent). Raises "Kapazität des
// Datenträgers erschöpft" for a full disk, else "Kann Datei diary.log nicht erstellen".
void saveLog(std::string_view savedText);

// While one diary works on a log, another one of the same user would erase the first one's
// entries at its close, so the second start is refused. The lock is the kernel's on a file in
// a folder that only the user may write to, named after the log: no other user can take it,
// it does not depend on what the user may do in the log's folder, and it ends with the
// process however that ends (the empty file a killed diary leaves is taken by the next one).
class LogLock
{
public:
    // Raises kLogInUseText while another diary of the user holds the lock, and "Dateizugriff
    // verweigert" for a log behind a link planted by another user.
    LogLock();
    ~LogLock();
    LogLock(const LogLock&) = delete;
    LogLock& operator=(const LogLock&) = delete;

private:
    std::string path_;
    int fd_ = -1;
};

// True when every character of `memoText` survives the saved form: it is a line break or has
// a byte of its own in Windows-1252.
bool isLogText(QStringView memoText);

// Between the saved form (Windows-1252, lines separated by CR LF) and the memo's text
// (Unicode, lines separated by '\n').
QString toMemoText(std::string_view savedText);
std::string toSavedText(const QString& memoText);
// The size `memoText` will have in its saved form, without building it.
std::size_t savedSize(QStringView memoText);

// What appending `line` adds to the end of `savedText`: the line and CR LF when the text is
// empty or ends with a line end, else CR LF and the line.
std::string lineAppendix(std::string_view savedText, std::string_view line);

struct LogValues
{
    AnsiText LogPassword;
    AnsiText LogOwnerName;
    AnsiText LogPictureFileName;
};
// The values from the memo's shown lines 0, 4 and 5 (each at most 255 bytes).
LogValues takeValues(const AnsiText& line0, const AnsiText& line4, const AnsiText& line5);

// The regional formats of the entry stamp and the clock. Without regional settings (the C
// locale) the short date is M/d/yy and the long time h:mm:ss AP.
struct RegionalFormats
{
    QLocale locale;
    QString shortDate;
    QString longTime;
};
RegionalFormats regionalFormats(const QLocale& locale = QLocale::system());
QString dateText(const RegionalFormats& formats, const QDateTime& when);
QString timeText(const RegionalFormats& formats, const QDateTime& when);
// "date time" for the entry stamp, "date  time" for the clock. The stamp goes into the log, so
// a date or time that the log's code page cannot hold (Japanese time marks, digits of other
// scripts) is written as 2024-05-17 or 19:23:37 instead.
QString stampText(const RegionalFormats& formats, const QDateTime& when);
QString clockText(const RegionalFormats& formats, const QDateTime& when);

} // namespace diary
