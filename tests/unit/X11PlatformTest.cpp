// The programs choose X11 in a Wayland session and keep any other platform asked for; the
// choice given is put back for the programs they start.

#include "platform/x11/X11Platform.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

namespace {

TEST(X11Platform, ChoosesX11UnlessAnotherPlatformThanWaylandIsAsked)
{
    const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
    const struct
    {
        const char* asked; // nullptr: not set
        const char* chosen;
    } cases[] = {
        {nullptr, "xcb"},       {"", "xcb"},    {"wayland", "xcb"},         {"wayland;xcb", "xcb"},
        {"wayland-egl", "xcb"}, {"xcb", "xcb"}, {"offscreen", "offscreen"}, {"minimal", "minimal"},
    };
    for (const auto& c : cases) {
        if (c.asked)
            qputenv("QT_QPA_PLATFORM", c.asked);
        else
            qunsetenv("QT_QPA_PLATFORM");
        platform::useX11();
        EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray(c.chosen)) << (c.asked ? c.asked : "(not set)");
        // Once the platform is up, what the programs we start inherit is what we were given.
        platform::restoreGivenPlatform();
        EXPECT_EQ(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"), c.asked != nullptr);
        EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray(c.asked ? c.asked : ""));
    }
    qputenv("QT_QPA_PLATFORM", saved);
}

} // namespace
