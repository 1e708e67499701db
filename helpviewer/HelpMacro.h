#pragma once
// The help macros a caller may send, written as a call: JumpID("", "regie").

#include <QString>
#include <QStringList>

namespace help {

struct HelpMacro
{
    QString name;
    QStringList arguments;
};

// Reads one macro call: a name, then in parentheses arguments separated by commas, each one in
// double quotes, in `...' quotes or bare. False when the text is no such call.
bool parseMacro(const QString& text, HelpMacro& macro);

} // namespace help
