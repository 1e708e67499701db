#include "DiaryLog.h"

#include "platform/Failure.h"
#include "platform/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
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

AnsiText initialPassword()
{
    QString value = qEnvironmentVariable(kPasswordVariable);
    const qsizetype end = value.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (end >= 0)
        value.truncate(end);
    if (value.isEmpty())
        return kDefaultPassword;
    return platform::cut(platform::fromUnicode(value));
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
    const QString path = platform::nativePath(LogFileName);
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        if (!target.isEmpty())
            return target;
    }
    return path;
}

bool logExists()
{
    return platform::isPlainFile(logFilePath());
}

void writeTemplate(const AnsiText& password)
{
    platform::replaceFileContent(logFilePath(), logTemplate(password), NewLogMode);
}

std::string normaliseLoaded(std::string_view fileBytes)
{
    if (fileBytes.size() > MaxLogBytes)
        throw platform::Failure(TooLargeText);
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
    if (result.size() > MaxLogBytes)
        throw platform::Failure(TooLargeText);
    return result;
}

std::string readLog()
{
    std::string bytes;
    try {
        platform::InputFile file(logFilePath());
        // One byte beyond the limit is enough to know the file is too large.
        bytes.resize(MaxLogBytes + 1);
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
    try {
        platform::replaceFileContent(logFilePath(), savedText, NewLogMode);
    } catch (const platform::Failure&) {
        // As at load: the message names the file that could not be written.
        throw platform::Failure(kCannotCreate);
    }
}

LogLock::LogLock()
{
    const QString folder = QFileInfo(logFilePath()).absolutePath();
    fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or locked (a file system without locks) is no sign of
    // another diary; the log is used as it always was.
    if (fd_ < 0)
        return;
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
        return;
    const int err = errno;
    ::close(fd_);
    fd_ = -1;
    if (err == EWOULDBLOCK)
        throw platform::Failure(LogInUseText);
}

LogLock::~LogLock()
{
    if (fd_ >= 0)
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
