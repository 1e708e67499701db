// Writes the hand-made inputs that once cost minutes or gigabytes as seeds of the fuzzers, one
// folder each, into the folder given:
//   write_crafted_seeds <folder>
// Made at build time rather than kept in the repository: the help files among them are
// megabytes of the same line.

#include "platform/help/HelpEngine.h"
#include "tests/support/CraftedInputs.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

void write(const std::filesystem::path& folder, const std::string& name, const std::string& bytes)
{
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::filesystem::path root = argv[1];
    using namespace crafted;

    write(root / "metafile", "text-250k.wmf", metafileTextBomb(250 * 1024));

    write(root / "help", "long-line.hlp", helpLongLine(1024 * 1024));
    write(root / "help", "items.hlp", helpFile("- item", 700 * 1024));
    write(root / "help", "keywords.hlp", helpKeywords(50000));
    write(root / "help", "emphasis.hlp", helpFile("*e* ", 8 * 1024 * 1024 - 64, ""));
    write(root / "help", "links.hlp", helpFile("{l|a} ", 6 * 1000 * 1000, ""));

    // The music fuzzer checks each file also followed by a hole of 4 GB: a chunk claiming most of
    // it, or nothing but empty chunks to its end.
    std::string hugeFormat = wave(22050, 0).substr(0, 36);
    hugeFormat.replace(16, 4, std::string("\0\xFF\xFF\xFF", 4));
    write(root / "music", "1hz.wav", wave(1, 4000));
    write(root / "music", "huge-format.wav", hugeFormat);
    write(root / "music", "empty-chunks.wav", wave(22050, 0).substr(0, 36));
    std::string midi = "MThd";
    putU32(midi, 6);
    midi += std::string("\0\0\0\1\0\x60", 6);
    write(root / "music", "empty-chunks.mid", midi);

    write(root / "bitmap", "huge-header.bmp", bitmapHeader(3000000, 2000000));
    write(root / "bitmap", "wide-header.bmp", bitmapHeader(40000, 10));

    write(root / "help-socket", "contents",
          platform::encodeHelpCommand(platform::HelpCommand::Contents, {}).toStdString());
    write(root / "help-socket", "macro",
          platform::encodeHelpCommand(platform::HelpCommand::Macro, QStringLiteral("JumpID(\"\", \"regie\")"))
              .toStdString());
    return 0;
}
