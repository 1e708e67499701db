#include "platform/x11/WindowFrame.h"

#include <QApplication>
#include <QChildEvent>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QWidget>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <array>

namespace platform {
namespace {

// The Motif hints: which functions the window manager offers and which decorations it draws.
constexpr long kHintFunctions = 1L << 0;
constexpr long kHintDecorations = 1L << 1;
constexpr long kFunctionMove = 1L << 2;
constexpr long kFunctionClose = 1L << 5;
constexpr long kDecorationBorder = 1L << 1;
constexpr long kDecorationTitle = 1L << 3;
constexpr long kDecorationMenu = 1L << 4;

Display* x11Display()
{
    const auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->display() : nullptr;
}

void writeMotifHints(QWidget& window, BorderIcons icons)
{
    Display* display = x11Display();
    if (!display)
        return;
    const bool menu = icons == BorderIcons::SystemMenu;
    // flags, functions, decorations, input mode, status; longs as Xlib wants 32-bit items.
    std::array<long, 5> hints{kHintFunctions | kHintDecorations, kFunctionMove | (menu ? kFunctionClose : 0),
                              kDecorationBorder | kDecorationTitle | (menu ? kDecorationMenu : 0), 0, 0};
    const auto id = static_cast<Window>(window.winId());
    const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, id, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints.data()), static_cast<int>(hints.size()));
    // Window managers that give the decoration bits no weight of their own (openbox draws a
    // caption with all its buttons or none) offer neither minimise nor maximise for a toolbar:
    // it comes first, the type Qt chose stays as the fallback.
    const Atom typeProperty = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    std::array<Atom, 2> types{XInternAtom(display, "_NET_WM_WINDOW_TYPE_TOOLBAR", False),
                              XInternAtom(display,
                                          window.windowType() == Qt::Tool ? "_NET_WM_WINDOW_TYPE_UTILITY"
                                                                          : "_NET_WM_WINDOW_TYPE_DIALOG",
                                          False)};
    XChangeProperty(display, id, typeProperty, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(types.data()), static_cast<int>(types.size()));
    // Out before Qt maps the window on its own connection's queue.
    XFlush(display);
}

// Writes the hints each time the window is about to be shown: Qt writes its own whenever it
// makes the native window or changes its flags. A window manager hands the keyboard to a
// toolbar neither when it appears nor when it is clicked: the window asks for it then.
class FrameHints final : public QObject
{
public:
    FrameHints(QWidget& window, BorderIcons icons) : QObject(&window), window_(window), icons_(icons) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::Show) {
            writeMotifHints(window_, icons_);
            window_.activateWindow();
        } else if (event->type() == QEvent::ChildAdded) {
            watchClicks(static_cast<QChildEvent*>(event)->child());
        } else if (event->type() == QEvent::MouseButtonPress) {
            // Asked on every click: Qt may still count the window as active after a modal
            // dialog gave the keyboard elsewhere, while the window manager has moved it on.
            window_.activateWindow();
        }
        return false;
    }

    void watchClicks(QObject* object)
    {
        if (!object->isWidgetType())
            return;
        object->installEventFilter(this);
        for (QObject* child : object->children())
            watchClicks(child);
    }

private:
    QWidget& window_;

private:
    BorderIcons icons_;
};

// A window whose frame is already set is left as it is.
constexpr const char* kFramedProperty = "platform_fixedFrame";

// Applies the frame when a dialog is polished, which happens before it is first shown (and
// before its flags could no longer be changed without hiding it).
class DialogFrames final : public QObject
{
public:
    explicit DialogFrames(BorderIcons icons) : QObject(qApp), icons_(icons) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog && dialog->isWindow() && !dialog->isVisible() &&
                !dialog->property(kFramedProperty).isValid())
                setFixedFrame(*dialog, icons_);
        }
        return false;
    }

private:
    BorderIcons icons_;
};

} // namespace

void frameEveryDialog(BorderIcons icons)
{
    qApp->installEventFilter(new DialogFrames(icons));
}

void setFixedFrame(QWidget& window, BorderIcons icons)
{
    window.setProperty(kFramedProperty, true);
    Qt::WindowFlags flags = (window.windowFlags() & Qt::WindowType_Mask) | Qt::CustomizeWindowHint |
                            Qt::WindowTitleHint | (window.windowFlags() & Qt::WindowStaysOnTopHint);
    if (icons == BorderIcons::SystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    window.setWindowFlags(flags);
    auto* hints = new FrameHints(window, icons);
    hints->watchClicks(&window);
}

} // namespace platform
