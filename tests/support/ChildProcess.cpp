/*
 * Runs a piece of test code in a forked child and returns the text it produced. The child writes
 * that text into a pipe and leaves with _exit(0). The parent reads until end of file, reaps the
 * child, and gives back a "child ended:" text for a signal or a non-zero exit. dropRootRights() is
 * meant to run inside such a child: if it cannot switch to nobody it leaves with status 3, which
 * shows up as "child ended: exit 3".
 */
#include "tests/support/ChildProcess.h"

#include <exception>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

std::string runInChild(const std::function<std::string()>& body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "child ended: no pipe";
    const pid_t pid = ::fork();
    if (pid < 0)
        return "child ended: fork failed";
    if (pid == 0) {
        ::close(fds[0]);
        std::string result;
        try {
            result = body();
        } catch (const std::exception& e) {
            result = std::string("exception: ") + e.what();
        }
        const char* p = result.data();
        std::size_t left = result.size();
        // write() may take only part of the text, so the loop goes on from where it stopped. An
        // error ends the loop, and the parent gets what arrived.
        while (left > 0) {
            const ssize_t n = ::write(fds[1], p, left);
            if (n <= 0)
                break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        ::_exit(0); // no exit handlers: they belong to the parent
    }
    ::close(fds[1]);
    // The parent has closed its own write end, so read() returns 0 once the child exits. Without
    // that close, this loop would never end.
    std::string result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0)
            break;
        result.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        return "child ended: signal " + std::to_string(WTERMSIG(status));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child ended: exit " + std::to_string(WEXITSTATUS(status));
    return result;
}

void dropRootRights()
{
    if (::geteuid() != 0)
        return;
    constexpr uid_t nobody = 65534;
    // Groups and the group id must go before the user id, because a process that is no longer root
    // may not change them.
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
        ::_exit(3);
}

} // namespace testing_support
