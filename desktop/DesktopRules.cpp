#include "desktop/DesktopRules.h"

#include "platform/Files.h"

namespace desktop {

namespace {
constexpr const char* kThemeExtension = ".DSK";
}

bool isThemeTarget(const AnsiText& target)
{
    // The extension is what follows the last '.', unless a separator comes after it.
    const std::size_t mark = target.find_last_of(".:\\/");
    if (mark == AnsiText::npos || target[mark] != '.')
        return false;
    return platform::upperAsciiLetters(target.substr(mark)) == kThemeExtension;
}

QPoint centredPosition(QSize screen, QSize picture)
{
    return {(screen.width() - picture.width()) / 2, (screen.height() - picture.height()) / 2};
}

AnsiText firstArgument(const QStringList& arguments)
{
    const QString line = arguments.join(QLatin1Char(' '));
    qsizetype begin = 0;
    while (begin < line.size() && line[begin].unicode() <= 32)
        ++begin;
    qsizetype end = begin;
    while (end < line.size() && line[end].unicode() > 32)
        ++end;
    return platform::fileNameFromUnicode(line.mid(begin, end - begin));
}

} // namespace desktop
