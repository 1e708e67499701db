/*
 * Starts fontconfig's initialisation on its own thread; destruction joins it.
 */
#include "FontWarmUp.h"

#include <fontconfig/fontconfig.h>

namespace platform {

FontWarmUp::FontWarmUp() : thread_([] { FcInit(); }) {}

FontWarmUp::~FontWarmUp()
{
    thread_.join();
}

} // namespace platform
