// Arbitrary bytes as a help file: read or refused at a line of the file, never a crash.

#include "FuzzApp.h"
#include "helpviewer/HelpFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::makeFuzzApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    try {
        const auto file = help::HelpFile::parse(std::string_view(reinterpret_cast<const char*>(data), size));
        if (file.topics().empty())
            std::abort();
    } catch (const help::HelpFileError& error) {
        if (error.line() < 1)
            std::abort();
    }
    return 0;
}
