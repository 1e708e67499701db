#pragma once
// Files that go with the viewer however it ends while it can still run code: at a normal end,
// at exit() (which Qt calls when the display goes away) and at SIGTERM, SIGHUP and SIGINT,
// after which the signal ends the process as it would have. A file is removed only while it is
// still the one that was registered, never one that another viewer put in its place.

#include <QString>

namespace help {

// Registers `path` (at most a few files at a time); later registrations go first.
void removeAtEnd(const QString& path);
// Removes `path` now, if it is still the registered file, and forgets it.
void removeNow(const QString& path);

} // namespace help
