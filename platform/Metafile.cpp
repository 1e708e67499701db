#include "Metafile.h"

#include "Failure.h"

namespace platform {

QImage renderMetafile(std::string_view)
{
    throw Failure("Metadatei ist ungültig");
}

} // namespace platform
