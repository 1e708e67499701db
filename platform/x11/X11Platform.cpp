/*
 * Points Qt's platform variable at xcb when it is unset, empty or names Wayland, keeping its value
 * as first given in one shared record until restoreGivenPlatform writes it back.
 */
#include "platform/x11/X11Platform.h"

#include <QByteArray>
#include <QtGlobal>
#include <optional>

namespace platform {
namespace {

struct GivenPlatform
{
    bool changed = false;
    std::optional<QByteArray> value; // nothing: not set
};

GivenPlatform& given()
{
    static GivenPlatform platform;
    return platform;
}

} // namespace

void useX11()
{
    const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
    if (asked.isEmpty() || asked.contains("wayland")) {
        GivenPlatform& g = given();
        if (!g.changed) {
            g.changed = true;
            // A variable that is set but empty is kept as empty, so restoring sets it again rather
            // than unsetting it.
            g.value = qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? std::optional<QByteArray>(asked)
                                                                   : std::nullopt;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
}

void restoreGivenPlatform()
{
    GivenPlatform& g = given();
    if (!g.changed)
        return;
    if (g.value)
        qputenv("QT_QPA_PLATFORM", *g.value);
    else
        qunsetenv("QT_QPA_PLATFORM");
    // Cleared so that a later useX11 records the value afresh.
    g = {};
}

} // namespace platform
