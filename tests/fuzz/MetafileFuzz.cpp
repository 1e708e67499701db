// Arbitrary bytes as a metafile: the reader must draw them or refuse them with its message,
// and never read outside them, crash, leak or hang.

#include "FuzzApp.h"
#include "platform/core/Failure.h"
#include "platform/metafile/Metafile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::makeFuzzApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    try {
        const QImage image =
            platform::renderMetafile(std::string_view(reinterpret_cast<const char*>(data), size));
        if (image.isNull())
            std::abort(); // a rendered metafile always has a picture
    } catch (const platform::Failure& failure) {
        if (failure.message() != "Metadatei ist ungültig")
            std::abort();
    }
    return 0;
}
