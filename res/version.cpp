// VS_VERSION_INFO
#include "res/version_info.h"

namespace {

constexpr VersionRecord kVersion{
    {1, 2, 0, 1},
    {1, 2, 0, 1},
    "1.2",
    "1.2",
    "Sets JPEG images in a particular directory as the background for a particular length of time",
    "This program chooses a JPEG image from a directory and sets it as the Windows background",
    "Brelo",
};

}  // namespace

const VersionRecord& ProgramVersion() { return kVersion; }
