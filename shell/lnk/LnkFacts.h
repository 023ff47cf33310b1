// What the retarget needs to know about the new target that only the file system can tell. The
// host fills it (find data of the target and of each folder above it, the volume's type, serial
// and label, the share behind a mapped drive); the codec itself asks the system nothing.
// Times are FILETIMEs (100 ns since 1601, UTC); 0 means unknown.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Lnk_FileFacts {
    uint32_t attributes = 0; // FILE_ATTRIBUTE_* bits
    uint64_t creationTime = 0, accessTime = 0, writeTime = 0;
    uint64_t size = 0;
    std::u16string shortName; // the 8.3 alias when it differs from the long name, else empty
};

enum { Lnk_DriveUnknown = 0, Lnk_DriveRemovable = 2, Lnk_DriveFixed = 3, Lnk_DriveRemote = 4, Lnk_DriveCdRom = 5 };

struct Lnk_TargetFacts {
    bool exists = false;
    bool isFolder = false;
    Lnk_FileFacts target;
    // The folders between the root and the target, outermost first. When the count does not
    // match the path, the folders are described as plain directories with unknown times.
    std::vector<Lnk_FileFacts> folders;

    // The volume of a drive path. Without it the retarget keeps the old shortcut's volume when
    // the drive is the same, else writes a fixed disk of serial 0 (see LnkRetarget.cpp).
    bool volumeKnown = false;
    uint32_t driveType = Lnk_DriveUnknown;
    uint32_t serial = 0;
    std::u16string label;
    // For a drive that is a network connection (Lnk_DriveRemote): \\server\share behind it.
    std::u16string netName;
    uint32_t networkProviderType = 0; // 0 when unknown (then not recorded)
    // The shortcut lives in a Wine prefix: its IDList items are written in the version-3 form
    // (Windows XP's), the one Wine's shell reads, its ANSI fields in the prefix's code page
    // (ansiCodePage, 932 or 1252; 0 when unknown), and a local target that code page cannot
    // spell gets no LinkInfo, since Wine reads LinkInfo's ANSI path before the IDList's names
    // (LnkRetarget.cpp).
    bool forWine = false;
    int ansiCodePage = 0;
};
