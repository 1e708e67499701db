// Whole-field integer conversion and the 16-bit wrap of stored coordinates.

#include "platform/core/Numbers.h"

#include <gtest/gtest.h>

#include <optional>

using platform::parseWholeInteger;
using platform::wrap16;

namespace {

struct FieldCase
{
    const char* field;
    std::optional<std::int32_t> want;
};

const FieldCase kFields[] = {
    {"0", 0},
    {"10", 10},
    {"+10", 10},
    {"-10", -10},
    {"  10", 10},     // blanks before are skipped
    {"007", 7},       // leading zeros are digits like any other
    {"$FFFF", 65535}, //
    {"$ffff", 65535}, // hexadecimal digits in either case
    {"-$10", -16},    // sign before the dollar
    {"2147483647", 2147483647},
    {"-2147483648", -2147483647 - 1},
    {"$7FFFFFFF", 2147483647},
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"10 ", std::nullopt}, // a trailing blank spoils the field
    {"1 0", std::nullopt},
    {"\t10", std::nullopt}, // only blanks are skipped, not tabs
    {"1e3", std::nullopt},
    {"0x10", std::nullopt},
    {"$", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"$-1", std::nullopt}, // the sign comes first
    {"--1", std::nullopt},
    {"$G", std::nullopt},
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"$80000000", std::nullopt},
    {"$FFFFFFFF", std::nullopt},
    {"99999999999999999999999", std::nullopt}, // no overflow on the way
    {"$FFFFFFFFFFFFFFFFFFFF", std::nullopt},
};

TEST(Numbers, WholeFieldConversion)
{
    for (const auto& c : kFields)
        EXPECT_EQ(parseWholeInteger(c.field), c.want) << '"' << c.field << '"';
}

TEST(Numbers, Wrap16KeepsTheLow16BitsSigned)
{
    const std::pair<std::int64_t, std::int16_t> cases[] = {
        {0, 0},   {32767, 32767},   {32768, -32768}, {65535, -1},      {65536, 0},         {70000, 4464},
        {-1, -1}, {-32768, -32768}, {-32769, 32767}, {2147483647, -1}, {-2147483648LL, 0},
    };
    for (const auto& [value, want] : cases)
        EXPECT_EQ(wrap16(value), want) << value;
}

} // namespace
