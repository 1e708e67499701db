/*
 * Steers Qt to its xcb plugin unless another, non-Wayland platform was asked for.
 */
#include "X11Platform.h"

#include <QByteArray>
#include <QtGlobal>

namespace platform {

void useX11()
{
    const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
    if (asked.isEmpty() || asked.contains("wayland"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace platform
