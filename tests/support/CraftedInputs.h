#pragma once
// Small hand-made files that are valid, or nearly so, and used to cost minutes of work or
// gigabytes of memory: the readers' unit tests, the fuzzers' seeds and the "bombs" benchmark
// share them.

#include <cstdint>
#include <string>

namespace crafted {

inline void putU16(std::string& s, std::uint32_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
inline void putU32(std::string& s, std::uint32_t v)
{
    putU16(s, v & 0xFFFF);
    putU16(s, v >> 16);
}

// A metafile record from its function and parameter bytes (a whole number of words).
inline std::string metafileRecord(std::uint16_t function, const std::string& params)
{
    std::string record;
    putU32(record, static_cast<std::uint32_t>(3 + params.size() / 2));
    putU16(record, function);
    return record + params;
}

// A metafile of `records` (an end record follows) with a placeable box of 0,0 to
// `right`,`bottom` at `unitsPerInch` and a table of `objects` objects.
inline std::string metafile(const std::string& records, std::uint16_t right, std::uint16_t bottom,
                            std::uint16_t unitsPerInch, std::uint16_t objects)
{
    const std::string body = records + metafileRecord(0, "");
    std::string file;
    putU32(file, 0x9AC6CDD7u);
    for (std::uint16_t v : {std::uint16_t{0}, std::uint16_t{0}, std::uint16_t{0}, right, bottom})
        putU16(file, v);
    putU16(file, unitsPerInch);
    putU32(file, 0);
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < 20; i += 2)
        sum ^= static_cast<std::uint16_t>(static_cast<std::uint8_t>(file[i]) |
                                          static_cast<std::uint8_t>(file[i + 1]) << 8);
    putU16(file, sum);
    putU16(file, 1); // standard header
    putU16(file, 9);
    putU16(file, 0x0300);
    putU32(file, static_cast<std::uint32_t>((18 + body.size()) / 2));
    putU16(file, objects);
    putU32(file, 0);
    putU16(file, 0);
    return file + body;
}

// A metafile with a placeable box of 0,0 to 1000,1000 at 1440 units an inch (66 pixels a
// side), a font of height -32768 and text records of 2,000 characters each, about `bytes`
// long in all.
inline std::string metafileTextBomb(std::size_t bytes)
{
    std::string font;
    putU16(font, 0x8000); // height -32768
    font.append(16, '\0');
    font += std::string("Arial").append(27, '\0');
    std::string records = metafileRecord(0x02FB, font) + metafileRecord(0x012D, std::string(2, '\0'));
    constexpr std::size_t kCharacters = 2000;
    std::string text;
    putU16(text, 500); // y
    putU16(text, 0);   // x
    putU16(text, kCharacters);
    putU16(text, 0); // options
    for (std::size_t i = 0; i < kCharacters; ++i)
        text += static_cast<char>('A' + i % 26);
    const std::string record = metafileRecord(0x0A32, text);
    while (records.size() + record.size() + 6 + 40 <= bytes)
        records += record;
    return metafile(records, 1000, 1000, 1440, 1);
}

// A metafile of a 1920 x 1080 picture filled again and again with a solid brush, about
// `bytes` long.
inline std::string metafileFills(std::size_t bytes)
{
    std::string brush(8, '\0'); // solid, black
    std::string nullPen(10, '\0');
    nullPen[0] = 5;
    std::string records = metafileRecord(0x02FA, nullPen) + metafileRecord(0x012D, std::string(2, '\0')) +
                          metafileRecord(0x02FC, brush);
    std::string second(2, '\0');
    second[0] = 1;
    records += metafileRecord(0x012D, second);
    std::string corners;
    for (std::uint16_t v : {1080, 1920, 0, 0}) // bottom, right, top, left
        putU16(corners, v);
    const std::string rectangle = metafileRecord(0x041B, corners);
    while (records.size() + rectangle.size() + 6 + 40 <= bytes)
        records += rectangle;
    return metafile(records, 1920, 1080, 96, 2);
}

// A metafile of a 96 x 96 picture one unit wide, crossed again and again by dotted lines from
// corner to corner of the whole coordinate range, millions of pixels long; about `bytes` long.
inline std::string metafileDottedLines(std::size_t bytes)
{
    std::string pen(10, '\0');
    pen[0] = 2; // dotted
    std::string records = metafileRecord(0x02FA, pen) + metafileRecord(0x012D, std::string(2, '\0'));
    std::string points;
    putU16(points, 2);
    for (std::uint16_t v : {0x8001, 0x8001, 0x7FFF, 0x7FFF})
        putU16(points, v);
    const std::string line = metafileRecord(0x0325, points);
    while (records.size() + line.size() + 6 + 40 <= bytes)
        records += line;
    return metafile(records, 1, 1, 1, 1);
}

// Help files: one topic with a title, then a body made of `line` repeated until the file is
// about `bytes` long.
inline std::string helpFile(const std::string& line, std::size_t bytes, const std::string& separator = "\n")
{
    std::string file = "@topic a\n@title A\n";
    while (file.size() + line.size() + separator.size() <= bytes)
        file += line + separator;
    return file + "\n";
}
// Topics of `perTopic` copies of `line` each (no line ends between them), as many as fit in
// about `bytes`.
inline std::string helpTopics(const std::string& line, int perTopic, std::size_t bytes)
{
    std::string body;
    for (int i = 0; i < perTopic; ++i)
        body += line;
    std::string file;
    for (int topic = 0; file.size() + body.size() + 40 <= bytes; ++topic)
        file += "@topic t" + std::to_string(topic) + "\n@title T\n" + body + "\n";
    return file;
}
// One body line of `bytes` characters.
inline std::string helpLongLine(std::size_t bytes)
{
    return "@topic a\n@title A\n" + std::string(bytes, 'x') + "\n";
}
// A keywords line with `count` different keywords.
inline std::string helpKeywords(std::size_t count)
{
    std::string file = "@topic a\n@title A\n@keywords ";
    for (std::size_t i = 0; i < count; ++i)
        file += "k" + std::to_string(i) + "; ";
    return file + "\n";
}

// A PCM wave file, 16-bit mono, at `rate` samples a second, with `frames` samples of silence.
inline std::string wave(std::uint32_t rate, std::uint32_t frames)
{
    std::string file = "RIFF";
    putU32(file, 36 + 2 * frames);
    file += "WAVEfmt ";
    putU32(file, 16);
    putU16(file, 1);
    putU16(file, 1);
    putU32(file, rate);
    putU32(file, rate * 2);
    putU16(file, 2);
    putU16(file, 16);
    file += "data";
    putU32(file, 2 * frames);
    return file + std::string(2 * std::size_t{frames}, '\0');
}

// The 54 header bytes of a 24-bit bitmap of `width` x `height` pixels; the pixels do not follow.
inline std::string bitmapHeader(std::int32_t width, std::int32_t height)
{
    std::string file = "BM";
    const std::uint64_t rowBytes =
        (std::uint64_t(width < 0 ? -std::int64_t{width} : width) * 24 + 31) / 32 * 4;
    putU32(file, static_cast<std::uint32_t>(54 + rowBytes * std::uint64_t(height < 0 ? -height : height)));
    putU32(file, 0);
    putU32(file, 54);
    putU32(file, 40);
    putU32(file, static_cast<std::uint32_t>(width));
    putU32(file, static_cast<std::uint32_t>(height));
    putU16(file, 1);
    putU16(file, 24);
    file.append(24, '\0');
    return file;
}

} // namespace crafted
