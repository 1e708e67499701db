/*
 * TextReader takes bytes either from a string in memory or from an InputFile read in 16 KiB
 * chunks. peek is the one place that refills the buffer and detects the end: the end of the file,
 * or a Ctrl-Z byte. take advances past what peek saw, and readLine, skipRestOfLine and readInteger
 * are built only on these two calls. Once ended_ is set, every later call returns -1, so nothing
 * after a Ctrl-Z is ever read.
 */
#include "platform/files/TextFile.h"

#include "platform/core/Failure.h"
#include "platform/core/Numbers.h"

namespace platform {
namespace {
constexpr int kCR = 0x0D;
constexpr int kLF = 0x0A;
constexpr int kCtrlZ = 0x1A;
constexpr const char* kNotANumber = "Ungültige numerische Eingabe";
} // namespace

TextReader::TextReader() = default;
TextReader::TextReader(TextReader&&) noexcept = default;
TextReader::~TextReader() = default;

TextReader TextReader::openFile(const QString& path)
{
    TextReader reader;
    reader.file_ = std::make_unique<InputFile>(path);
    return reader;
}

TextReader TextReader::fromBytes(std::string bytes)
{
    TextReader reader;
    reader.buffer_ = std::move(bytes);
    return reader;
}

int TextReader::peek()
{
    if (ended_)
        return -1;
    if (pos_ == buffer_.size()) {
        if (!file_) {
            ended_ = true;
            return -1;
        }
        // The buffer is reused for each chunk and then shrunk to the bytes actually read, so pos_
        // == size() again marks an empty buffer.
        buffer_.resize(16384);
        const std::size_t got = file_->read(buffer_.data(), buffer_.size());
        buffer_.resize(got);
        pos_ = 0;
        if (got == 0) {
            ended_ = true;
            return -1;
        }
    }
    const int byte = static_cast<unsigned char>(buffer_[pos_]);
    // pos_ is not advanced past the Ctrl-Z; ended_ alone keeps the reader at the end.
    if (byte == kCtrlZ) {
        ended_ = true;
        return -1;
    }
    return byte;
}

int TextReader::take()
{
    const int byte = peek();
    if (byte >= 0)
        ++pos_;
    return byte;
}

void TextReader::skipRestOfLine()
{
    for (int c = take(); c >= 0; c = take()) {
        if (c == kCR) {
            if (peek() == kLF)
                take();
            return;
        }
    }
}

AnsiText TextReader::readLine()
{
    AnsiText line;
    lineWasCut_ = false;
    for (;;) {
        const int c = peek();
        if (c < 0)
            return line;
        // A line of exactly 255 bytes followed by CR meets the CR here before the length check
        // below, so it is not marked as cut.
        if (c == kCR) {
            skipRestOfLine();
            return line;
        }
        if (line.size() == kMaxAnsiLength) {
            lineWasCut_ = true;
            skipRestOfLine();
            return line;
        }
        line.push_back(static_cast<char>(take()));
    }
}

std::int32_t TextReader::readInteger()
{
    // Codes of 32 or less include CR and LF, so blank lines before the number are skipped.
    while (peek() >= 0 && peek() <= 32)
        take();
    if (peek() < 0)
        return 0;
    std::string token;
    while (peek() > 32)
        token.push_back(static_cast<char>(take()));
    const auto value = parseWholeInteger(token);
    if (!value)
        throw Failure(kNotANumber);
    // At the end of the content there is no rest of the line to skip.
    if (peek() >= 0)
        skipRestOfLine();
    return *value;
}

} // namespace platform
