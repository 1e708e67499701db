#pragma once
// What the window manager draws around a window: a fixed frame with a caption, and which
// border icons it carries. Qt states its window flags to the window manager only partly
// (a frame without any border icon gets none of the decoration hints that current window
// managers read), so the hints are set here as well.

class QWidget;

namespace platform {

enum class BorderIcons {
    None,      // caption only: no system menu, no minimise, maximise or close
    SystemMenu // the system menu, whose only command here is close
};

// Gives `window` a fixed frame with the border icons given, from its next showing on.
void setFixedFrame(QWidget& window, BorderIcons icons);

// Gives every dialog window of the program that has no frame set of its own (message boxes
// above all, which are made where they are shown) a fixed frame with `icons`, as it is first
// shown.
void frameEveryDialog(BorderIcons icons);

} // namespace platform
