// Finding a top-level window by caption and asking it to close, against windows made here
// with their X11 properties set by hand: captions old and new, frames of a window manager,
// hidden windows, stacking order and windows that vanish.

#include "platform/x11/WindowLookup.h"
#include "tests/support/TestApp.h"
#include "tests/support/X11Session.h"

#include <QFile>
#include <cstring>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;
using platform::CloseOutcome;
using platform::WindowLookup;
using testing_support::X11Session;

const std::string kCaption = "Zentaro";

// A connection of our own that makes windows as other programs and window managers would.
class Windows
{
public:
    explicit Windows(const X11Session& session)
        : display_(XOpenDisplay(session.display().toLocal8Bit().constData()))
    {
        if (!display_)
            throw std::runtime_error("no display");
        qputenv("DISPLAY", session.display().toLocal8Bit());
        // Destroying a window destroys its children with it, and asking about a window that is
        // gone is what some checks do: neither may end the test.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~Windows() { XCloseDisplay(display_); }

    Window make(Window parent = 0, bool mapped = true)
    {
        const Window w = XCreateSimpleWindow(display_, parent ? parent : root(), 10, 10, 100, 50, 0, 0, 0);
        if (mapped)
            XMapWindow(display_, w);
        made_.push_back(w);
        XSync(display_, False);
        return w;
    }
    void netName(Window w, const char* utf8)
    {
        XChangeProperty(display_, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8), static_cast<int>(std::strlen(utf8)));
        XSync(display_, False);
    }
    void oldName(Window w, const char* latin1)
    {
        XStoreName(display_, w, latin1);
        XSync(display_, False);
    }
    // A shown top-level window with either name property, or both, or none (nullptr).
    Window named(const char* utf8, const char* latin1)
    {
        const Window w = make();
        if (utf8)
            netName(w, utf8);
        if (latin1)
            oldName(w, latin1);
        return w;
    }
    // What a window manager puts on the clients it manages.
    void managed(Window w)
    {
        const long state[2] = {1, 0};
        XChangeProperty(display_, w, atom("WM_STATE"), atom("WM_STATE"), 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(state), 2);
        XSync(display_, False);
    }
    void clientList(const std::vector<Window>& clients)
    {
        std::vector<long> ids(clients.begin(), clients.end());
        XChangeProperty(display_, root(), atom("_NET_CLIENT_LIST"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(ids.data()), static_cast<int>(ids.size()));
        XSync(display_, False);
    }
    void raise(Window w)
    {
        XRaiseWindow(display_, w);
        XSync(display_, False);
    }
    void destroy(Window w)
    {
        XDestroyWindow(display_, w);
        std::erase(made_, w);
        XSync(display_, False);
    }
    bool exists(Window w)
    {
        XWindowAttributes a{};
        return XGetWindowAttributes(display_, w, &a) != 0;
    }
    // Removes every window made so far and the client list.
    void clear()
    {
        for (Window w : made_)
            XDestroyWindow(display_, w);
        made_.clear();
        XDeleteProperty(display_, root(), atom("_NET_CLIENT_LIST"));
        XSync(display_, False);
    }

private:
    Window root() const { return DefaultRootWindow(display_); }
    Atom atom(const char* name) { return XInternAtom(display_, name, False); }

    Display* display_;
    std::vector<Window> made_;
};

TEST(WindowLookup, MatchesTheCaptionExactlyInEitherNameProperty)
{
    struct Case
    {
        const char* what;
        const char* netName; // nullptr: none
        const char* oldName; // nullptr: none
        bool found;
    };
    const Case cases[] = {
        {"UTF-8 name", "Zentaro", nullptr, true},
        {"old name only", nullptr, "Zentaro", true},
        {"both", "Zentaro", "Zentaro", true},
        {"trailing blank", "Zentaro ", nullptr, false},
        {"other case", "zentaro", nullptr, false},
        {"longer", "Zentaro 2", nullptr, false},
        {"empty", "", nullptr, false},
        {"the UTF-8 name is the one shown", "Anders", "Zentaro", false},
        {"no name at all", nullptr, nullptr, false},
    };
    const X11Session session;
    Windows windows(session);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Window w = windows.named(c.netName, c.oldName);
        WindowLookup lookup;
        ASSERT_TRUE(lookup.isOpen());
        const auto found = lookup.findTopLevel(kCaption);
        EXPECT_EQ(found.has_value(), c.found);
        if (found) {
            EXPECT_EQ(*found, w);
        }
        windows.clear();
    }
}

// The old name property holds Latin-1; the caption asked for is UTF-8.
TEST(WindowLookup, ACaptionBeyondAsciiMatchesInEitherEncoding)
{
    struct Case
    {
        const char* what;
        const char* netName;
        const char* oldName;
        bool found;
    };
    const Case cases[] = {
        {"UTF-8 name", "R\xC3\xA4tsel \xC3\xBF", nullptr, true},
        {"Latin-1 old name", nullptr, "R\xE4tsel \xFF", true},
        {"UTF-8 bytes in the Latin-1 property", nullptr, "R\xC3\xA4tsel \xC3\xBF", false},
    };
    const X11Session session;
    Windows windows(session);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Window w = windows.named(c.netName, c.oldName);
        const auto found = WindowLookup().findTopLevel("R\xC3\xA4tsel \xC3\xBF");
        EXPECT_EQ(found, c.found ? std::optional<platform::WindowId>(w) : std::nullopt);
        windows.clear();
    }
}

TEST(WindowLookup, FindsTopLevelWindowsWhereverTheyAreAndOnlyThose)
{
    const X11Session session;
    Windows windows(session);

    // Hidden windows count.
    {
        const Window hidden = windows.make(0, false);
        windows.oldName(hidden, "Zentaro");
        WindowLookup lookup;
        EXPECT_EQ(lookup.findTopLevel(kCaption), std::optional<platform::WindowId>(hidden));
        windows.clear();
    }
    // Inside the frame of a window manager, the client is found.
    {
        const Window frame = windows.make();
        const Window inner = windows.make(frame);
        const Window client = windows.make(inner);
        windows.managed(client);
        windows.netName(client, "Zentaro");
        WindowLookup lookup;
        EXPECT_EQ(lookup.findTopLevel(kCaption), std::optional<platform::WindowId>(client));
        windows.clear();
    }
    // A window inside another program's top-level window is no top-level window.
    {
        const Window other = windows.make();
        windows.managed(other);
        windows.netName(other, "Anders");
        const Window child = windows.make(other);
        windows.netName(child, "Zentaro");
        const Window unmanagedTop = windows.make();
        windows.netName(unmanagedTop, "Auch anders");
        windows.netName(windows.make(unmanagedTop), "Zentaro");
        WindowLookup lookup;
        EXPECT_EQ(lookup.findTopLevel(kCaption), std::nullopt);
        windows.clear();
    }
    // A window manager's client list is believed, deeply nested clients and stale ids alike.
    {
        Window deep = windows.make();
        for (int level = 0; level < 7; ++level)
            deep = windows.make(deep);
        windows.netName(deep, "Zentaro");
        const Window gone = windows.make();
        windows.destroy(gone);
        windows.clientList({gone, deep});
        WindowLookup lookup;
        EXPECT_EQ(lookup.findTopLevel(kCaption), std::optional<platform::WindowId>(deep));
        windows.clear();
    }
}

TEST(WindowLookup, OfTwoWindowsFindsTheTopmost)
{
    const X11Session session;
    Windows windows(session);
    const Window first = windows.make();
    windows.netName(first, "Zentaro");
    const Window second = windows.make();
    windows.netName(second, "Zentaro");
    EXPECT_EQ(WindowLookup().findTopLevel(kCaption), std::optional<platform::WindowId>(second));
    windows.raise(first);
    EXPECT_EQ(WindowLookup().findTopLevel(kCaption), std::optional<platform::WindowId>(first));
}

TEST(WindowLookup, CloseRequestOutcomes)
{
    const X11Session session;
    Windows windows(session);

    // Without WM_DELETE_WINDOW there is no polite way; the window is not destroyed by force.
    const Window deaf = windows.make();
    windows.netName(deaf, "Zentaro");
    WindowLookup lookup;
    EXPECT_EQ(lookup.requestClose(deaf, 2s), CloseOutcome::NotTaken);
    EXPECT_TRUE(windows.exists(deaf));

    const Window gone = windows.make();
    windows.destroy(gone);
    EXPECT_EQ(lookup.requestClose(gone, 2s), CloseOutcome::Gone);

    // A real program that closes, and one that ignores the request.
    for (const bool ignores : {false, true}) {
        SCOPED_TRACE(ignores ? "ignores" : "closes");
        const QString log = testing_support::makeTempDir() + "/window.log";
        QStringList args{
            testing_support::sourcePath(QStringLiteral("tests/x11/fixtures/captioned_window.py")), log,
            QStringLiteral("--title"), QStringLiteral("Tk")};
        if (ignores)
            args << QStringLiteral("--ignore-close");
        testing_support::Process program(QStringLiteral("python3"), args, session.env());
        const QString id = session.waitForWindow(QStringLiteral("Tk"), 60000);
        ASSERT_FALSE(id.isEmpty());
        const auto window = WindowLookup().findTopLevel("Tk");
        ASSERT_TRUE(window.has_value());
        EXPECT_EQ(WindowLookup().requestClose(*window, 3s),
                  ignores ? CloseOutcome::Ignored : CloseOutcome::Closed);
        // The one that ignores it noted the request before it still runs a moment later.
        if (ignores) {
            EXPECT_TRUE(testing_support::waitUntil(
                [&] { return testing_support::readFile(log).find("close") != std::string::npos; }, 60000));
        }
        EXPECT_EQ(program.waitFor(ignores ? 100ms : 60s).has_value(), !ignores);
    }
}

} // namespace
