#include "diary/DiaryLog.h"

#include "platform/core/Failure.h"
#include "platform/files/FileContent.h"
#include "platform/files/FileNames.h"
#include "resources/SharedNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace diary {
namespace {

constexpr const char* kDefaultPassword = "OMEGA";
constexpr const char* kPasswordVariable = "QUORVANT_INITIAL_PASSWORD";
constexpr const char* kCannotOpen = "Kann Datei diary.log nicht öffnen";
constexpr const char* kCannotCreate = "Kann Datei diary.log nicht erstellen";

// Lines 1 to 7 of a new log; line 0 is the password.
constexpr std::array<const char*, 7> kTemplateText = {
    "The line above represents your passwort.",
    "Caution: The passwort is not decoded!",
    "Please insert your name in the next line.",
    "<Name>",
    "<Picture-Filename (for view function)>",
    "-----------------------------------------",
    "Logbook opend the first time:",
};

constexpr std::string_view kLineEnd = "\r\n";

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator ||
           c == QChar::LineSeparator;
}

// Drops the time zone from a long time format: the stamp shows hours, minutes, seconds and
// the 12-hour marker, nothing more.
QString withoutTimeZone(const QString& format)
{
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t')) {
            while (!result.isEmpty() && result.back().isSpace())
                result.chop(1);
            continue;
        }
        result += c;
    }
    return result.trimmed();
}

// Narrow and no-break spaces in the locale data would not survive Windows-1252.
QString withPlainSpaces(QString format)
{
    format.replace(QChar(0x202F), QLatin1Char(' '));
    format.replace(QChar(0x00A0), QLatin1Char(' '));
    format.replace(QChar(0x2009), QLatin1Char(' '));
    return format;
}

} // namespace

QString promptText(const QString& typed)
{
    QString upper = typed;
    for (QChar& c : upper)
        c = c.toUpper();
    return upper;
}

std::optional<AnsiText> initialPassword()
{
    QString value = qEnvironmentVariable(kPasswordVariable);
    const qsizetype end = value.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (end >= 0)
        value.truncate(end);
    if (value.isEmpty())
        return AnsiText(kDefaultPassword);
    // Stored as the prompt makes it of the same keys, so that typing it opens the log; a
    // character the log cannot hold would be stored as '?', which no key gives.
    const QString typed = promptText(value);
    if (!platform::isRepresentable(typed))
        return std::nullopt;
    return platform::cut(platform::fromUnicode(typed));
}

std::string logTemplate(const AnsiText& password)
{
    std::string text = password;
    text += kLineEnd;
    for (const char* line : kTemplateText) {
        text += line;
        text += kLineEnd;
    }
    return text;
}

QString newLogStatusText(const AnsiText& password)
{
    return QStringLiteral("NEW LOGFILE GENERATED. (PASSWORD ") + platform::toUnicode(password) +
           QStringLiteral(" !)");
}

QString logFilePath()
{
    return platform::nativePath(kLogFileName);
}

bool logExists()
{
    return platform::isPlainFile(logFilePath());
}

void writeTemplate(const AnsiText& password)
{
    platform::replaceFileContent(logFilePath(), logTemplate(password), programs::kLeftoverPrefix,
                                 kNewLogMode);
}

std::string normaliseLoaded(std::string_view fileBytes)
{
    if (fileBytes.size() > kMaxLogBytes)
        throw platform::Failure(kTooLargeText);
    const std::string_view text = fileBytes.substr(0, fileBytes.find('\0'));
    std::string result;
    result.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            result += kLineEnd;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            result += c;
        }
    }
    // Lone line ends grow by a byte each; the memo could not save what it then held.
    if (result.size() > kMaxLogBytes)
        throw platform::Failure(kTooLargeText);
    return result;
}

std::string readLog()
{
    // A link that another user planted is refused by its own text, before anything is read.
    const QString path = platform::resolvedPath(logFilePath());
    std::string bytes;
    try {
        platform::InputFile file(path);
        // One byte beyond the limit is enough to know the file is too large.
        bytes.resize(kMaxLogBytes + 1);
        std::size_t got = 0;
        while (got < bytes.size()) {
            const std::size_t n = file.read(bytes.data() + got, bytes.size() - got);
            if (n == 0)
                break;
            got += n;
        }
        bytes.resize(got);
    } catch (const platform::Failure&) {
        // The user reads which file could not be opened, not the system's reason.
        throw platform::Failure(kCannotOpen);
    }
    return normaliseLoaded(bytes);
}

void saveLog(std::string_view savedText)
{
    const QString path = platform::resolvedPath(logFilePath());
    try {
        platform::replaceFileContent(path, savedText, programs::kLeftoverPrefix, kNewLogMode);
    } catch (const platform::IoFailure& failure) {
        // A full disk is said as it is: the user can make room and close again.
        if (failure.error() == ENOSPC || failure.error() == EDQUOT || failure.error() == EFBIG)
            throw;
        // As at load: the message names the file that could not be written.
        throw platform::Failure(kCannotCreate);
    } catch (const platform::Failure&) {
        throw platform::Failure(kCannotCreate);
    }
}

namespace {

// Only this user may enter, list or change it, and it cannot be swapped for another folder:
// lstat looks at the entry itself, not at what a link points to.
bool isPrivateFolder(const std::string& path)
{
    struct stat st
    {
    };
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

// Where the diary's locks lie: a folder of the user's own, so that no other user can take or
// hold a lock there. The user's runtime folder, else the programs' own one in the temporary
// folder (the help viewer's socket lies there too); none when neither is the user's own.
std::string lockFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isPrivateFolder(runtime.toStdString()))
        return runtime.toStdString();
    const std::string own = QFile::encodeName(QDir::tempPath()).toStdString() + "/" +
                            std::string(programs::kOwnRuntimeFolderPrefix) + std::to_string(::geteuid());
    ::mkdir(own.c_str(), 0700);
    if (isPrivateFolder(own))
        return own;
    return {};
}

// 64-bit FNV-1a: a short, stable name for a file name of any length.
std::uint64_t nameHash(std::string_view name)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// The lock's name for the log: its folder's device and inode and its own name. A save puts a
// new file in the log's place, so the log's own inode would not last; its folder's does.
std::string lockName(const QString& log)
{
    const std::string path = platform::systemName(log);
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat st
    {
    };
    if (::stat(folder.c_str(), &st) != 0)
        return {};
    char text[96];
    std::snprintf(text, sizeof text, "quorvant-%llx-%llx-%016llx.lock",
                  static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
                  static_cast<unsigned long long>(nameHash(name)));
    return text;
}

} // namespace

LogLock::LogLock()
{
    // Applies the shared-folder rule to the log's links before anything else is done.
    const QString log = platform::resolvedPath(logFilePath());
    const std::string folder = lockFolder();
    const std::string name = lockName(log);
    // Without a private folder, or without the log's folder, there is nothing to lock: that
    // is no sign of another diary, and the log is used as it always was.
    if (folder.empty() || name.empty()) {
        std::fprintf(stderr,
                     "quorvant: no private folder for the diary's lock; a second diary is not refused.\n");
        return;
    }
    path_ = folder + "/" + name;
    // A diary that ends removes its lock file; one that opened the file just before may then
    // hold a lock on a file that has no name any more, so the lock counts only on the file
    // that bears the name.
    for (int attempt = 0; attempt < 100; ++attempt) {
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0)
            break;
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd_);
            fd_ = -1;
            if (err == EWOULDBLOCK)
                throw platform::Failure(kLogInUseText);
            break;
        }
        struct stat locked
        {
        }, named{};
        if (::fstat(fd_, &locked) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino)
            return;
        ::close(fd_);
        fd_ = -1;
    }
    path_.clear();
}

LogLock::~LogLock()
{
    if (fd_ < 0)
        return;
    // Removed while still held: no other diary can take it in between.
    ::unlink(path_.c_str());
    ::close(fd_);
}

bool isLogText(QStringView memoText)
{
    for (const QChar c : memoText)
        if (!isLineBreak(c) && !platform::isRepresentable(QString(c)))
            return false;
    return true;
}

QString toMemoText(std::string_view savedText)
{
    std::string lines;
    lines.reserve(savedText.size());
    for (std::size_t i = 0; i < savedText.size(); ++i) {
        const char c = savedText[i];
        if (c == '\r') {
            lines += '\n';
            if (i + 1 < savedText.size() && savedText[i + 1] == '\n')
                ++i;
        } else {
            lines += c;
        }
    }
    return platform::toUnicode(lines);
}

std::string toSavedText(const QString& memoText)
{
    QString lines;
    lines.reserve(memoText.size());
    for (qsizetype i = 0; i < memoText.size(); ++i) {
        const QChar c = memoText.at(i);
        if (isLineBreak(c)) {
            lines += QLatin1Char('\n');
            if (c == QLatin1Char('\r') && i + 1 < memoText.size() && memoText.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            lines += c;
        }
    }
    const AnsiText bytes = platform::fromUnicode(lines);
    std::string result;
    result.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        if (c == '\n')
            result += kLineEnd;
        else
            result += c;
    }
    return result;
}

std::size_t savedSize(QStringView memoText)
{
    std::size_t size = 0;
    for (qsizetype i = 0; i < memoText.size(); ++i) {
        const QChar c = memoText.at(i);
        if (isLineBreak(c)) {
            size += kLineEnd.size();
            if (c == QLatin1Char('\r') && i + 1 < memoText.size() && memoText.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            ++size;
        }
    }
    return size;
}

std::string lineAppendix(std::string_view savedText, std::string_view line)
{
    if (savedText.empty() || savedText.back() == '\n' || savedText.back() == '\r')
        return std::string(line) + std::string(kLineEnd);
    return std::string(kLineEnd) + std::string(line);
}

LogValues takeValues(const AnsiText& line0, const AnsiText& line4, const AnsiText& line5)
{
    return {platform::upperAsciiLetters(platform::cut(line0)), platform::cut(line4), platform::cut(line5)};
}

RegionalFormats regionalFormats(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return {QLocale::c(), QStringLiteral("M/d/yy"), QStringLiteral("h:mm:ss AP")};
    return {locale, withPlainSpaces(locale.dateFormat(QLocale::ShortFormat)),
            withPlainSpaces(withoutTimeZone(locale.timeFormat(QLocale::LongFormat)))};
}

QString dateText(const RegionalFormats& formats, const QDateTime& when)
{
    return formats.locale.toString(when.date(), formats.shortDate);
}

QString timeText(const RegionalFormats& formats, const QDateTime& when)
{
    return formats.locale.toString(when.time(), formats.longTime);
}

QString stampText(const RegionalFormats& formats, const QDateTime& when)
{
    QString date = dateText(formats, when);
    if (!platform::isRepresentable(date))
        date = QLocale::c().toString(when.date(), QStringLiteral("yyyy-MM-dd"));
    QString time = timeText(formats, when);
    if (!platform::isRepresentable(time))
        time = QLocale::c().toString(when.time(), QStringLiteral("HH:mm:ss"));
    return date + QLatin1Char(' ') + time;
}

QString clockText(const RegionalFormats& formats, const QDateTime& when)
{
    return dateText(formats, when) + QStringLiteral("  ") + timeText(formats, when);
}

} // namespace diary
