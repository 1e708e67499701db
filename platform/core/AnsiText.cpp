#include "platform/core/AnsiText.h"

#include <array>
#include <optional>

namespace platform {
namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five bytes the code page leaves undefined, which
// are passed through as the C1 control of the same number.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char16_t unicodeOf(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F && kHighControls[byte - 0x80] != 0)
        return kHighControls[byte - 0x80];
    return byte;
}

// The byte that stands for `unit` in Windows-1252, if the code page has one.
std::optional<char> byteOf(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return static_cast<char>(unit);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        const char16_t mapped = kHighControls[i] != 0 ? kHighControls[i] : char16_t(0x80 + i);
        if (mapped == unit)
            return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

} // namespace

AnsiText cut(std::string_view text, std::size_t limit)
{
    return AnsiText(text.substr(0, limit));
}

QString toUnicode(std::string_view ansi)
{
    QString result;
    result.reserve(static_cast<qsizetype>(ansi.size()));
    for (char c : ansi)
        result.append(QChar(unicodeOf(static_cast<unsigned char>(c))));
    return result;
}

AnsiText fromUnicode(const QString& text)
{
    AnsiText result;
    result.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text)
        result.push_back(byteOf(c.unicode()).value_or('?'));
    return result;
}

bool isRepresentable(const QString& text)
{
    for (QChar c : text)
        if (!byteOf(c.unicode()))
            return false;
    return true;
}

AnsiText upperAsciiLetters(std::string_view text)
{
    AnsiText result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

} // namespace platform
