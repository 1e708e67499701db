/*
 * Keeps up to four registered paths in a fixed table, each with the device and inode it had when
 * registered, and removes those still matching at atexit or at SIGTERM, SIGHUP or SIGINT. The
 * table is plain bytes because the signal handler reads it. After removing, the handler restores
 * the default action and raises the signal again, so the process ends as that signal would have
 * ended it.
 */
#include "helpviewer/RemovedAtEnd.h"

#include <QFile>
#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace help {
namespace {

constexpr std::array<int, 3> kEndingSignals = {SIGTERM, SIGHUP, SIGINT};

// Read from a signal handler: plain bytes, no allocation.
struct Entry
{
    char path[4096];
    dev_t device;
    ino_t inode;
    volatile sig_atomic_t used;
};
// Four slots; a registration is silently dropped when all of them are used.
std::array<Entry, 4> entries{};

void removeEntry(Entry& entry)
{
    struct stat info
    {
    };
    // lstat, so a symlink at the path is compared itself; a file of another device or inode is
    // left in place.
    if (::lstat(entry.path, &info) == 0 && info.st_dev == entry.device && info.st_ino == entry.inode)
        ::unlink(entry.path);
    entry.used = 0;
}

// Only calls that are safe in a signal handler.
void removeAll()
{
    // Walked backwards, so the last registered path is removed first.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->used)
            removeEntry(*it);
}

extern "C" void removeAtSignal(int signal)
{
    removeAll();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

extern "C" void removeAtExit()
{
    removeAll();
}

void installOnce()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    std::atexit(removeAtExit);
    struct sigaction action
    {
    };
    action.sa_handler = removeAtSignal;
    sigemptyset(&action.sa_mask);
    // All three signals are blocked while the handler runs, so a second one cannot interrupt the
    // removal.
    for (int signal : kEndingSignals)
        sigaddset(&action.sa_mask, signal);
    for (int signal : kEndingSignals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace

void removeAtEnd(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {
    };
    // The name and its terminating NUL must fit in the 4096 bytes; paths that are too long or do
    // not exist are not registered.
    if (std::size_t(name.size()) >= sizeof(Entry::path) || ::lstat(name.constData(), &info) != 0)
        return;
    for (Entry& entry : entries) {
        if (entry.used)
            continue;
        std::memcpy(entry.path, name.constData(), std::size_t(name.size()) + 1);
        entry.device = info.st_dev;
        entry.inode = info.st_ino;
        entry.used = 1;
        installOnce();
        return;
    }
}

void removeNow(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    for (Entry& entry : entries)
        if (entry.used && name == entry.path)
            removeEntry(entry);
}

} // namespace help
