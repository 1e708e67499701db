/*
 * Parses a whole field as a signed 32-bit integer, either decimal or hexadecimal after '$';
 * anything after the digits is rejected.
 */
#include "platform/core/Numbers.h"

namespace platform {

std::optional<std::int32_t> parseWholeInteger(std::string_view field)
{
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ')
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-'))
        negative = field[i++] == '-';
    int base = 10;
    if (i < field.size() && field[i] == '$') {
        base = 16;
        ++i;
    }
    // An empty field, or one with blanks, a sign or '$' but no digit, yields nothing.
    if (i == field.size())
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (; i < field.size(); ++i) {
        const char c = field[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        magnitude = magnitude * base + digit;
        // Checked after each digit so the 64-bit sum cannot overflow; 2147483648 passes here
        // because '-2147483648' is valid.
        if (magnitude > 2147483648LL)
            return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // Only a positive 2147483648 can reach this test: '$80000000' is rejected, while '-$80000000'
    // gives the lowest 32-bit value.
    if (value > 2147483647LL)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace platform
