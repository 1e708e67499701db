#pragma once
// Finding another program's top-level window by its caption and asking it to close, on X11.
// A caption is the window's _NET_WM_NAME (UTF-8) or, when it has none, its WM_NAME. Hidden
// (unmapped) windows count as much as shown ones, with or without a window manager.
//
// Plain XCB and the standard library, no Qt: a program that closes another through it loads Qt
// only when it has a box to show.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct xcb_connection_t;

namespace platform {

using WindowId = unsigned long;

enum class CloseOutcome {
    Closed,   // the window was destroyed or unmapped within the bound
    Ignored,  // the request went out but the window was still there when the bound passed
    NotTaken, // the window does not take WM_DELETE_WINDOW: nothing was sent
    Gone,     // the window no longer existed
};

class WindowLookup
{
public:
    // Connects to the display that DISPLAY names; see isOpen().
    WindowLookup();
    ~WindowLookup();
    WindowLookup(const WindowLookup&) = delete;
    WindowLookup& operator=(const WindowLookup&) = delete;

    bool isOpen() const { return connection_ != nullptr; }
    // The name of the display connected to (as DISPLAY names it); empty when none is.
    std::string displayName() const;

    // What happens when the connection to the display breaks (the server ends, the network
    // goes) during any request: `action` is called and must end the program. Without one, the
    // lookup goes on as if every window were gone.
    using DisplayLostAction = void (*)(const std::string& displayName);
    static void onDisplayLost(DisplayLostAction action);
    // The name of the display asked for (for the message when it cannot be opened).
    static std::string requestedDisplayName();

    // The first top-level window, topmost first, whose caption is exactly `caption` (UTF-8).
    std::optional<WindowId> findTopLevel(const std::string& caption);

    // Sends the window the close request and waits until it has been handled (the window is
    // destroyed or unmapped), at most `bound`, so that a window that ignores it cannot hold
    // the caller.
    CloseOutcome requestClose(WindowId window, std::chrono::milliseconds bound);

    struct Atoms;

private:
    const Atoms& atoms();

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::unique_ptr<Atoms> atoms_;
};

} // namespace platform
