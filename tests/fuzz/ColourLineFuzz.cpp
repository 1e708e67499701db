// Arbitrary bytes where the colour number stands: read as a number or refused with the
// conversion failure, and the lines after it stay readable.

#include "platform/core/Failure.h"
#include "platform/files/TextFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    auto reader = platform::TextReader::fromBytes(std::string(reinterpret_cast<const char*>(data), size));
    try {
        reader.readInteger();
        for (int i = 0; i < 3; ++i)
            if (reader.readLine().size() > 255)
                std::abort();
    } catch (const platform::Failure& failure) {
        if (failure.message() != "Ungültige numerische Eingabe")
            std::abort();
    }
    return 0;
}
