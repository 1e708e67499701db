#include "platform/files/FileNames.h"

#include "platform/files/IoErrors.h"

#include <cerrno>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>

namespace platform {
namespace {

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A byte that is no UTF-8 travels in a QString as one of these lone surrogates.
constexpr char16_t kFirstEscape = 0xDC80, kLastEscape = 0xDCFF;

bool isEscape(char16_t unit)
{
    return unit >= kFirstEscape && unit <= kLastEscape;
}

// The length of the well-formed UTF-8 sequence at the start of `bytes` and its character, or 0.
std::size_t utf8Sequence(std::string_view bytes, char32_t& c)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80)
        return c = lead, 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, c = lead & 0x1F, min = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, c = lead & 0x0F, min = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, c = lead & 0x07, min = 0x10000;
    else
        return 0;
    if (bytes.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

bool nameExists(const QString& path)
{
    struct stat st
    {
    };
    return ::lstat(systemName(path).c_str(), &st) == 0;
}

// The names in a folder, each as it stands, whatever bytes it holds.
QStringList entriesOf(const QString& folder)
{
    QStringList names;
    DIR* dir = ::opendir(systemName(folder).c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            names.append(fromSystemName(name));
    }
    ::closedir(dir);
    return names;
}

// The name with its bytes as they stand: those above 127 carried as escapes.
QString rawSystemForm(std::string_view ansiName)
{
    QString raw;
    raw.reserve(static_cast<qsizetype>(ansiName.size()));
    for (const char b : ansiName) {
        const auto byte = static_cast<unsigned char>(b);
        raw.append(byte < 0x80 ? QChar(byte) : QChar(static_cast<char16_t>(kFirstEscape - 0x80 + byte)));
    }
    return raw;
}

// A program's name for a file in its own terms: the name read in Windows-1252, bytes that are
// no UTF-8 kept as they are. None when a character of the name has no byte there.
std::optional<AnsiText> exactAnsiName(const QString& name)
{
    for (const QChar c : name)
        if (!isEscape(c.unicode()) && !isRepresentable(QString(c)))
            return std::nullopt;
    return ansiName(name);
}

} // namespace

const AnsiText& wholeFileName(const AnsiText& name)
{
    if (name.size() > kMaxFileNameLength)
        raiseIoError(ENAMETOOLONG);
    return name;
}

AnsiText fileNameFromUnicode(const QString& name)
{
    const std::optional<AnsiText> ansi = exactAnsiName(name);
    if (!ansi)
        raiseIoError(EINVAL);
    return wholeFileName(*ansi);
}

QString fromSystemName(std::string_view bytes)
{
    QString name;
    name.reserve(static_cast<qsizetype>(bytes.size()));
    while (!bytes.empty()) {
        char32_t c = 0;
        std::size_t length = utf8Sequence(bytes, c);
        if (length == 0) {
            c = kFirstEscape - 0x80 + static_cast<unsigned char>(bytes.front());
            length = 1;
        }
        if (c >= 0x10000)
            name.append(QChar::fromUcs4(c));
        else
            name.append(QChar(static_cast<char16_t>(c)));
        bytes.remove_prefix(length);
    }
    return name;
}

std::string systemName(const QString& path)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(path.size()));
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path.at(i).unicode();
        if (isEscape(unit)) {
            bytes += static_cast<char>(unit - (kFirstEscape - 0x80));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < path.size() && path.at(i + 1).isLowSurrogate()) {
            appendUtf8(bytes, QChar::surrogateToUcs4(unit, path.at(i + 1).unicode()));
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            bytes += '?'; // half a character: nothing the system could name
        } else {
            appendUtf8(bytes, unit);
        }
    }
    return bytes;
}

AnsiText ansiName(const QString& path)
{
    AnsiText ansi;
    QString run;
    for (const QChar c : path) {
        if (isEscape(c.unicode())) {
            ansi += fromUnicode(run);
            run.clear();
            ansi += static_cast<char>(c.unicode() - (kFirstEscape - 0x80));
        } else {
            run.append(c);
        }
    }
    return ansi + fromUnicode(run);
}

QStringList commandLineArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(fromSystemName(argv[i]));
    return arguments;
}

QString nativePath(std::string_view ansiName)
{
    // The name as the program's code page reads it, in the system's UTF-8; failing that, its
    // bytes as they stand, for names made on a system of that code page.
    QString path = toUnicode(ansiName);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty() || nameExists(path))
        return path;
    QString raw = rawSystemForm(ansiName);
    raw.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (nameExists(raw))
        return raw;

    // Walk the parts, matching each one that does not exist under its exact name.
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList rawParts = raw.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString resolved = absolute ? QStringLiteral("/") : QString();
    const auto joined = [&resolved](const QString& part) {
        return resolved.isEmpty() || resolved.endsWith(QLatin1Char('/')) ? resolved + part
                                                                         : resolved + QLatin1Char('/') + part;
    };
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        QString next = joined(part);
        if (!nameExists(next) && part != QLatin1String(".") && part != QLatin1String("..")) {
            if (nameExists(joined(rawParts[i]))) {
                next = joined(rawParts[i]);
            } else {
                const QString base = resolved.isEmpty() ? QStringLiteral(".") : resolved;
                for (const QString& entry : entriesOf(base)) {
                    const std::optional<AnsiText> entryAnsi = exactAnsiName(entry);
                    if (entryAnsi && toUnicode(*entryAnsi).compare(part, Qt::CaseInsensitive) == 0) {
                        next = joined(entry);
                        break;
                    }
                }
            }
        }
        resolved = next;
    }
    if (path.endsWith(QLatin1Char('/')))
        resolved += QLatin1Char('/');
    return resolved;
}

} // namespace platform
