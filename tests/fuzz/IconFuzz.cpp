// Arbitrary bytes read as a file named .ICO.

#include "PictureFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::makeFuzzApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    fuzzing::fuzzPicture(data, size, platform::Picture::Kind::Icon, "Ungültiges Symbol");
    return 0;
}
