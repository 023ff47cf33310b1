// Version 1.0.0.1 of "pathmend", an application for 32-bit Windows, with its strings in the
// usual order of the block; the blank ones are present and empty, as the block has them.
#include "res/Version.h"

namespace {
const Res_VersionString kStrings[] = {
    {"Comments", ""},
    {"CompanyName", ""},
    {"FileDescription", "pathmend"},
    {"FileVersion", "1, 0, 0, 1"},
    {"InternalName", "pathmend"},
    {"LegalTrademarks", ""},
    {"OriginalFilename", "pathmend.exe"},
    {"PrivateBuild", ""},
    {"ProductName", "Pathmender"},
    {"ProductVersion", "1, 0, 0, 1"},
    {"SpecialBuild", ""},
};
} // namespace

const Res_VersionInfo Res_version = {
    {1, 0, 0, 1},
    {1, 0, 0, 1},
    0x4UL,
    0x1UL,
    0x0411,
    1200,
    kStrings,
    static_cast<int>(sizeof kStrings / sizeof kStrings[0]),
};
