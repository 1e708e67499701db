#pragma once
// Whole-field integer conversion as the theme and log files were written for: blanks before,
// an optional sign, decimal digits or '$' and hexadecimal digits, nothing after.

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The value of the whole field, or nothing when any byte does not fit or the value lies
// outside the signed 32-bit range.
std::optional<std::int32_t> parseWholeInteger(std::string_view field);

// The low 16 bits as a signed number: 65535 becomes -1.
constexpr std::int16_t wrap16(std::int64_t value)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(value) & 0xFFFFu));
}

} // namespace platform
