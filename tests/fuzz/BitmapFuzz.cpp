// Arbitrary bytes read as a picture of the kind its extension would choose: a picture or the
// kind's own failure, never a crash, a read outside the bytes or a huge allocation.

#include "FuzzApp.h"
#include "platform/Failure.h"
#include "platform/Picture.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::makeFuzzApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    try {
        const auto picture = platform::Picture::decode(std::string(reinterpret_cast<const char*>(data), size),
                                                       platform::Picture::Kind::Bitmap);
        if (picture.image().isNull())
            std::abort();
    } catch (const platform::Failure& failure) {
        if (failure.message() != "Bitmap ist ungültig")
            std::abort();
    }
    return 0;
}
