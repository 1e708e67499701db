// The old line rules of text files and the reading of a number, byte by byte.

#include "platform/files/TextFile.h"
#include "platform/core/Failure.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::TextReader;
using namespace std::string_literals;

namespace {

// Calls readLine count times on its own reader and collects the results; reads past the end give
// empty strings, as the tables expect.
std::vector<std::string> readLines(TextReader reader, int count)
{
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(reader.readLine());
    return lines;
}

struct LinesCase
{
    const char* what;
    std::string bytes;
    std::vector<std::string> want; // read as many lines as listed
};

// 300 bytes, longer than the 255 a line keeps.
const std::string k300(300, 'x');

// A line ends at CR, a following LF being swallowed; a lone LF stays in the line. For
// "a\r\n\nb\r", "a" ends at CR LF, the next line starts with the LF and ends at the CR as "\nb",
// and the third read finds the end. Ctrl-Z drops everything after it, even mid-line.
const LinesCase kLineCases[] = {
    {"CR LF ends a line", "one\r\ntwo\r\n", {"one", "two", ""}},
    {"a lone CR ends a line", "one\rtwo\rthree", {"one", "two", "three", ""}},
    {"CR CR is an empty line between", "a\r\rb", {"a", "", "b"}},
    {"LF CR: the LF belongs to the next line", "a\r\n\nb\r", {"a", "\nb", ""}},
    {"a lone LF is an ordinary byte", "one\ntwo\nthree\n", {"one\ntwo\nthree\n", ""}},
    {"Ctrl-Z ends the content", "one\r\ntw\x1Ao\r\nthree\r\n", {"one", "tw", "", ""}},
    {"Ctrl-Z at a line start", "one\r\n\x1A\r\ntwo", {"one", "", ""}},
    {"missing lines read empty", "only", {"only", "", "", ""}},
    {"an empty file", "", {"", ""}},
    {"255 bytes are kept whole", std::string(255, 'y') + "\r\nnext", {std::string(255, 'y'), "next"}},
    {"a longer line is cut and its rest skipped", k300 + "\r\nnext", {std::string(255, 'x'), "next"}},
    {"the rest of a cut line ends at a lone CR", k300 + "\rnext\r\n", {std::string(255, 'x'), "next", ""}},
    {"a cut line's rest may hold LF and reach the end", k300 + "\n\n", {std::string(255, 'x'), ""}},
    {"bytes above 127 and NUL stay as they are", "\xE4\xF6\xFC\0\x80\r\n"s, {"\xE4\xF6\xFC\0\x80"s, ""}},
};

TEST(TextReader, LineRules)
{
    for (const auto& c : kLineCases)
        EXPECT_EQ(readLines(TextReader::fromBytes(c.bytes), static_cast<int>(c.want.size())), c.want)
            << c.what;
}

// The file reader fills a buffer in pieces: lines, CR LF pairs and Ctrl-Z that straddle a piece
// boundary must read as they do from memory.
TEST(TextReader, FileReadsLikeMemoryAcrossBufferBoundaries)
{
    const QString dir = testing_support::makeTempDir();
    // Each padding puts the first line's CR LF beside a multiple of 16384 bytes: with 16383 the CR
    // is the last byte before offset 16384 and the LF the first after it. The 400-byte line is
    // also cut to 255, and Ctrl-Z after "third" leaves the last two reads empty.
    for (std::size_t pad : {16383u, 16382u, 16384u, 32767u}) {
        std::string bytes(pad, 'a');
        bytes += "\r\nsecond\r\n" + std::string(400, 'b') +
                 "\rthird\x1A"
                 "fourth\r\n";
        const QString path = dir + QStringLiteral("/f%1.txt").arg(pad);
        testing_support::writeFile(path, bytes);
        // The memory reader is the reference, so only agreement is checked, not particular lines.
        EXPECT_EQ(readLines(TextReader::openFile(path), 6), readLines(TextReader::fromBytes(bytes), 6))
            << "padding " << pad;
    }
}

TEST(TextReader, OpeningAMissingFileFails)
{
    const QString dir = testing_support::makeTempDir();
    try {
        TextReader::openFile(dir + QStringLiteral("/NOPE.DSK"));
        // Reached only if openFile returns.
        FAIL() << "no failure";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.message(), "Datei nicht gefunden");
    }
}

struct IntegerCase
{
    const char* what;
    std::string bytes;
    std::int32_t want;
    std::string nextLine; // what the following readLine gives
};

// Before the number, blanks, tabs and empty lines are skipped; after it, the rest of its line is
// dropped up to the CR. A lone LF ends the number but not the line, so "5\nrest\r\n" gives 5 and
// then "next". End of file or Ctrl-Z before any digit gives 0.
const IntegerCase kIntegers[] = {
    {"plain", "255\r\nnext", 255, "next"},
    {"blanks before", "  -2\r\nnext", -2, "next"},
    {"tab and blanks before", "\t +7\r\nnext", 7, "next"},
    {"hexadecimal", "$FF\r\nnext", 255, "next"},
    {"hexadecimal lower case and signed", "-$ff\r\nnext", -255, "next"},
    {"text after the number is skipped with its line", "255 red\r\nnext", 255, "next"},
    {"the smallest value", "-2147483648\r\nn", -2147483647 - 1, "n"},
    {"the largest value", "2147483647\r\nn", 2147483647, "n"},
    {"an empty line takes the number from the next", "\r\n12\r\nnext", 12, "next"},
    {"end of file before any number", "", 0, ""},
    {"only blanks and line ends", "  \r\n \r\n", 0, ""},
    {"Ctrl-Z before any number",
     " \x1A"
     "5\r\n",
     0, ""},
    {"Ctrl-Z ends the number",
     "42\x1A"
     "7\r\nnext",
     42, ""},
    {"a number at the very end", "99", 99, ""},
    {"a lone LF after the number ends it, the line goes on", "5\nrest\r\nnext", 5, "next"},
};

TEST(TextReader, ReadsAnInteger)
{
    for (const auto& c : kIntegers) {
        // A fresh reader per case; the readLine after it shows where readInteger left the reader.
        auto reader = TextReader::fromBytes(c.bytes);
        EXPECT_EQ(reader.readInteger(), c.want) << c.what;
        EXPECT_EQ(reader.readLine(), c.nextLine) << c.what;
    }
}

TEST(TextReader, IntegerThatIsNoNumberFails)
{
    // Every input must fail with the same text; in the last, the empty line is skipped and
    // "0,0,0,0,," fails at its first comma like "1,5".
    const char* bad[] = {
        "red\r\n",          // letters
        "12a\r\n",          // a letter inside
        "1,5\r\n",          // a comma inside
        "2147483648\r\n",   // out of range
        "-2147483649\r\n",  // out of range
        "$100000000\r\n",   // out of range in hexadecimal
        "$\r\n",            // a dollar without digits
        "-\r\n",            // a sign alone
        "\r\n0,0,0,0,,\r\n" // an empty line: the next line is taken, and it is no number
    };
    for (const char* bytes : bad) {
        auto reader = TextReader::fromBytes(bytes);
        try {
            reader.readInteger();
            ADD_FAILURE() << "no failure for " << bytes;
        } catch (const platform::Failure& f) {
            EXPECT_EQ(f.message(), "Ungültige numerische Eingabe") << bytes;
        }
    }
}

} // namespace
