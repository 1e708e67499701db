#pragma once
// Reading text files by the old line rules, which stored theme files rely on:
// - a line ends at CR; an LF right after the CR goes with it; a lone LF is an ordinary byte;
// - Ctrl-Z (0x1A) ends the readable content;
// - only the first 255 bytes of a line are kept, the rest of the line is skipped;
// - lines missing at the end read as empty lines.

#include "platform/core/AnsiText.h"
#include "platform/files/FileContent.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class TextReader
{
public:
    // Reads from a file (raises the I/O failure when it cannot be opened or read).
    static TextReader openFile(const QString& path);
    // Reads from bytes in memory.
    static TextReader fromBytes(std::string bytes);

    TextReader(TextReader&&) noexcept;
    ~TextReader();

    AnsiText readLine();
    // Whether the line readLine gave last was longer than 255 bytes and is only its start.
    bool lineWasCut() const { return lineWasCut_; }

    // An integer as a text-file read of a number takes it: bytes with a code of 32 or less are
    // skipped, across lines; the number runs to the next such byte and the rest of its line is
    // skipped. The end of the content before any number gives 0. Anything else than an
    // optional sign and decimal or '$'-hexadecimal digits in the 32-bit range raises
    // "Ungültige numerische Eingabe".
    std::int32_t readInteger();

private:
    TextReader();
    int peek(); // next byte, or -1 at the end of the readable content
    int take();
    void skipRestOfLine();

    std::unique_ptr<InputFile> file_;
    std::string buffer_;
    std::size_t pos_ = 0;
    bool ended_ = false;
    bool lineWasCut_ = false;
};

} // namespace platform
