/*
 * Maps each system error number to the German text the programs report; several errors share one
 * text, and any error not listed becomes "I/O-Fehler" with a DOS-style code. IoFailure keeps the
 * raw error beside its text, and raiseIoError throws it.
 */
#include "platform/files/IoErrors.h"

#include <cerrno>

namespace platform {
namespace {

// DOS error codes, which "I/O-Fehler %d" reports for errors without a text of their own.
int dosCodeOf(int err)
{
    switch (err) {
    case EIO:
        return 29;
    case EXDEV:
        return 17;
    case EBUSY:
        return 32;
    case ENOTEMPTY:
        return 5;
    default:
        // Errors without a DOS equivalent are offset by 100, so an error number of 12 reads as
        // "I/O-Fehler 112".
        return 100 + err;
    }
}

} // namespace

std::string ioErrorText(int err)
{
    switch (err) {
    case ENOENT:
        return "Datei nicht gefunden";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return "Dateizugriff verweigert";
    case ENAMETOOLONG:
    case EINVAL:
    case ENOTDIR:
    case ELOOP:
        return "Ungültiger Dateiname";
    case EMFILE:
    case ENFILE:
        return "Zu viele Dateien geöffnet";
    case ENODEV:
    case ENXIO:
        return "Ungültiges Laufwerk";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return "Kapazität des Datenträgers erschöpft";
    default:
        return "I/O-Fehler " + std::to_string(dosCodeOf(err));
    }
}

// The text is derived from `err` here, so an IoFailure's text and error() always agree.
IoFailure::IoFailure(int err) : Failure(ioErrorText(err)), error_(err) {}

void raiseIoError(int err)
{
    throw IoFailure(err);
}

} // namespace platform
