#pragma once
// The names the programs share on disk and with each other, in one place on the programs' side:
// platform is handed them and names no program itself.

#include "platform/help/HelpEngine.h"

#include <string_view>

namespace programs {

// The name a save gives the new content beside the file until it takes the file's place; a
// save that was killed leaves it behind, and the next save in that folder removes it. Saves of
// earlier versions left the same names, so it stays as it is.
inline constexpr std::string_view kLeftoverPrefix = ".zt-save-";

// The start of the folder of the programs' own in the temporary folder, for the user whose
// number follows it, when the system gives the user no runtime folder: the diary's locks and
// the help viewer's sockets lie there.
inline constexpr std::string_view kOwnRuntimeFolderPrefix = "zt-runtime-";

// How zt finds and reaches its help viewer, and how the viewer knows itself: the callers and the
// viewer must agree on every name.
inline platform::HelpNames helpNames()
{
    return {.viewerProgram = QStringLiteral("hlpview"),
            .dataFolder = QStringLiteral("zentaro"),
            .socketPrefix = QStringLiteral("zt-hlpview-"),
            .ownFolderPrefix = QString::fromLatin1(kOwnRuntimeFolderPrefix)};
}

} // namespace programs
