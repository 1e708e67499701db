// Small hand-made inputs that once cost minutes of CPU or gigabytes of memory, each read by
// the real reader in a child process of its own: its wall time, its peak memory (getrusage of
// the ended child) and how it ended. A benchmark reports; it never fails.
//
//   build/<dir>/bench/bombs [--only NAME]
//
// Each child runs under a CPU limit of 60 s and an address-space limit of 3 GB, so that an
// input the readers still fall for shows as "CPU limit" or "out of memory" instead of taking
// the machine. Run it on a release build. It calls only the readers' long-standing entry points
// (Picture::loadFromFile, HelpFile::load with the viewer's rich-text document, MediaPlayer), so
// the same source builds against an earlier tree for a before-and-after comparison: export
// that tree (git archive <commit>), copy tests/bench/bombs, tests/bench/CMakeLists.txt and
// tests/support/CraftedInputs.h into it, and build its target `bombs` in a release build folder
// of its own.

#include "helpviewer/HelpFile.h"
#include "platform/core/AnsiText.h"
#include "platform/core/Failure.h"
#include "platform/picture/Picture.h"
#include "platform/sound/MediaPlayer.h"
#include "tests/support/CraftedInputs.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextDocument>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Bomb
{
    std::string name;
    std::string file;                                 // the name it is written under
    std::function<std::string()> bytes;               // its content
    std::uint64_t sparseSize = 0;                     // > 0: the file is made this long with a hole
    std::function<std::string(const fs::path&)> read; // reads it; says how it went
};

std::string loadPicture(const fs::path& path)
{
    const auto picture = platform::Picture::loadFromFile(platform::fromUnicode(QString::fromStdString(path)));
    return "shown " + std::to_string(picture.size().width()) + "x" + std::to_string(picture.size().height());
}

// The help file as the viewer shows it: its contents and its largest topic, each as rich text
// laid out at a window's width.
std::string showHelp(const fs::path& path)
{
    const auto file = help::HelpFile::load(QString::fromStdString(path));
    const auto largest =
        std::max_element(file.topics().begin(), file.topics().end(),
                         [](const auto& a, const auto& b) { return a.body.size() < b.body.size(); });
    std::vector<const help::Topic*> shown = {&file.contents()};
    if (&*largest != &file.contents())
        shown.push_back(&*largest);
    for (const help::Topic* topic : shown) {
        QTextDocument document;
        document.setHtml(help::HelpFile::html(*topic));
        document.setTextWidth(640);
        document.documentLayout()->documentSize();
    }
    return "shown, " + std::to_string(file.topics().size()) + " topics, " +
           std::to_string(file.keywords().size()) + " keywords";
}

std::string playMusic(const fs::path& path)
{
    platform::MediaPlayer player;
    player.setFileName(path.string());
    player.open();
    player.play();
    QThread::msleep(500);
    player.close();
    return "played";
}

std::vector<Bomb> bombs()
{
    using namespace crafted;
    const auto item = [](std::size_t size, std::string line) {
        return [size, line] { return helpFile(line, size); };
    };
    return {
        {"metafile text 60 KB", "text60k.wmf", [] { return metafileTextBomb(60 * 1024); }, 0, loadPicture},
        {"metafile text 672 KB", "text672k.wmf", [] { return metafileTextBomb(672 * 1024); }, 0, loadPicture},
        {"metafile text 2.4 MB", "text2m.wmf", [] { return metafileTextBomb(2400 * 1024); }, 0, loadPicture},
        {"metafile of 1 MB of full fills", "fills.wmf", [] { return metafileFills(1000 * 1000); }, 0,
         loadPicture},
        {"metafile of 1 MB of dotted lines", "dotted.wmf", [] { return metafileDottedLines(1000 * 1000); }, 0,
         loadPicture},
        {"help: one 1 MiB line", "line.hlp", [] { return helpLongLine(1024 * 1024); }, 0, showHelp},
        {"help: 700 KB of list items", "items.hlp", item(700 * 1024, "- item"), 0, showHelp},
        {"help: 50,000 keywords", "keywords.hlp", [] { return helpKeywords(50000); }, 0, showHelp},
        {"help: 8 MiB of emphasis", "emphasis.hlp", [] { return helpFile("*e* ", 8 * 1024 * 1024 - 64, ""); },
         0, showHelp},
        {"help: 8 MiB of emphasis, 400 topics", "emphasis-topics.hlp",
         [] { return helpTopics("*e* ", 5000, 8 * 1024 * 1024 - 64); }, 0, showHelp},
        {"help: 6 MB of links, 600 topics", "links-topics.hlp",
         [] { return "@topic a\n@title A\n" + helpTopics("{l|a} ", 9000, 6 * 1000 * 1000); }, 0, showHelp},
        {"help: 6 MB of links", "links.hlp", [] { return helpFile("{l|a} ", 6 * 1000 * 1000, ""); }, 0,
         showHelp},
        {"help: a topic at its bounds", "bounds.hlp",
         [] {
             std::string line = "- *e* ";
             for (int i = 0; i < 18; ++i)
                 line += "word ";
             return "@topic a\n@title A\n" + helpTopics("", 0, 0) + [&] {
                 std::string body;
                 for (int i = 0; i < 10000; ++i)
                     body += line + "wor\n";
                 return body;
             }();
         },
         0, showHelp},
        {"wave at 1 Hz", "1hz.wav", [] { return wave(1, 4000); }, 0, playMusic},
        {"wave: format chunk of 4 GB", "hugefmt.wav",
         [] {
             std::string head = wave(22050, 0).substr(0, 36);
             head[16] = '\0', head[17] = '\xFF', head[18] = '\xFF', head[19] = '\xFF';
             return head;
         },
         0x100000100ull, playMusic},
        {"bitmap header 3,000,000 x 2,000,000", "huge.bmp", [] { return bitmapHeader(3000000, 2000000); }, 0,
         loadPicture},
        {"bitmap header 40,000 x 10", "wide.bmp", [] { return bitmapHeader(40000, 10); }, 0, loadPicture},
    };
}

void writeBomb(const Bomb& bomb, const fs::path& path)
{
    std::ofstream(path, std::ios::binary) << bomb.bytes();
    if (bomb.sparseSize > 0)
        fs::resize_file(path, bomb.sparseSize);
}

// In the child: limits, then the reader; the outcome goes to `out`.
[[noreturn]] void runChild(const Bomb& bomb, const fs::path& path, int out)
{
    rlimit cpu{60, 61};
    setrlimit(RLIMIT_CPU, &cpu);
    rlimit memory{3ull << 30, 3ull << 30};
    setrlimit(RLIMIT_AS, &memory);
    int argc = 1;
    char name[] = "bombs";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    std::string outcome;
    try {
        outcome = bomb.read(path);
    } catch (const platform::Failure& failure) {
        outcome = "refused: " + failure.message();
    } catch (const std::bad_alloc&) {
        outcome = "out of memory";
    }
    (void)!::write(out, outcome.data(), outcome.size());
    ::_exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    std::string only;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--only") == 0)
            only = argv[i + 1];
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path dir = fs::temp_directory_path() / ("bombs-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::printf("%-38s %12s %9s %10s  %s\n", "input", "bytes", "seconds", "peak MB", "outcome");
    for (const Bomb& bomb : bombs()) {
        if (!only.empty() && bomb.name.find(only) == std::string::npos)
            continue;
        const fs::path path = dir / bomb.file;
        writeBomb(bomb, path);
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return 1;
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            runChild(bomb, path, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        std::string outcome;
        char buffer[512];
        for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            outcome.append(buffer, static_cast<std::size_t>(got));
        ::close(pipeFds[0]);
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (WIFSIGNALED(status))
            outcome = WTERMSIG(status) == SIGXCPU ? "CPU limit (60 s)"
                                                  : std::string("killed by ") + strsignal(WTERMSIG(status));
        else if (outcome.empty())
            outcome = "ended without an outcome (" + std::to_string(WEXITSTATUS(status)) + ")";
        std::printf("%-38s %12llu %9.2f %10.1f  %s\n", bomb.name.c_str(),
                    static_cast<unsigned long long>(fs::file_size(path)), seconds, usage.ru_maxrss / 1024.0,
                    outcome.c_str());
        std::fflush(stdout);
        fs::remove(path);
    }
    fs::remove_all(dir);
    return 0;
}
