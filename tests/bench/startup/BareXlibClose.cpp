// The floor the start-up benchmark holds ztexit against: a plain Xlib client doing ztexit's job,
// finding the top-level window captioned "Zentaro" and asking it to close, waiting until it has.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const Window root = DefaultRootWindow(display);
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window target = 0;
    XQueryTree(display, root, &rootReturn, &parent, &children, &count);
    for (unsigned k = count; k-- > 0 && !target;) {
        char* name = nullptr;
        if (XFetchName(display, children[k], &name) && name) {
            if (std::strcmp(name, "Zentaro") == 0)
                target = children[k];
            XFree(name);
        }
    }
    XFree(children);
    if (target) {
        XSelectInput(display, target, StructureNotifyMask);
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = target;
        request.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        request.xclient.format = 32;
        request.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
        request.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, target, False, NoEventMask, &request);
        for (XEvent event; XNextEvent(display, &event) == 0;)
            if (event.type == DestroyNotify || event.type == UnmapNotify)
                break;
    }
    XCloseDisplay(display);
    return 0;
}
