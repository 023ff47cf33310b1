// The version block: the facts Windows shows in a file's properties. Kept as data so that the
// Windows build writes its VERSIONINFO from it and the Qt host can name its version.
#pragma once

struct Res_VersionString {
    const char* name;
    const char* value; // UTF-8; empty for the fields the program leaves blank
};

struct Res_VersionInfo {
    unsigned short fileVersion[4];
    unsigned short productVersion[4];
    unsigned long fileOS;   // VOS__WINDOWS32
    unsigned long fileType; // VFT_APP
    unsigned language;      // 0x0411, Japanese
    unsigned codePage;      // 1200, UTF-16
    const Res_VersionString* strings;
    int stringCount;
};

extern const Res_VersionInfo Res_version;
