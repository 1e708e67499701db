// How long the programs take from their start to their first frame, beside a floor: a bare
// program that does the same visible thing and nothing else. Each pair runs alternately on a
// private Xvfb without a window manager; the medians, their ratio, the peak memory (getrusage
// of the ended child) and the shared libraries mapped at the first frame are printed.
//
//   zt        the wallpaper (600 x 400 BMP) of a theme given on the command line, against
//             bare_picture showing that picture centred full-screen on the theme's colour, and
//             against the same with a one-item menu bar that is measured and hidden before the
//             first frame, as zt's is (the fonts' start-up, which the bare picture skips)
//   quorvant  the diary's picture in its window, against bare_picture showing it in a window
//             of the same size at the same place, and against the same with a line of text
//             (quorvant's first frame shows its labels)
//   ztexit    closing a window captioned "Zentaro" (start to exit), against bare_xlib_close
//
//   build/<dir>/bench/startup_bench [--runs N] [--bin DIR] [--before DIR]... [--only zt|quorvant|ztexit]
//
// --before adds the programs of an earlier build, in DIR, to the same alternation; given more
// than once, it adds each of them, named by their folders.
//
// The bare picture program also comes linked with Qt Network, and with Qt Network and
// SDL2_mixer, to show what merely loading those costs. A benchmark reports; it never fails.

#include <QImage>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr auto kRunTimeout = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::microseconds(300);

// The wallpaper: a gradient with a block of one colour in its middle, which is what the probes
// look for, so that a few pixels of menu bar above the picture do not matter.
constexpr int kWallpaperWidth = 600;
constexpr int kWallpaperHeight = 400;
constexpr unsigned long kBlockColour = 0x20C060;
constexpr long kThemeColour = 0x404040; // 0x00BBGGRR in the theme file

// The diary window: its size, where its picture lies in it, and the picture itself.
constexpr int kDiaryWidth = 397;
constexpr int kDiaryHeight = 478;
constexpr int kDiaryPictureAt = 11;

struct Sample
{
    double ms = 0;
    long peakKb = 0;
    int libraries = 0;
};

struct Contender
{
    std::string label;
    std::vector<std::string> argv;
    std::string cwd;
    std::vector<Sample> samples;
    int failures = 0;
    // A second floor: the bare program that also needs the fonts, as the program's first frame
    // does. The program and its earlier builds are held against it as well.
    bool fontFloor = false;
};

struct Probe
{
    int x, y;
    unsigned long colour;
};

[[noreturn]] void die(const std::string& what)
{
    std::fprintf(stderr, "startup_bench: %s\n", what.c_str());
    std::exit(1);
}

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen + " (1, 5, 15 min) on " +
           std::to_string(std::thread::hardware_concurrency()) + " cores";
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

pid_t spawn(const std::vector<std::string>& argv, const std::string& cwd)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        die("fork failed");
    if (pid == 0) {
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0)
            ::_exit(126);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

// Ends the child and gives its peak memory in KiB.
long endChild(pid_t pid)
{
    ::kill(pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    for (;;) {
        int status = 0;
        rusage usage{};
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            return usage.ru_maxrss;
        if (Clock::now() > deadline)
            ::kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int mappedLibraries(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> libraries;
    for (std::string line; std::getline(maps, line);) {
        const auto slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            libraries.insert(line.substr(slash));
    }
    return int(libraries.size());
}

class ProbedDisplay
{
public:
    explicit ProbedDisplay(const std::string& name)
    {
        display_ = XOpenDisplay(name.c_str());
        if (!display_)
            die("cannot open the display " + name);
    }
    ~ProbedDisplay() { XCloseDisplay(display_); }
    ::Display* get() const { return display_; }

    unsigned long pixel(int x, int y) const
    {
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return ~0UL;
        const unsigned long value = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return value;
    }
    bool shows(const std::vector<Probe>& probes) const
    {
        return std::all_of(probes.begin(), probes.end(),
                           [this](const Probe& p) { return pixel(p.x, p.y) == p.colour; });
    }

private:
    ::Display* display_;
};

// A private X server, on a display number it picks itself.
class Xvfb
{
public:
    Xvfb()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            die("pipe failed");
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 2);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
                     "tcp", "-br", nullptr);
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.empty())
            die("Xvfb did not start");
        name_ = ":" + number;
    }
    ~Xvfb()
    {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

void writeBitmap(const fs::path& path, int width, int height, auto colourAt)
{
    const int stride = (width * 3 + 3) & ~3;
    std::string bytes(54 + std::size_t(stride) * height, '\0');
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            bytes[at + k] = char(v >> (8 * k) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, std::uint32_t(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, std::uint32_t(width));
    put32(22, std::uint32_t(height));
    bytes[26] = 1;
    bytes[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long rgb = colourAt(x, y);
            const std::size_t at = 54 + std::size_t(height - 1 - y) * stride + std::size_t(x) * 3;
            bytes[at] = char(rgb & 0xFF);
            bytes[at + 1] = char(rgb >> 8 & 0xFF);
            bytes[at + 2] = char(rgb >> 16 & 0xFF);
        }
    std::ofstream(path, std::ios::binary) << bytes;
}

void writeTheme(const fs::path& path, const fs::path& wallpaper)
{
    std::string text = "Startzeit\r\n" + wallpaper.string() + "\r\n\r\n\r\n";
    text +=
        std::to_string((kThemeColour & 0xFF) << 16 | (kThemeColour & 0xFF00) | kThemeColour >> 16) + "\r\n";
    for (int k = 0; k < 20; ++k)
        text += "\r\n";
    std::ofstream(path, std::ios::binary) << text;
}

// One run up to the first frame that shows every probe.
std::optional<Sample> runToFirstFrame(const ProbedDisplay& display, Contender& who,
                                      const std::vector<Probe>& probes)
{
    const auto start = Clock::now();
    const pid_t pid = spawn(who.argv, who.cwd);
    Sample sample;
    bool seen = false;
    while (Clock::now() - start < kRunTimeout) {
        if (display.shows(probes)) {
            sample.ms = msSince(start);
            seen = true;
            break;
        }
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return std::nullopt;
        std::this_thread::sleep_for(kPollInterval);
    }
    if (seen)
        sample.libraries = mappedLibraries(pid);
    sample.peakKb = endChild(pid);
    // The next run starts on a screen that does not show the picture any more.
    const auto gone = Clock::now();
    while (display.shows(probes) && Clock::now() - gone < kRunTimeout)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!seen)
        return std::nullopt;
    return sample;
}

// One run of a closer against a window captioned "Zentaro" that this program holds: from the
// start until the closer has ended, the window destroyed on its request.
std::optional<Sample> runToExit(const ProbedDisplay& display, Contender& who)
{
    ::Display* d = display.get();
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    const Window target = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 200, 100, 0, 0, 0);
    XStoreName(d, target, "Zentaro");
    const std::string caption = "Zentaro";
    XChangeProperty(d, target, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(caption.data()),
                    int(caption.size()));
    Atom wanted = deleteWindow;
    XSetWMProtocols(d, target, &wanted, 1);
    XMapWindow(d, target);
    XSync(d, False);

    const auto start = Clock::now();
    const pid_t pid = spawn(who.argv, who.cwd);
    bool destroyed = false;
    Sample sample;
    while (Clock::now() - start < kRunTimeout) {
        while (XPending(d)) {
            XEvent event;
            XNextEvent(d, &event);
            if (event.type == ClientMessage && event.xclient.message_type == protocols &&
                Atom(event.xclient.data.l[0]) == deleteWindow && !destroyed) {
                XDestroyWindow(d, target);
                XFlush(d);
                destroyed = true;
            }
        }
        int status = 0;
        rusage usage{};
        if (::wait4(pid, &status, WNOHANG, &usage) == pid) {
            sample.ms = msSince(start);
            sample.peakKb = usage.ru_maxrss;
            if (!destroyed)
                XDestroyWindow(d, target);
            XSync(d, True);
            return destroyed ? std::optional(sample) : std::nullopt;
        }
        pollfd connection{ConnectionNumber(d), POLLIN, 0};
        ::poll(&connection, 1, 0);
        std::this_thread::sleep_for(kPollInterval);
    }
    endChild(pid);
    if (!destroyed)
        XDestroyWindow(d, target);
    XSync(d, True);
    return std::nullopt;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void report(const std::string& title, std::vector<Contender>& group, bool librariesKnown)
{
    std::printf("\n%s\n", title.c_str());
    for (const auto& c : group) {
        std::vector<double> ms, mb, libs;
        for (const auto& s : c.samples) {
            ms.push_back(s.ms);
            mb.push_back(double(s.peakKb) / 1024.0);
            libs.push_back(s.libraries);
        }
        const auto [low, high] = std::minmax_element(ms.begin(), ms.end());
        std::printf("  %-31s median %6.1f ms  (min %6.1f, max %6.1f, %zu runs", c.label.c_str(), median(ms),
                    ms.empty() ? 0.0 : *low, ms.empty() ? 0.0 : *high, ms.size());
        if (c.failures)
            std::printf(", %d failed", c.failures);
        std::printf(")  peak %5.1f MB", median(mb));
        if (librariesKnown)
            std::printf("  %3.0f libraries", median(libs));
        std::printf("\n");
    }
    auto medianOf = [](const Contender& c) {
        std::vector<double> ms;
        for (const auto& s : c.samples)
            ms.push_back(s.ms);
        return median(ms);
    };
    // The second contender is the floor the others are held against.
    const double floor = medianOf(group[1]);
    for (std::size_t k = 0; k < group.size() && floor > 0; ++k)
        if (k != 1)
            std::printf("  ratio %s / %s: %.2f\n", group[k].label.c_str(), group[1].label.c_str(),
                        medianOf(group[k]) / floor);
    for (const auto& f : group) {
        const double fontFloor = medianOf(f);
        if (!f.fontFloor || fontFloor <= 0)
            continue;
        for (const auto& c : group)
            if (c.label.starts_with(group[0].label))
                std::printf("  ratio %s / %s: %.2f\n", c.label.c_str(), f.label.c_str(),
                            medianOf(c) / fontFloor);
    }
}

// Alternates the contenders, round by round, turning the order around every other round so
// that a drift of the machine's load falls on all of them alike. The first round warms the
// caches and is not counted.
template <class Run> void alternate(std::vector<Contender>& group, int runs, Run run)
{
    for (int round = -1; round < runs; ++round) {
        std::vector<Contender*> order;
        for (auto& c : group)
            order.push_back(&c);
        if (round % 2)
            std::reverse(order.begin(), order.end());
        for (Contender* c : order) {
            const auto sample = run(*c);
            if (round < 0)
                continue;
            if (sample)
                c->samples.push_back(*sample);
            else
                ++c->failures;
        }
    }
}

std::vector<Probe> diaryProbes(const fs::path& picturePath)
{
    const QImage picture(QString::fromStdString(picturePath.string()));
    if (picture.isNull())
        die("cannot read " + picturePath.string());
    // Placed as the diary places its window: centred by its size on the screen.
    const int left = (kScreenWidth - 1) / 2 - kDiaryWidth / 2 + kDiaryPictureAt;
    const int top = (kScreenHeight - 1) / 2 - kDiaryHeight / 2 + kDiaryPictureAt;
    // Points of the picture where no control lies at start and the grey window is not seen.
    const int candidates[][2] = {{30, 70}, {40, 130}, {50, 250}, {30, 300}, {60, 400}, {200, 20}, {300, 445}};
    std::vector<Probe> probes;
    for (const auto& c : candidates) {
        const unsigned long rgb = picture.pixel(c[0], c[1]) & 0xFFFFFF;
        if (rgb != 0xC0C0C0 && rgb != 0)
            probes.push_back({left + c[0], top + c[1], rgb});
    }
    if (probes.size() < 2)
        die("the diary picture has too few points to look for");
    return probes;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 15;
    fs::path bin = ZT_BIN_DIR;
    std::string only;
    std::vector<fs::path> before;
    for (int k = 1; k + 1 < argc; k += 2) {
        const std::string option = argv[k];
        if (option == "--runs")
            runs = std::max(1, std::atoi(argv[k + 1]));
        else if (option == "--bin")
            bin = fs::absolute(argv[k + 1]);
        else if (option == "--before")
            before.push_back(fs::absolute(argv[k + 1]));
        else if (option == "--only")
            only = argv[k + 1];
        else
            die("unknown option " + option);
    }
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    const fs::path work = fs::temp_directory_path() / ("startup_bench." + std::to_string(::getpid()));
    fs::create_directories(work / "diary");

    const fs::path wallpaper = work / "WALL.BMP";
    writeBitmap(wallpaper, kWallpaperWidth, kWallpaperHeight, [](int x, int y) -> unsigned long {
        if (std::abs(x - kWallpaperWidth / 2) < 100 && std::abs(y - kWallpaperHeight / 2) < 100)
            return kBlockColour;
        return (unsigned long)(x * 255 / kWallpaperWidth) << 16 |
               (unsigned long)(y * 255 / kWallpaperHeight) << 8 | 0x80;
    });
    const fs::path theme = work / "START.DSK";
    writeTheme(theme, wallpaper);

    Xvfb server;
    ::setenv("DISPLAY", server.name().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("SESSION_MANAGER");
    const ProbedDisplay display(server.name());

    std::printf("start-up benchmark: %d alternating runs each, Xvfb %dx%dx24, no window manager\n", runs,
                kScreenWidth, kScreenHeight);
    std::printf("programs from %s\nload before: %s\n", bin.c_str(), loadAverage().c_str());

    const std::string bare = (here / "bare_picture").string();
    // The same program from each earlier build given, as the last contenders.
    auto addBefore = [&](std::vector<Contender>& group) {
        const Contender now = group[0];
        for (const fs::path& dir : before) {
            Contender earlier = now;
            earlier.label += before.size() == 1 ? std::string(" before") : " " + dir.filename().string();
            earlier.argv[0] = (dir / fs::path(earlier.argv[0]).filename()).string();
            group.push_back(earlier);
        }
    };
    if (only.empty() || only == "zt") {
        std::vector<Probe> probes;
        for (const auto& [dx, dy] : {std::pair{0, 0}, {-40, -40}, {40, -40}, {-40, 40}, {40, 40}})
            probes.push_back({kScreenWidth / 2 + dx, kScreenHeight / 2 + dy, kBlockColour});
        const std::string colour =
            std::to_string(kThemeColour >> 16 | (kThemeColour & 0xFF00) | (kThemeColour & 0xFF) << 16);
        const std::vector<std::string> bareArgs = {"fullscreen", colour, wallpaper.string()};
        auto withArgs = [&](const std::string& program) {
            std::vector<std::string> a{program};
            a.insert(a.end(), bareArgs.begin(), bareArgs.end());
            return a;
        };
        std::vector<Contender> group = {
            {"zt", {(bin / "zt").string(), theme.string()}, work.string(), {}, 0},
            {"bare Qt", withArgs(bare), work.string(), {}, 0},
            {"bare Qt + Network", withArgs(bare + "_network"), work.string(), {}, 0},
            {"bare Qt + Network + SDL2_mixer", withArgs(bare + "_network_mixer"), work.string(), {}, 0},
            {"bare Qt + menu bar", withArgs(bare), work.string(), {}, 0, true},
        };
        group.back().argv.push_back("menu");
        addBefore(group);
        alternate(group, runs, [&](Contender& c) { return runToFirstFrame(display, c, probes); });
        report("zt: theme with a 600x400 wallpaper, to the wallpaper's first pixels", group, true);
    }
    if (only.empty() || only == "quorvant") {
        const fs::path picture = fs::path(ZT_SOURCE_DIR) / "resources/diary/diary.bmp";
        const auto probes = diaryProbes(picture);
        std::vector<Contender> group = {
            {"quorvant", {(bin / "quorvant").string()}, (work / "diary").string(), {}, 0},
            {"bare Qt window",
             {bare, "window", std::to_string(kDiaryWidth), std::to_string(kDiaryHeight),
              std::to_string(kDiaryPictureAt), std::to_string(kDiaryPictureAt), picture.string()},
             work.string(),
             {},
             0},
        };
        group.push_back(group[1]);
        group.back().label += " + text";
        group.back().argv.push_back("text");
        group.back().fontFloor = true;
        addBefore(group);
        alternate(group, runs, [&](Contender& c) { return runToFirstFrame(display, c, probes); });
        report("quorvant: to the diary picture's first pixels", group, true);
    }
    if (only.empty() || only == "ztexit") {
        std::vector<Contender> group = {
            {"ztexit", {(bin / "ztexit").string()}, work.string(), {}, 0},
            {"bare Xlib client", {(here / "bare_xlib_close").string()}, work.string(), {}, 0},
        };
        addBefore(group);
        alternate(group, runs, [&](Contender& c) { return runToExit(display, c); });
        report("ztexit: closing a window captioned \"Zentaro\", start to exit", group, false);
    }
    std::printf("\nload after: %s\n", loadAverage().c_str());
    fs::remove_all(work);
    return 0;
}
