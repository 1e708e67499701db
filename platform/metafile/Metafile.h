#pragma once
// Windows metafiles (.WMF): read and drawn by our own reader.

#include <QImage>
#include <string_view>

namespace platform {

// The metafile drawn into a picture of its own size. Raises "Metadatei ist ungültig" when the
// bytes are not a metafile the reader can follow to its end. However much work its records ask
// for, the picture is ready within about a second: past that bound the records left are not
// drawn (see wmf::play).
QImage renderMetafile(std::string_view bytes);

} // namespace platform
