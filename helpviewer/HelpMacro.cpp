/*
 * Splits one macro call such as JumpID("", "regie") into its name and argument strings, written
 * into the caller's HelpMacro as it goes. When the result is false, `macro` may already hold the
 * name and some arguments.
 */
#include "helpviewer/HelpMacro.h"

namespace help {
namespace {

bool isNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

bool parseMacro(const QString& text, HelpMacro& macro)
{
    const QString source = text.trimmed();
    int i = 0;
    while (i < source.size() && isNameCharacter(source[i]))
        ++i;
    macro.name = source.left(i);
    macro.arguments.clear();
    if (macro.name.isEmpty())
        return false;
    while (i < source.size() && source[i].isSpace())
        ++i;
    // The last character of the trimmed text must be ')', and everything between '(' and it is
    // split into arguments.
    if (i >= source.size() || source[i] != QLatin1Char('(') || !source.endsWith(QLatin1Char(')')))
        return false;
    const QString inside = source.mid(i + 1, source.size() - i - 2);
    // Blank parentheses give no arguments rather than one empty one.
    if (inside.trimmed().isEmpty())
        return true;

    int p = 0;
    for (;;) {
        while (p < inside.size() && inside[p].isSpace())
            ++p;
        QString argument;
        if (p < inside.size() && (inside[p] == QLatin1Char('"') || inside[p] == QLatin1Char('`'))) {
            // A quoted argument is kept exactly, with spaces and commas and without escapes: "F(a,
            // `b,c')" gives "a" and "b,c".
            const QChar close = inside[p] == QLatin1Char('"') ? QLatin1Char('"') : QLatin1Char('\'');
            const qsizetype end = inside.indexOf(close, p + 1);
            if (end < 0)
                return false;
            argument = inside.mid(p + 1, end - p - 1);
            p = static_cast<int>(end) + 1;
            while (p < inside.size() && inside[p].isSpace())
                ++p;
        } else {
            const qsizetype end = inside.indexOf(QLatin1Char(','), p);
            // A bare argument runs to the next comma and is trimmed, so a trailing comma adds an
            // empty last argument.
            argument = inside.mid(p, end < 0 ? -1 : end - p).trimmed();
            p = end < 0 ? static_cast<int>(inside.size()) : static_cast<int>(end);
        }
        macro.arguments << argument;
        if (p >= inside.size())
            return true;
        if (inside[p] != QLatin1Char(','))
            return false;
        ++p;
    }
}

} // namespace help
