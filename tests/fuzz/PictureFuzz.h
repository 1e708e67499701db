#pragma once
// Arbitrary bytes read as a picture of one kind: a picture or that kind's own failure (or, for a
// bitmap whose header asks for too many pixels, "Bild ist zu groß"), never a crash, a read
// outside the bytes or a huge allocation.

#include "FuzzApp.h"
#include "platform/core/Failure.h"
#include "platform/picture/Picture.h"

#include <cstdlib>
#include <string>

namespace fuzzing {

inline void fuzzPicture(const uint8_t* data, std::size_t size, platform::Picture::Kind kind,
                        const char* invalidText)
{
    try {
        const auto picture =
            platform::Picture::decode(std::string(reinterpret_cast<const char*>(data), size), kind);
        if (picture.image().isNull())
            std::abort();
    } catch (const platform::Failure& failure) {
        const bool tooLarge =
            kind == platform::Picture::Kind::Bitmap && failure.message() == "Bild ist zu groß";
        if (failure.message() != invalidText && !tooLarge)
            std::abort();
    }
}

} // namespace fuzzing
