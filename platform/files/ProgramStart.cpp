#include "platform/files/ProgramStart.h"

#include "platform/files/FileNames.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

bool isExecutableFile(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The file the program word names: a path as it stands (DOS separators and letter case
// matched as for every file), or the first match in PATH.
std::string locateProgram(const std::string& word)
{
    if (word.find('/') != std::string::npos || word.find('\\') != std::string::npos)
        return systemName(nativePath(word));
    const std::string program = QFile::encodeName(toUnicode(word)).toStdString();
    const char* pathVariable = std::getenv("PATH");
    const std::string path = pathVariable ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = path.find(':', begin);
        std::string dir = path.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + '/' + program;
        if (isExecutableFile(candidate))
            return candidate;
        if (end == std::string::npos)
            return {};
        begin = end + 1;
    }
}

} // namespace

std::vector<std::string> splitCommandLine(const AnsiText& commandLine)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : commandLine) {
        if (c == ' ' || c == '\t') {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

std::vector<std::string> commandWords(const AnsiText& commandLine)
{
    // A chosen program's folder may hold blanks ("Meine Programme"): a line that names an
    // existing program file as a whole is that program alone.
    const bool path = commandLine.find('/') != AnsiText::npos || commandLine.find('\\') != AnsiText::npos;
    if (path && commandLine.find_first_of(" \t") != AnsiText::npos &&
        isExecutableFile(systemName(nativePath(commandLine))))
        return {commandLine};
    return splitCommandLine(commandLine);
}

void startProgram(const AnsiText& commandLine)
{
    const std::vector<std::string> words = commandWords(commandLine);
    if (words.empty())
        return;
    const std::string program = locateProgram(words.front());
    if (program.empty())
        return;

    // Everything the child needs is made before fork: between fork and exec only calls that
    // are safe in a copy of a threaded process are made.
    std::vector<std::string> args{program};
    for (std::size_t i = 1; i < words.size(); ++i)
        args.push_back(QFile::encodeName(toUnicode(words[i])).toStdString());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string shell = "/bin/sh";
    std::vector<char*> scriptArgv{shell.data()};
    scriptArgv.insert(scriptArgv.end(), argv.begin(), argv.end());

    // Two forks: the middle process ends at once and is reaped here, so the program itself is
    // never our child and leaves no zombie behind.
    const pid_t middle = ::fork();
    if (middle < 0)
        return;
    if (middle == 0) {
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild != 0)
            ::_exit(0);
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0 && null != 0) {
            ::dup2(null, 0);
            ::close(null);
        }
        ::close_range(3, ~0U, 0);
        ::execv(argv[0], argv.data());
        if (errno == ENOEXEC) // a script without an interpreter line runs as the shell would run it
            ::execv(scriptArgv[0], scriptArgv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace platform
