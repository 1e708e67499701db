#include "platform/x11/WindowLookup.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <vector>

namespace platform {
namespace {

// The requests of one step go out together and their replies are collected afterwards, so a
// step costs one round trip to the server however many windows it asks about. Windows of other
// programs can vanish at any moment: a request about one that is gone gets an error instead of
// a reply, and counts as "nothing there".

WindowLookup::DisplayLostAction displayLostAction = nullptr;

// Frames of a reparenting window manager sit between the root and the client; virtual roots
// add a level or two more. Deeper than this no window manager nests its clients.
constexpr int kMaxFrameDepth = 4;

constexpr std::uint32_t kMaxPropertyLongs = 1 << 16;

template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPtr<Reply> owned(Reply* reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

std::string displayNameAsked()
{
    const char* name = std::getenv("DISPLAY");
    return name ? name : "";
}

// A reply that did not come: either the window was gone, or the connection broke, which ends
// the program through the action.
void checkConnection(xcb_connection_t* c)
{
    if (xcb_connection_has_error(c) && displayLostAction) {
        displayLostAction(displayNameAsked());
        std::_Exit(1); // the action was to end the program; the connection is unusable anyway
    }
}

xcb_get_property_cookie_t askProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name,
                                      std::uint32_t longs)
{
    return xcb_get_property(c, 0, w, name, XCB_ATOM_ANY, 0, longs);
}

ReplyPtr<xcb_get_property_reply_t> propertyReply(xcb_connection_t* c, xcb_get_property_cookie_t cookie)
{
    auto reply = owned(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply)
        checkConnection(c);
    return reply;
}

bool present(const ReplyPtr<xcb_get_property_reply_t>& reply)
{
    return reply && reply->type != XCB_ATOM_NONE;
}

std::vector<xcb_window_t> windowList(xcb_connection_t* c, xcb_get_property_cookie_t cookie)
{
    const auto reply = propertyReply(c, cookie);
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32)
        return {};
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return {ids, ids + xcb_get_property_value_length(reply.get()) / 4};
}

std::vector<xcb_window_t> childrenTopFirst(xcb_connection_t* c, xcb_query_tree_cookie_t cookie)
{
    const auto reply = owned(xcb_query_tree_reply(c, cookie, nullptr));
    if (!reply) {
        checkConnection(c);
        return {};
    }
    const xcb_window_t* children = xcb_query_tree_children(reply.get());
    // The server lists children from the bottom of the stack up.
    std::vector<xcb_window_t> result(children, children + xcb_query_tree_children_length(reply.get()));
    std::reverse(result.begin(), result.end());
    return result;
}

// Which of `windows` carry WM_STATE, the mark a window manager puts on its clients.
std::vector<bool> carryState(xcb_connection_t* c, const std::vector<xcb_window_t>& windows,
                             xcb_atom_t wmState)
{
    std::vector<xcb_get_property_cookie_t> cookies;
    for (xcb_window_t w : windows)
        cookies.push_back(askProperty(c, w, wmState, 0));
    std::vector<bool> result;
    for (const auto& cookie : cookies)
        result.push_back(present(propertyReply(c, cookie)));
    return result;
}

// The client window inside a frame: the first window below `w` that carries WM_STATE, the
// windows of one level before those below them.
std::optional<xcb_window_t> clientBelow(xcb_connection_t* c, xcb_window_t w, xcb_atom_t wmState, int depth)
{
    if (depth > kMaxFrameDepth)
        return std::nullopt;
    const std::vector<xcb_window_t> children = childrenTopFirst(c, xcb_query_tree(c, w));
    const std::vector<bool> marked = carryState(c, children, wmState);
    for (std::size_t k = 0; k < children.size(); ++k)
        if (marked[k])
            return children[k];
    for (xcb_window_t child : children)
        if (const auto found = clientBelow(c, child, wmState, depth + 1))
            return found;
    return std::nullopt;
}

// STRING is Latin-1; COMPOUND_TEXT is Latin-1 too as long as it switches to no other character
// set, and a caption that does is not one of the plain captions the programs look for anyway.
std::string utf8FromLatin1(const unsigned char* bytes, int length)
{
    std::string text;
    text.reserve(static_cast<std::size_t>(length));
    for (int k = 0; k < length; ++k) {
        const unsigned char c = bytes[k];
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else {
            text += static_cast<char>(0xC0 | c >> 6);
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

std::string bytesOf(const xcb_get_property_reply_t& reply)
{
    return {static_cast<const char*>(xcb_get_property_value(&reply)),
            static_cast<std::size_t>(xcb_get_property_value_length(&reply))};
}

} // namespace

// The atoms a lookup and a close request name, fetched once, in one round trip.
struct WindowLookup::Atoms
{
    xcb_atom_t wmState, netWmName, utf8, clientListStacking, clientList, protocols, deleteWindow;
};

namespace {

WindowLookup::Atoms fetchAtoms(xcb_connection_t* c)
{
    const char* names[] = {"WM_STATE",         "_NET_WM_NAME", "UTF8_STRING",     "_NET_CLIENT_LIST_STACKING",
                           "_NET_CLIENT_LIST", "WM_PROTOCOLS", "WM_DELETE_WINDOW"};
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const char* name : names)
        cookies.push_back(xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name));
    xcb_atom_t atoms[std::size(names)] = {};
    for (std::size_t k = 0; k < cookies.size(); ++k) {
        const auto reply = owned(xcb_intern_atom_reply(c, cookies[k], nullptr));
        if (!reply)
            checkConnection(c);
        atoms[k] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    return {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5], atoms[6]};
}

// The captions of `windows`, in UTF-8 (nothing for a window without one), asked all at once.
std::vector<std::optional<std::string>>
captionsOf(xcb_connection_t* c, const std::vector<xcb_window_t>& windows, const WindowLookup::Atoms& atoms)
{
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
    for (xcb_window_t w : windows)
        cookies.emplace_back(askProperty(c, w, atoms.netWmName, kMaxPropertyLongs),
                             askProperty(c, w, XCB_ATOM_WM_NAME, kMaxPropertyLongs));
    std::vector<std::optional<std::string>> captions;
    for (const auto& [netCookie, oldCookie] : cookies) {
        const auto net = propertyReply(c, netCookie);
        const auto old = propertyReply(c, oldCookie);
        if (present(net) && net->type == atoms.utf8 && net->format == 8)
            captions.emplace_back(bytesOf(*net));
        else if (!present(old) || old->format != 8)
            captions.emplace_back(std::nullopt);
        else if (old->type == atoms.utf8)
            captions.emplace_back(bytesOf(*old));
        else
            captions.emplace_back(
                utf8FromLatin1(static_cast<const unsigned char*>(xcb_get_property_value(old.get())),
                               xcb_get_property_value_length(old.get())));
    }
    return captions;
}

} // namespace

WindowLookup::WindowLookup()
{
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int k = 0; k < screen && roots.rem > 0; ++k)
        xcb_screen_next(&roots);
    if (roots.rem == 0) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    root_ = roots.data->root;
}

void WindowLookup::onDisplayLost(DisplayLostAction action)
{
    displayLostAction = action;
}

std::string WindowLookup::displayName() const
{
    return connection_ ? displayNameAsked() : std::string();
}

WindowLookup::~WindowLookup()
{
    if (connection_)
        xcb_disconnect(connection_);
}

std::string WindowLookup::requestedDisplayName()
{
    return displayNameAsked();
}

const WindowLookup::Atoms& WindowLookup::atoms()
{
    if (!atoms_)
        atoms_ = std::make_unique<Atoms>(fetchAtoms(connection_));
    return *atoms_;
}

std::optional<WindowId> WindowLookup::findTopLevel(const std::string& caption)
{
    if (!connection_)
        return std::nullopt;
    xcb_connection_t* c = connection_;
    const Atoms& a = atoms();

    // With a window manager its own client lists are the most reliable, topmost first; the
    // walk through the root's children follows for the windows it does not manage: hidden
    // ones, and all of them when no window manager runs.
    const auto stackingCookie = askProperty(c, root_, a.clientListStacking, kMaxPropertyLongs);
    const auto listCookie = askProperty(c, root_, a.clientList, kMaxPropertyLongs);
    const auto treeCookie = xcb_query_tree(c, root_);
    std::vector<xcb_window_t> candidates = windowList(c, stackingCookie);
    std::reverse(candidates.begin(), candidates.end());
    for (xcb_window_t w : windowList(c, listCookie))
        candidates.push_back(w);
    const std::vector<xcb_window_t> tops = childrenTopFirst(c, treeCookie);
    const std::vector<bool> marked = carryState(c, tops, a.wmState);
    for (std::size_t k = 0; k < tops.size(); ++k)
        candidates.push_back(marked[k] ? tops[k] : clientBelow(c, tops[k], a.wmState, 0).value_or(tops[k]));

    std::vector<xcb_window_t> unique;
    for (xcb_window_t w : candidates)
        if (std::find(unique.begin(), unique.end(), w) == unique.end())
            unique.push_back(w);
    const auto captions = captionsOf(c, unique, a);
    for (std::size_t k = 0; k < unique.size(); ++k)
        if (captions[k] == caption)
            return unique[k];
    return std::nullopt;
}

CloseOutcome WindowLookup::requestClose(WindowId id, std::chrono::milliseconds bound)
{
    if (!connection_)
        return CloseOutcome::Gone;
    xcb_connection_t* c = connection_;
    const auto window = static_cast<xcb_window_t>(id);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    const Atoms& a = atoms();

    // Watch the window before asking, so that a quick close is not missed; whether it is still
    // there, shown, and takes the request is asked in the same round trip.
    const std::uint32_t watch = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &watch);
    const auto attributesCookie = xcb_get_window_attributes(c, window);
    const auto protocolsCookie =
        xcb_get_property(c, 0, window, a.protocols, XCB_ATOM_ATOM, 0, kMaxPropertyLongs);
    const auto attributes = owned(xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
    const auto protocols = propertyReply(c, protocolsCookie);
    if (!attributes) {
        checkConnection(c);
        return CloseOutcome::Gone;
    }
    const bool wasMapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    bool takesDelete = false;
    if (present(protocols) && protocols->format == 32) {
        const auto* offered = static_cast<const xcb_atom_t*>(xcb_get_property_value(protocols.get()));
        const int count = xcb_get_property_value_length(protocols.get()) / 4;
        takesDelete = std::find(offered, offered + count, a.deleteWindow) != offered + count;
    }
    // A window that does not take the request could only be destroyed by force, which may
    // crash its program and lose its data; it is left alone.
    if (!takesDelete)
        return CloseOutcome::NotTaken;

    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.window = window;
    request.type = a.protocols;
    request.format = 32;
    request.data.data32[0] = a.deleteWindow;
    request.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&request));
    xcb_flush(c);

    for (;;) {
        while (const auto event = owned(xcb_poll_for_event(c))) {
            const auto type = event->response_type & 0x7F;
            if (type == XCB_DESTROY_NOTIFY &&
                reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get())->window == window)
                return CloseOutcome::Closed;
            if (type == XCB_UNMAP_NOTIFY && wasMapped &&
                reinterpret_cast<const xcb_unmap_notify_event_t*>(event.get())->window == window)
                return CloseOutcome::Closed;
        }
        checkConnection(c);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return CloseOutcome::Ignored;
        pollfd connection{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&connection, 1, static_cast<int>(left.count()));
    }
}

} // namespace platform
