#pragma once
// Texts are byte strings in the Windows ANSI code page (Windows-1252), as they stand in the
// files the programs read and write. They become Unicode only for display.

#include <QString>
#include <string>
#include <string_view>

namespace platform {

using AnsiText = std::string;

constexpr std::size_t kMaxAnsiLength = 255;

// The first `limit` bytes of `text`: what a counted string of that size keeps.
AnsiText cut(std::string_view text, std::size_t limit = kMaxAnsiLength);

QString toUnicode(std::string_view ansi);
// Characters outside Windows-1252 become '?'.
AnsiText fromUnicode(const QString& text);
// Whether every character of `text` has a byte of its own in Windows-1252, so that it reads
// back unchanged after `fromUnicode`. Input meant for a file is checked with this first.
bool isRepresentable(const QString& text);

// Letters a to z become A to Z; every other byte stays as it is.
AnsiText upperAsciiLetters(std::string_view text);

} // namespace platform
