#include "WindowLookup.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <poll.h>
#include <vector>

namespace platform {
namespace {

// Windows of other programs can vanish at any moment between two requests; the default
// handler would end the whole program on the resulting BadWindow. Errors are recorded instead
// and each step looks at them.
int lastXError = 0;

int recordXError(Display*, XErrorEvent* event)
{
    lastXError = event->error_code;
    return 0;
}

using ErrorHandler = int (*)(Display*, XErrorEvent*);
ErrorHandler previousHandler = nullptr;

WindowLookup::DisplayLostAction displayLostAction = nullptr;

int displayLost(Display* d)
{
    displayLostAction(DisplayString(d));
    std::_Exit(1); // the action was to end the program; the connection is unusable anyway
}

// Frames of a reparenting window manager sit between the root and the client; virtual roots
// add a level or two more. Deeper than this no window manager nests its clients.
constexpr int kMaxFrameDepth = 4;

constexpr long kMaxPropertyLongs = 1 << 16;

struct Property
{
    Atom type = None;
    int format = 0;
    std::vector<unsigned char> bytes;
    unsigned long items = 0;
};

std::optional<Property> readProperty(Display* d, Window w, Atom name)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    lastXError = 0;
    const int status = XGetWindowProperty(d, w, name, 0, kMaxPropertyLongs, False, AnyPropertyType, &type,
                                          &format, &items, &after, &data);
    if (status != Success || lastXError != 0 || type == None) {
        if (data)
            XFree(data);
        return std::nullopt;
    }
    Property p;
    p.type = type;
    p.format = format;
    p.items = items;
    // Xlib hands 32-bit items back as longs.
    const std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
    if (data) {
        p.bytes.assign(data, data + items * unit);
        XFree(data);
    }
    return p;
}

std::vector<Window> windowList(Display* d, Window w, Atom name)
{
    std::vector<Window> result;
    const auto p = readProperty(d, w, name);
    if (!p || p->format != 32 || p->type != XA_WINDOW)
        return result;
    const auto* ids = reinterpret_cast<const long*>(p->bytes.data());
    for (unsigned long i = 0; i < p->items; ++i)
        result.push_back(static_cast<Window>(ids[i]));
    return result;
}

std::vector<Window> childrenTopFirst(Display* d, Window w)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    lastXError = 0;
    std::vector<Window> result;
    if (XQueryTree(d, w, &root, &parent, &children, &count) && lastXError == 0 && children)
        result.assign(children, children + count);
    if (children)
        XFree(children);
    // The server lists children from the bottom of the stack up.
    std::reverse(result.begin(), result.end());
    return result;
}

bool hasProperty(Display* d, Window w, Atom name)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    lastXError = 0;
    const int status =
        XGetWindowProperty(d, w, name, 0, 0, False, AnyPropertyType, &type, &format, &items, &after, &data);
    if (data)
        XFree(data);
    return status == Success && lastXError == 0 && type != None;
}

// The client window inside a frame: the first window below `w` that carries WM_STATE.
std::optional<Window> clientBelow(Display* d, Window w, Atom wmState, int depth)
{
    if (depth > kMaxFrameDepth)
        return std::nullopt;
    const std::vector<Window> children = childrenTopFirst(d, w);
    for (Window c : children)
        if (hasProperty(d, c, wmState))
            return c;
    for (Window c : children)
        if (const auto found = clientBelow(d, c, wmState, depth + 1))
            return found;
    return std::nullopt;
}

// STRING is Latin-1; COMPOUND_TEXT is Latin-1 too as long as it switches to no other character
// set, and a caption that does cannot be plain "Zentaro" anyway.
std::string utf8FromLatin1(const std::vector<unsigned char>& bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (const unsigned char c : bytes) {
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else {
            text += static_cast<char>(0xC0 | c >> 6);
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

} // namespace

// The atoms a lookup and a close request name, fetched once, in one round trip.
struct WindowLookup::Atoms
{
    Atom wmState, netWmName, utf8, clientListStacking, clientList, protocols, deleteWindow;
};

namespace {

WindowLookup::Atoms fetchAtoms(Display* d)
{
    char* names[] = {const_cast<char*>("WM_STATE"),         const_cast<char*>("_NET_WM_NAME"),
                     const_cast<char*>("UTF8_STRING"),      const_cast<char*>("_NET_CLIENT_LIST_STACKING"),
                     const_cast<char*>("_NET_CLIENT_LIST"), const_cast<char*>("WM_PROTOCOLS"),
                     const_cast<char*>("WM_DELETE_WINDOW")};
    Atom atoms[std::size(names)] = {};
    XInternAtoms(d, names, static_cast<int>(std::size(names)), False, atoms);
    return {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5], atoms[6]};
}

// The window's caption, in UTF-8, or nothing when it has none.
std::optional<std::string> captionOf(Display* d, Window w, const WindowLookup::Atoms& atoms)
{
    if (const auto p = readProperty(d, w, atoms.netWmName); p && p->type == atoms.utf8 && p->format == 8)
        return std::string(p->bytes.begin(), p->bytes.end());
    const auto old = readProperty(d, w, XA_WM_NAME);
    if (!old || old->format != 8)
        return std::nullopt;
    if (old->type == atoms.utf8)
        return std::string(old->bytes.begin(), old->bytes.end());
    return utf8FromLatin1(old->bytes);
}

} // namespace

WindowLookup::WindowLookup()
{
    display_ = XOpenDisplay(nullptr);
    if (display_)
        previousHandler = XSetErrorHandler(recordXError);
}

void WindowLookup::onDisplayLost(DisplayLostAction action)
{
    displayLostAction = action;
    XSetIOErrorHandler(action ? displayLost : nullptr);
}

std::string WindowLookup::displayName() const
{
    return display_ ? DisplayString(display_) : std::string();
}

const WindowLookup::Atoms& WindowLookup::atoms()
{
    if (!atoms_)
        atoms_ = std::make_unique<Atoms>(fetchAtoms(display_));
    return *atoms_;
}

WindowLookup::~WindowLookup()
{
    if (!display_)
        return;
    XCloseDisplay(display_);
    XSetErrorHandler(previousHandler);
}

std::string WindowLookup::requestedDisplayName()
{
    return XDisplayName(nullptr);
}

std::optional<WindowId> WindowLookup::findTopLevel(const std::string& caption)
{
    if (!display_)
        return std::nullopt;
    Display* d = display_;
    const Window root = DefaultRootWindow(d);
    const Atoms& a = atoms();

    // Each window is looked at as it is found, so that the search ends at the first caption
    // that matches without asking the server about the others.
    std::vector<Window> seen;
    const auto matches = [&](Window w) {
        if (std::find(seen.begin(), seen.end(), w) != seen.end())
            return false;
        seen.push_back(w);
        return captionOf(d, w, a) == caption;
    };
    // With a window manager its own client lists are the most reliable, topmost first; the
    // walk through the root's children follows for the windows it does not manage: hidden
    // ones, and all of them when no window manager runs.
    const std::vector<Window> stacking = windowList(d, root, a.clientListStacking);
    for (auto w = stacking.rbegin(); w != stacking.rend(); ++w)
        if (matches(*w))
            return *w;
    for (Window w : windowList(d, root, a.clientList))
        if (matches(w))
            return w;
    for (Window top : childrenTopFirst(d, root)) {
        const Window client =
            hasProperty(d, top, a.wmState) ? top : clientBelow(d, top, a.wmState, 0).value_or(top);
        if (matches(client))
            return client;
    }
    return std::nullopt;
}

CloseOutcome WindowLookup::requestClose(WindowId window, std::chrono::milliseconds bound)
{
    if (!display_)
        return CloseOutcome::Gone;
    Display* d = display_;
    const auto deadline = std::chrono::steady_clock::now() + bound;

    // Watch the window before asking, so that a quick close is not missed.
    lastXError = 0;
    XSelectInput(d, window, StructureNotifyMask);
    XWindowAttributes attributes{};
    // Its reply comes after any error of the selection before it.
    const Status known = XGetWindowAttributes(d, window, &attributes);
    if (!known || lastXError != 0)
        return CloseOutcome::Gone;
    const bool wasMapped = attributes.map_state != IsUnmapped;

    const Atom protocols = atoms().protocols;
    const Atom deleteWindow = atoms().deleteWindow;
    Atom* offered = nullptr;
    int count = 0;
    bool takesDelete = false;
    if (XGetWMProtocols(d, window, &offered, &count)) {
        takesDelete = std::find(offered, offered + count, deleteWindow) != offered + count;
        XFree(offered);
    }
    // A window that does not take the request could only be destroyed by force, which may
    // crash its program and lose its data; it is left alone.
    if (!takesDelete)
        return CloseOutcome::NotTaken;

    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = protocols;
    request.xclient.format = 32;
    request.xclient.data.l[0] = static_cast<long>(deleteWindow);
    request.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &request);
    XFlush(d);

    for (;;) {
        while (XPending(d) > 0) {
            XEvent event;
            XNextEvent(d, &event);
            if (event.type == DestroyNotify && event.xdestroywindow.window == window)
                return CloseOutcome::Closed;
            if (event.type == UnmapNotify && event.xunmap.window == window && wasMapped)
                return CloseOutcome::Closed;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return CloseOutcome::Ignored;
        pollfd connection{ConnectionNumber(d), POLLIN, 0};
        ::poll(&connection, 1, static_cast<int>(left.count()));
    }
}

} // namespace platform
