#pragma once
// The failures of the file system as the programs report them: the German texts of the old
// system ("Datei nicht gefunden", "Dateizugriff verweigert"...), one for each system error.

#include "platform/core/Failure.h"

#include <string>

namespace platform {

// A failure of the file system: the text belongs to the system error, which callers that
// answer some causes apart (a full disk) can read.
class IoFailure : public Failure
{
public:
    explicit IoFailure(int err);
    int error() const { return error_; }

private:
    int error_;
};

// Raises the failure whose text belongs to the system error `err` ("Datei nicht gefunden"...).
[[noreturn]] void raiseIoError(int err);
// The text raiseIoError would raise for `err`.
std::string ioErrorText(int err);

} // namespace platform
