/*
 * Widget-free rules of the desktop window, computed from sizes and argument strings alone.
 */
#include "desktop/DesktopRules.h"

#include "platform/files/FileNames.h"

namespace desktop {

QPoint centredPosition(QSize screen, QSize picture)
{
    return {(screen.width() - picture.width()) / 2, (screen.height() - picture.height()) / 2};
}

AnsiText firstArgument(const QStringList& arguments)
{
    const QString line = arguments.join(QLatin1Char(' '));
    qsizetype begin = 0;
    // Example: {"", "a.dsk", "b"} joins to " a.dsk b"; begin skips the leading blank, end stops at
    // the next one, giving a.dsk.
    while (begin < line.size() && line[begin].unicode() <= 32)
        ++begin;
    qsizetype end = begin;
    while (end < line.size() && line[end].unicode() > 32)
        ++end;
    return platform::fileNameFromUnicode(line.mid(begin, end - begin));
}

} // namespace desktop
