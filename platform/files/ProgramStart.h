#pragma once
// Starting a program from a command line, as a desktop starts one: the line is split at blanks
// and tabs (no shell, no quoting), the first word is the program (searched in PATH unless it is
// a path), the rest its arguments. A line that as a whole is the path of a program file names
// that program, blanks and all. The program runs detached in a session of its own, with
// /dev/null as its input and none of our files open but standard output and error. Nothing
// waits for it and nothing reports whether it started.

#include "platform/core/AnsiText.h"

#include <string>
#include <vector>

namespace platform {

// The words of a command line, split at blanks and tabs.
std::vector<std::string> splitCommandLine(const AnsiText& commandLine);
// The words startProgram starts: the whole line when it is the path of a program file, else
// the line split.
std::vector<std::string> commandWords(const AnsiText& commandLine);

// Starts the command line; an empty line or a program that cannot be started does nothing.
void startProgram(const AnsiText& commandLine);

} // namespace platform
