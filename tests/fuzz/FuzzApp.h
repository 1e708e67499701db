#pragma once
// The application object a fuzzer needs before it can draw text: made once, on the offscreen
// platform, without handing it the fuzzer's own command line. It is never destroyed: tearing it
// down at exit drops Qt's per-thread font caches out from under the leak check.

#include <QGuiApplication>

namespace fuzzing {

inline void makeFuzzApp()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    Q_UNUSED(app);
}

} // namespace fuzzing
