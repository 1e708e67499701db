// ztexit: finds the running desktop by its window caption and asks it to close, or tells the
// user that none runs. It has no window of its own, takes no arguments, writes nothing and
// always ends with exit code 0.
//
// Finding and closing the desktop takes nothing but XCB. The error box needs Qt; it lives in a
// module that is loaded only when the box must be shown.

#include "exitutil/NotFoundBox.h"
#include "platform/x11/WindowLookup.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

const std::string kDesktopCaption = "Zentaro";

// Where the box's module lies, relative to the folder that holds this program: the same in the
// build tree and in an installation.
constexpr char kBoxModulePath[] = ZT_EXIT_BOX_MODULE;

// The desktop ends at once on the request; a window that ignores it must not keep us here.
constexpr std::chrono::seconds kCloseBound{5};

std::string searchedDisplay;

// The display went away while we were at work: nothing is left to do or show but this line.
[[noreturn]] void displayLost(const std::string& displayName)
{
    std::fprintf(stderr, "ztexit: Verbindung zum X-Display \"%s\" verloren\n", displayName.c_str());
    std::fflush(stderr);
    std::_Exit(0);
}

void searchedDisplayLost()
{
    displayLost(searchedDisplay);
}

// The folder that holds this program, wherever it was started from and through whichever link.
std::string programFolder()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    const std::string program(path, static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/') + 1);
}

// Loads the box's module from its fixed place beside this program, never from a search path:
// the current folder or the environment must not decide what code runs here.
ztexit::ShowNotFound loadBox(std::string& failure)
{
    const std::string folder = programFolder();
    if (folder.empty()) {
        failure = "der Ort des Programms ist unbekannt";
        return nullptr;
    }
    const std::string module = folder + kBoxModulePath;
    // Kept loaded to the end: Qt's clean-up at exit runs code of the module.
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        failure = ::dlerror();
        return nullptr;
    }
    auto* show = reinterpret_cast<ztexit::ShowNotFound>(::dlsym(handle, ztexit::kShowNotFoundSymbol));
    if (!show)
        failure = ::dlerror();
    return show;
}

void showNotFound(const std::string& displayName)
{
    searchedDisplay = displayName;
    std::string failure;
    if (const auto show = loadBox(failure)) {
        show(searchedDisplayLost);
        return;
    }
    // Without the box the user still learns what happened, in the one line there is room for.
    std::fprintf(stderr, "ztexit: %s (die Meldung kann nicht gezeigt werden: %s)\n", ztexit::kNotFoundText,
                 failure.c_str());
}

} // namespace

int main()
{
    platform::WindowLookup::onDisplayLost(displayLost);
    platform::WindowLookup windows;
    if (!windows.isOpen()) {
        // Without a display not even the error box can be shown; this line is all there is.
        const std::string name = platform::WindowLookup::requestedDisplayName();
        if (name.empty())
            std::fputs("ztexit: Kann kein X-Display öffnen, DISPLAY ist nicht gesetzt\n", stderr);
        else
            std::fprintf(stderr, "ztexit: Kann X-Display \"%s\" nicht öffnen\n", name.c_str());
        return 0;
    }
    if (!windows.findTopLevel(kDesktopCaption)) {
        showNotFound(windows.displayName());
        return 0;
    }
    // The first lookup only decides between the box and the request; the request goes to
    // whatever window bears the caption now. If none does any more, the desktop just ended.
    if (const auto window = windows.findTopLevel(kDesktopCaption))
        windows.requestClose(*window, kCloseBound);
    return 0;
}
