/*
 * Runs end-to-end tests on an X server of their own: Xvfb on a display number it picks itself, a
 * forked session bus, optionally openbox, and the programs under test, which are started by fork
 * and exec with the session's environment entries added. Process and X11Session both start
 * children through spawn. It puts each child in a process group of its own, so stop can send
 * SIGTERM and then SIGKILL to the whole group. A Process's stdout and stderr go to a memory file
 * handed to the OutputOnFailure listener, which prints it after a failed test and closes it after
 * every test. Input and queries go through xdotool and xprop, run by QProcess in run, or through
 * short Xlib connections of their own, and waitUntil polls every 50 ms until a state settles.
 */
#include "tests/support/X11Session.h"

#include "platform/files/FileNames.h"

#include <gtest/gtest.h>

// After googletest: Xlib defines None, a name googletest uses.
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testing_support {
namespace {

using namespace std::chrono_literals;

// No file descriptor has this value, so spawn can tell "discard the output" apart from a real
// descriptor.
constexpr int kQuiet = -1;

// Starts `program`; its stdout and stderr go to `output`, or nowhere when that is kQuiet.
pid_t spawn(const QString& program, const QStringList& args, const QStringList& extraEnv, const QString& dir,
            int output)
{
    // Arguments keep their bytes, also those that are no UTF-8 (see platform::systemName).
    std::vector<std::string> argStore{platform::systemName(program)};
    for (const QString& a : args)
        argStore.push_back(platform::systemName(a));
    // The child's environment is the parent's entries minus those whose key extraEnv sets, then
    // extraEnv itself: with DISPLAY=:0 inherited and DISPLAY=:5 given, only DISPLAY=:5 reaches the
    // child.
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // An entry without '=' makes find return npos, so substr keeps the whole entry as its key.
        const std::string key = entry.substr(0, entry.find('='));
        bool overridden = false;
        for (const QString& x : extraEnv)
            overridden |= x.section(QLatin1Char('='), 0, 0).toStdString() == key;
        if (!overridden)
            envStore.push_back(entry);
    }
    // Of entries given twice (the session's and a test's own), the later one counts.
    for (qsizetype i = 0; i < extraEnv.size(); ++i) {
        const QString key = extraEnv[i].section(QLatin1Char('='), 0, 0);
        bool givenAgain = false;
        for (qsizetype j = i + 1; j < extraEnv.size(); ++j)
            givenAgain |= extraEnv[j].section(QLatin1Char('='), 0, 0) == key;
        // With {"A=1", "A=2"} the first entry is skipped because a later one has key A, so only
        // A=2 is passed.
        if (!givenAgain)
            envStore.push_back(extraEnv[i].toStdString());
    }
    // argStore and envStore are not touched after this, so the pointers taken into their strings
    // stay valid for execvpe in the child.
    std::vector<char*> argv, envp;
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string workDir = platform::systemName(dir);

    const pid_t pid = ::fork();
    // In the child, setpgid makes a group whose id is the child's pid, so stop reaches it and
    // whatever it starts with kill(-pid).
    if (pid == 0) {
        ::setpgid(0, 0);
        // 126 when the working folder cannot be entered and 127 when exec fails; waitFor reports
        // these as exit codes.
        if (!workDir.empty() && ::chdir(workDir.c_str()) != 0)
            ::_exit(126);
        // dup2 copies do not carry the memory file's close-on-exec flag, so the program keeps
        // writing to it through 1 and 2.
        const int sink = output == kQuiet ? ::open("/dev/null", O_RDWR) : output;
        ::dup2(sink, 1);
        ::dup2(sink, 2);
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (pid < 0)
        throw std::runtime_error("fork failed");
    return pid;
}

// Sends SIGTERM to the group and to the child itself, then polls waitpid every 20 ms for 50
// rounds, about one second. After that both get SIGKILL and the child is reaped. The kill by pid
// still reaches a child that has not yet made its group.
void stop(pid_t pid)
{
    // Without a pid, -1 would turn kill(-pid) into a signal to pid 1, and 0 would reach this test
    // program's own group.
    if (pid <= 0)
        return;
    ::kill(-pid, SIGTERM);
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        // WNOHANG returns the pid only once the child has ended, and that call also reaps it.
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(20ms);
    }
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Ends a daemon that left our process tree when it forked itself: no waitpid can tell when it
// is gone, so its pid is asked until nobody answers.
void stopDaemon(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    // Signal 0 only checks that the pid exists, and the call fails once nothing has it. When the
    // pid still exists after two seconds, SIGKILL follows.
    if (!waitUntil([&] { return ::kill(pid, 0) != 0; }, 2000))
        ::kill(pid, SIGKILL);
}

// What the programs a test started wrote to stdout and stderr, kept in memory files and shown
// when the test fails: a failure then reads with the program's own account of it.
class OutputOnFailure : public ::testing::EmptyTestEventListener
{
public:
    // One started program: its command line for the heading, its pid, and the memory file holding
    // its output, which OnTestEnd closes.
    struct Output
    {
        QString command;
        pid_t pid;
        int fd;
    };

    // Installed with the first program a test program starts; googletest owns it.
    static OutputOnFailure& instance()
    {
        // Made on the first call only. Append gives the listener to googletest's list, so it is
        // never deleted here.
        static OutputOnFailure* const listener = [] {
            auto* made = new OutputOnFailure;
            ::testing::UnitTest::GetInstance()->listeners().Append(made);
            return made;
        }();
        return *listener;
    }

    void add(const Output& output) { outputs_.push_back(output); }

    // Every output recorded during a test is closed when the test ends, and printed first only
    // when the test failed. Clearing the list keeps the next test from showing these programs.
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        for (const Output& output : outputs_) {
            if (test.result()->Failed())
                print(output);
            ::close(output.fd);
        }
        outputs_.clear();
    }

private:
    // pread reads from offset 0 in 64 KiB pieces without moving the file offset that the child
    // writes at.
    static void print(const Output& output)
    {
        std::string text;
        char buffer[65536];
        for (off_t at = 0;;) {
            const ssize_t got = ::pread(output.fd, buffer, sizeof buffer, at);
            if (got <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(got));
            at += got;
        }
        const std::string command = output.command.left(120).toStdString();
        if (text.empty()) {
            std::printf("--- %s (pid %d) wrote nothing\n", command.c_str(), int(output.pid));
        } else {
            std::printf("--- what %s (pid %d) wrote:\n", command.c_str(), int(output.pid));
            std::fwrite(text.data(), 1, text.size(), stdout);
            // text is not empty here, so back() is valid. A newline comes before the end marker
            // only when the output did not end with one.
            std::printf("%s--- end of pid %d\n", text.back() == '\n' ? "" : "\n", int(output.pid));
        }
        std::fflush(stdout);
    }

    std::vector<Output> outputs_;
};

// The server counts as ready once a client can connect; the connection is closed at once.
bool displayAnswers(const QString& display)
{
    Display* d = XOpenDisplay(display.toLocal8Bit().constData());
    if (!d)
        return false;
    XCloseDisplay(d);
    return true;
}

// Nobody holds the mouse when we can take it ourselves; given back at once. Crossing events
// of a grab are not ones programs act on.
bool mouseFree(const QString& display)
{
    Display* d = XOpenDisplay(display.toLocal8Bit().constData());
    if (!d)
        return false;
    // XGrabPointer returns GrabSuccess only when no other client holds the pointer.
    const bool free = XGrabPointer(d, DefaultRootWindow(d), False, ButtonPressMask, GrabModeAsync,
                                   GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
    if (free)
        XUngrabPointer(d, CurrentTime);
    XCloseDisplay(d);
    return free;
}

} // namespace

// The memory file is closed again if spawn throws. After a successful spawn the listener owns it.
Process::Process(const QString& program, const QStringList& args, const QStringList& extraEnv,
                 const QString& workingDir)
{
    // MFD_CLOEXEC keeps later programs from inheriting this file; only this child gets it, through
    // dup2.
    const int output = ::memfd_create("program-output", MFD_CLOEXEC);
    if (output < 0)
        throw std::runtime_error("no memory file for a program's output");
    try {
        pid_ = spawn(program, args, extraEnv, workingDir, output);
    } catch (...) {
        ::close(output);
        throw;
    }
    // The heading is the program's file name plus its arguments: "/usr/bin/foo" with {"-x"} gives
    // "foo -x".
    OutputOnFailure::instance().add(
        {(QStringList{QFileInfo(program).fileName()} + args).join(QLatin1Char(' ')), pid_, output});
}

Process::~Process()
{
    // Only a child that has not been reaped is stopped; once status_ is set, its pid may already
    // belong to another process.
    if (!status_)
        stop(pid_);
}

bool Process::running()
{
    // A zero timeout still makes one waitpid call, so this asks only once.
    return !waitFor(0ms).has_value();
}

// Polls every 10 ms. The first status found is kept in status_ and given back on later calls,
// since waitpid can no longer answer for a reaped child.
std::optional<int> Process::waitFor(std::chrono::milliseconds timeout)
{
    if (status_)
        return status_;
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t got = ::waitpid(pid_, &status, WNOHANG);
        if (got == pid_) {
            // Gives the exit code, or 128 plus the signal number as a shell gives it: a child
            // ended by SIGTERM (15) gives 143.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
        }
        if (std::chrono::steady_clock::now() >= end)
            return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
}

void Process::kill()
{
    if (!status_) {
        stop(pid_);
        // -1 marks a killed child, and waitFor gives -1 from then on.
        status_ = -1;
    }
}

// Starts, in this order: the error handler, Xvfb, the wait for its display, the bus, and the
// window manager if asked for. A throwing constructor runs no destructor, so each failure stops
// what was started before it throws.
X11Session::X11Session(int width, int height, bool windowManager)
{
    // A ping or a close request to a window whose program has ended must not end the test
    // program: the check that waits for the answer fails instead, saying what it waited for.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    // Xvfb picks a free display number itself and tells it through a pipe, so test programs
    // starting at the same moment never end up on one server.
    // -noreset: otherwise the server resets each time its last client leaves (the probe
    // below, a program that ended) and refuses whoever connects in that moment.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe");
    // A number of 10 or above cannot be 1 or 2, which spawn replaces in the child with dup2.
    const int writeEnd = ::fcntl(pipeFds[1], F_DUPFD, 10); // inherited by Xvfb: no close-on-exec
    ::close(pipeFds[1]);
    xvfb_ = spawn(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QString::number(writeEnd), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height),
                   QStringLiteral("-noreset"), QStringLiteral("-nolisten"), QStringLiteral("tcp")},
                  {}, {}, kQuiet);
    ::close(writeEnd);
    std::string number;
    pollfd readable{pipeFds[0], POLLIN, 0};
    // Reads the display number byte by byte until a newline, end of file, or 15 s without data:
    // "5\n" gives display ":5".
    while (::poll(&readable, 1, 15000) > 0) {
        char c;
        if (::read(pipeFds[0], &c, 1) != 1 || c == '\n')
            break;
        number.push_back(c);
    }
    ::close(pipeFds[0]);
    display_ = QStringLiteral(":") + QString::fromStdString(number);
    // With no number, or a display that takes no connection within 10 s, Xvfb is stopped and the
    // constructor throws below.
    if (number.empty() || !waitUntil([&] { return displayAnswers(display_); }, 10000)) {
        stop(xvfb_);
        xvfb_ = -1;
    }
    if (xvfb_ < 0)
        throw std::runtime_error("Xvfb did not start");
    startSessionBus();
    if (windowManager) {
        // env() points the window manager at this display and this session's bus.
        wm_ = spawn(QStringLiteral("openbox"), {}, env(), {}, kQuiet);
        // A test that asked for a window manager means its frames and focus: going on without
        // one would only fail later and less clearly.
        const bool managing = waitUntil(
            [&] {
                // An EWMH window manager sets this root property once it manages. Only then does
                // xprop print a "window id" for it.
                return run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"})
                    .out.contains("window id");
            },
            30000);
        if (!managing) {
            stop(wm_);
            stopDaemon(bus_);
            stop(xvfb_);
            throw std::runtime_error("the window manager did not start");
        }
    }
}

X11Session::~X11Session()
{
    stop(wm_);
    // The accessibility bus launcher, when a program asked for it, ends with this bus.
    stopDaemon(bus_);
    stop(xvfb_);
}

// --fork detaches the daemon, so run returns as soon as it has printed. Both outputs go to stdout:
// the address on the first line, the pid on the second.
void X11Session::startSessionBus()
{
    const CommandResult started =
        run(QStringLiteral("dbus-daemon"), {"--session", "--fork", "--print-address=1", "--print-pid=1"});
    const QStringList lines = started.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // toInt gives 0 for a line that is no number, so output of another form fails too. Xvfb is
    // stopped here because the constructor is about to throw.
    if (started.exitCode != 0 || lines.size() < 2 || lines[1].trimmed().toInt() <= 0) {
        stop(xvfb_);
        throw std::runtime_error("the session bus did not start");
    }
    busAddress_ = lines[0].trimmed();
    bus_ = lines[1].trimmed().toInt();
}

QStringList X11Session::env() const
{
    QStringList entries{QStringLiteral("DISPLAY=") + display_, QStringLiteral("QT_QPA_PLATFORM=xcb"),
                        QStringLiteral("XAUTHORITY=/dev/null")};
    // No bus entry is given until busAddress_ is set, which includes the dbus-daemon run in
    // startSessionBus.
    if (!busAddress_.isEmpty())
        entries << QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + busAddress_;
    return entries;
}

// Runs the program with the full system environment and env()'s entries on top, and reads only
// stdout. On a timeout the program is killed, and the result keeps exit code -1 with no output.
CommandResult X11Session::run(const QString& program, const QStringList& args, int timeoutMs) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& e : env())
        environment.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(environment);
    process.start(program, args);
    CommandResult result;
    // waitForFinished also returns false at once for a program that could not start, giving the
    // same empty result.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    return result;
}

void X11Session::key(const QString& keys) const
{
    // Each blank-separated word becomes its own xdotool argument: "ctrl+l Down" gives key ctrl+l
    // Down.
    xdotool(QStringList{QStringLiteral("key")} + keys.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

void X11Session::type(const QString& text) const
{
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

bool X11Session::waitUntilMouseFree(int timeoutMs) const
{
    return waitUntil([&] { return mouseFree(display_); }, timeoutMs);
}

void X11Session::moveTo(QPoint p) const
{
    xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
}

void X11Session::click(int button) const
{
    xdotool({QStringLiteral("click"), QString::number(button)});
}

void X11Session::clickAt(QPoint p, int button) const
{
    moveTo(p);
    click(button);
}

void X11Session::clickIn(const QString& window, QPoint p) const
{
    // --window makes the coordinates relative to that window.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(p.x()),
             QString::number(p.y())});
    click();
}

void X11Session::mouseDown() const
{
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
}

void X11Session::mouseUp() const
{
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

void X11Session::drag(QPoint from, QPoint to) const
{
    moveTo(from);
    mouseDown();
    // The mouse passes through the middle point: from (0,0) to (100,40) it goes through (50,20).
    moveTo((from + to) / 2);
    moveTo(to);
    mouseUp();
}

QStringList X11Session::windowsNamed(const QString& name, bool onlyVisible) const
{
    QStringList args;
    args << QStringLiteral("search");
    if (onlyVisible)
        args << QStringLiteral("--onlyvisible");
    // The name is escaped and anchored, so xdotool's pattern search matches "a.b" exactly, not
    // "axb" or "xa.b".
    args << QStringLiteral("--name")
         << QLatin1Char('^') + QRegularExpression::escape(name) + QLatin1Char('$');
    return run(QStringLiteral("xdotool"), args).out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString X11Session::waitForWindow(const QString& name, int timeoutMs, bool onlyVisible) const
{
    // Gives the first id found, or an empty string once the timeout passes.
    QString id;
    waitUntil(
        [&] {
            const QStringList ids = windowsNamed(name, onlyVisible);
            if (!ids.isEmpty())
                id = ids.front();
            return !id.isEmpty();
        },
        timeoutMs);
    return id;
}

bool X11Session::inputTaken(const QString& window, int timeoutMs) const
{
    Display* x = XOpenDisplay(display_.toLatin1().constData());
    if (!x)
        return false;
    const Window root = DefaultRootWindow(x);
    // The answer goes to the root window, for those who listen to its structure.
    XSelectInput(x, root, StructureNotifyMask);
    const Atom protocols = XInternAtom(x, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(x, "_NET_WM_PING", False);
    // A new token for each ping, so an answer left from an earlier ping is not taken for this one.
    static long nextToken = 1;
    const long token = nextToken++;
    XEvent event{};
    event.xclient.type = ClientMessage;
    // Reads the id as a decimal number, as xdotool's search prints it.
    event.xclient.window = static_cast<Window>(window.toULong());
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = token;
    event.xclient.data.l[2] = static_cast<long>(event.xclient.window);
    // With an empty event mask, XSendEvent delivers the event to the client that created the
    // window.
    XSendEvent(x, event.xclient.window, False, NoEventMask, &event);
    XFlush(x);
    const bool answered = waitUntil(
        [&] {
            // Takes every queued event and drops the ones that are not this ping's answer.
            while (XPending(x) > 0) {
                XEvent reply;
                XNextEvent(x, &reply);
                if (reply.type == ClientMessage && reply.xclient.message_type == protocols &&
                    static_cast<Atom>(reply.xclient.data.l[0]) == ping && reply.xclient.data.l[1] == token)
                    return true;
            }
            return false;
        },
        timeoutMs);
    XCloseDisplay(x);
    return answered;
}

QRect X11Session::geometryOf(const QString& window) const
{
    // Parses lines such as "X=10" into a map. A key that is missing gives 0, so a failed run gives
    // an empty rectangle at (0,0).
    const QString shell =
        xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}).out;
    QMap<QString, int> values;
    for (const QString& line : shell.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        values[line.section(QLatin1Char('='), 0, 0)] = line.section(QLatin1Char('='), 1).toInt();
    return {values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
}

QImage X11Session::screenshot() const
{
    Display* d = XOpenDisplay(display_.toLocal8Bit().constData());
    if (!d)
        return {};
    const Window root = DefaultRootWindow(d);
    XWindowAttributes attributes{};
    XGetWindowAttributes(d, root, &attributes);
    XImage* image = XGetImage(d, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    // Each pixel value is taken as RGB and made opaque with alpha 0xFF.
    QImage result(attributes.width, attributes.height, QImage::Format_RGB32);
    if (image) {
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
                result.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xFF000000u);
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    return result;
}

QString X11Session::windowProperty(const QString& window, const char* name) const
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-len"), QStringLiteral("10000000"),
                                         QStringLiteral("-id"), window, QString::fromLatin1(name)})
        .out;
}

void X11Session::pressCloseButton(const QString& window) const
{
    Display* display = XOpenDisplay(display_.toLatin1().constData());
    if (!display)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(window.toULong(nullptr, 0));
    event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2; // on the user's behalf
    // The message goes to the root window, where only a client that selects substructure redirect
    // (the window manager) takes it; without a window manager nothing happens.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XFlush(display);
    XCloseDisplay(display);
}

void X11Session::killServer()
{
    ::kill(xvfb_, SIGKILL);
    ::waitpid(xvfb_, nullptr, 0);
    // -1 makes the destructor's stop skip the server, which is already reaped.
    xvfb_ = -1;
}

// Joins a 1×1 rectangle for each matching pixel: matches at (2,3) and (5,7) give QRect(2,3,4,5),
// and no match gives an empty rectangle. colour must have alpha 0xFF, as screenshot's pixels have.
QRect areaOfColour(const QImage& screen, QRgb colour)
{
    QRect found;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (screen.pixel(x, y) == colour)
                found |= QRect(x, y, 1, 1);
    return found;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    // The condition is tried once more after the deadline, so a timeout of 0 or less still checks
    // once.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return condition();
}

// Reads the keyboard map once. Each character that no key types gets the highest keycode with no
// symbol in its first column, and the loop stops when no free keycode is left.
void X11Session::addKeysFor(const QString& text) const
{
    Display* d = XOpenDisplay(display_.toLatin1().constData());
    if (!d)
        return;
    int first = 0;
    int last = 0;
    XDisplayKeycodes(d, &first, &last);
    int perCode = 0;
    // The map holds perCode symbols per keycode, so the first one for a code is at (code - first)
    // * perCode.
    KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(first), last - first + 1, &perCode);
    int code = last;
    for (char32_t c : text.toUcs4()) {
        // Latin-1 keysyms are the code point; all others are Unicode keysyms.
        const KeySym sym = c < 0x100 ? c : 0x1000000 + c;
        if (XKeysymToKeycode(d, sym) != 0)
            continue;
        // The last key without any symbol takes it.
        while (code >= first && map[(code - first) * perCode] != NoSymbol)
            --code;
        if (code < first)
            break;
        // The same symbol on both levels, so the key types it with or without shift.
        KeySym syms[2] = {sym, sym};
        XChangeKeyboardMapping(d, code, 2, syms, 1);
        // The local copy is updated too, so the next character does not take the same key.
        map[(code - first) * perCode] = sym;
        // Waits until the server has made the change before the next character is looked at.
        XSync(d, False);
    }
    XFree(map);
    XCloseDisplay(d);
}

bool processAlive(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    // The state letter follows the last ')' and a blank. The last ')' counts because the command
    // name may itself hold one: "12 (a) b) S …" gives 'S'. 'Z' is a zombie.
    return close >= 0 && line.size() > close + 2 && line[close + 2] != 'Z';
}

} // namespace testing_support
