#pragma once
// The text of a metafile's text records: bytes in the code page of the font they are drawn with.

#include <QString>
#include <cstdint>
#include <string_view>

namespace platform::wmf {

// `bytes` as Unicode, read in the code page that the font's character set `charset` stands for.
// Character sets without a code page of their own, and code pages this system cannot decode,
// read as Windows-1252.
QString decodeText(std::string_view bytes, uint8_t charset);

} // namespace platform::wmf
