// Layout constants of the shell-link (.lnk) format [MS-SHLLINK]: signatures, fixed sizes, flag
// bits and extra-block tags, gathered in one place so that the reader, the builders and the
// writer cannot disagree about a number. All integers on disk are little-endian.
//
// The values come from [MS-SHLLINK] (header, LinkInfo, string data, extra blocks), from the
// shell-item documentation of libfwsi (item class types, the 0xBEEF0004 extension) and from
// Windows-made files dumped byte by byte (the 25-byte volume item, the item sort orders).
#pragma once
#include <cstddef>
#include <cstdint>

namespace lnk {

// ShellLinkHeader.
inline constexpr uint32_t kHeaderSize = 0x4C;
inline constexpr uint8_t kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
inline constexpr size_t kOffFlags = 0x14;
inline constexpr size_t kOffAttributes = 0x18;
inline constexpr size_t kOffCreationTime = 0x1C;
inline constexpr size_t kOffAccessTime = 0x24;
inline constexpr size_t kOffWriteTime = 0x2C;
inline constexpr size_t kOffFileSize = 0x34;
inline constexpr size_t kOffIconIndex = 0x38;
inline constexpr size_t kOffShowCommand = 0x3C;
inline constexpr size_t kOffHotKey = 0x40; // two bytes, then ten reserved ones

// LinkFlags.
enum : uint32_t {
    kHasIdList = 0x00000001,
    kHasLinkInfo = 0x00000002,
    kHasName = 0x00000004,
    kHasRelativePath = 0x00000008,
    kHasWorkingDir = 0x00000010,
    kHasArguments = 0x00000020,
    kHasIconLocation = 0x00000040,
    kIsUnicode = 0x00000080,
    kForceNoLinkInfo = 0x00000100,
    kHasExpString = 0x00000200,
    kHasDarwinId = 0x00001000,
    kHasExpIcon = 0x00004000,
    kDisableLinkPathTracking = 0x00100000,
    kDisableKnownFolderTracking = 0x00200000,
    kPreferEnvironmentPath = 0x02000000,
    kKeepLocalIdListForUncTarget = 0x04000000,
};

// The string-data fields in file order, each present iff its flag.
enum { kStrName, kStrRelativePath, kStrWorkingDir, kStrArguments, kStrIconLocation, kStrCount };
inline constexpr uint32_t kStringFlags[kStrCount] = {kHasName, kHasRelativePath, kHasWorkingDir,
                                                     kHasArguments, kHasIconLocation};
// Windows reads the first three as at most this many characters and parses on after them.
inline constexpr unsigned kCappedStringChars = 260;

// LinkInfo.
inline constexpr uint32_t kLinkInfoHeaderPlain = 0x1C;
inline constexpr uint32_t kLinkInfoHeaderUnicode = 0x24;
enum : uint32_t { kLiVolumeIdAndLocalBasePath = 1, kLiCommonNetworkRelativeLink = 2 };
inline constexpr uint32_t kVolumeIdHeader = 0x10;
inline constexpr uint32_t kVolumeIdUnicodeLabelOffset = 0x14;
inline constexpr uint32_t kCnrlHeader = 0x14;
inline constexpr uint32_t kCnrlUnicodeHeader = 0x1C;
enum : uint32_t { kCnrlValidDevice = 1, kCnrlValidNetType = 2 };
enum : uint32_t { kDriveUnknown = 0, kDriveRemote = 4 };

// ExtraData block signatures and the fixed sizes we rely on.
enum : uint32_t {
    kSigEnvironment = 0xA0000001,
    kSigConsole = 0xA0000002,
    kSigTracker = 0xA0000003,
    kSigConsoleFe = 0xA0000004,
    kSigSpecialFolder = 0xA0000005,
    kSigDarwin = 0xA0000006,
    kSigIconEnvironment = 0xA0000007,
    kSigShim = 0xA0000008,
    kSigPropertyStore = 0xA0000009,
    kSigKnownFolder = 0xA000000B,
    kSigVistaIdList = 0xA000000C,
};
inline constexpr uint32_t kBlockHeader = 8;
inline constexpr uint32_t kEnvBlockSize = 0x314;
inline constexpr size_t kEnvAnsiBytes = 260;
inline constexpr size_t kEnvUnicodeBytes = 520;
inline constexpr uint32_t kTrackerBlockSize = 0x60;
inline constexpr uint32_t kTrackerLength = 0x58;
inline constexpr uint32_t kSpecialFolderBlockSize = 0x10;
inline constexpr uint32_t kKnownFolderBlockSize = 0x1C;
inline constexpr uint32_t kTerminalBlockBelow = 4;

// Serialized property storage ("1SPS") of the property-store block.
inline constexpr uint32_t kStorageMagic = 0x53505331; // "1SPS"
inline constexpr uint32_t kStorageHeader = 24;        // size, magic, FMTID

// Shell items.
inline constexpr uint8_t kItemRoot = 0x1F;
inline constexpr uint8_t kItemClassMask = 0x70;
inline constexpr uint8_t kItemVolumeClass = 0x20;
inline constexpr uint8_t kItemFileClass = 0x30;
inline constexpr uint8_t kItemNetworkClass = 0x40;
inline constexpr uint8_t kItemFileFolder = 0x31;
inline constexpr uint8_t kItemFileFile = 0x32;
inline constexpr uint8_t kItemFileUnicodeName = 0x04;
inline constexpr uint8_t kMyComputerSort = 0x50;
inline constexpr size_t kVolumeItemSize = 25;
inline constexpr size_t kRootItemSize = 20;
inline constexpr size_t kFileEntryFixed = 14; // size, type, 0, file size, FAT date/time, attributes
inline constexpr uint32_t kBeefSignature = 0xBEEF0004;
inline constexpr uint16_t kBeefVersionXp = 3;
inline constexpr uint16_t kBeefXpMarker = 0x14;
inline constexpr uint16_t kBeefVersionWin10 = 9;
inline constexpr uint16_t kBeefWin10Marker = 0x2E;
inline constexpr uint8_t kNetworkSort = 0x58;
inline constexpr uint8_t kItemNetworkShare = 0xC3;
inline constexpr uint8_t kItemDelegate = 0x74;
// Network location items: flags at +4, then location, description, comments, UTF-16 copies.
enum : uint8_t { kNetShareBit = 0x01, kNetHasUnicode = 0x10, kNetHasComments = 0x40, kNetHasDescription = 0x80 };

inline constexpr uint32_t kFileAttributeDirectory = 0x10;

// GUIDs as stored on disk: the first three fields little-endian, the last eight bytes as written.
struct Guid {
    uint8_t b[16];
};
constexpr Guid guid(uint32_t a, uint16_t b, uint16_t c, uint64_t d)
{
    Guid g{};
    for (int i = 0; i < 4; ++i)
        g.b[i] = uint8_t(a >> (8 * i));
    for (int i = 0; i < 2; ++i) {
        g.b[4 + i] = uint8_t(b >> (8 * i));
        g.b[6 + i] = uint8_t(c >> (8 * i));
    }
    for (int i = 0; i < 8; ++i)
        g.b[8 + i] = uint8_t(d >> (8 * (7 - i)));
    return g;
}

// Root items whose namespace we resolve to a path, and those that have no file-system path.
inline constexpr Guid kMyComputer = guid(0x20D04FE0, 0x3AEA, 0x1069, 0xA2D808002B30309D);
inline constexpr Guid kNetworkPlaces = guid(0x208D2C60, 0x3AEA, 0x1069, 0xA2D708002B30309D);
inline constexpr Guid kNetwork = guid(0xF02C1A0D, 0xBE21, 0x4350, 0x88B07367FC96EF3C);
inline constexpr Guid kControlPanel = guid(0x21EC2020, 0x3AEA, 0x1069, 0xA2DD08002B30309D);
inline constexpr Guid kControlPanelAll = guid(0x26EE0668, 0xA00A, 0x44D7, 0x9371BEB064C98683);
// The user's files folder (C:\Users\name) and the delegate-item marker Windows puts inside
// items delegated to another namespace.
inline constexpr Guid kUsersFiles = guid(0x59031A47, 0x3F72, 0x44A7, 0x89C55595FE6B30EE);
inline constexpr Guid kDelegateFolder = guid(0x5E591A74, 0xDF96, 0x48D3, 0x8D671733BCEE28BA);
inline constexpr Guid kApplications = guid(0x4234D49B, 0x0245, 0x4DF3, 0xB7803893943456E1);

// Property storages that snapshot the old target (parsing path, folder, name/size/dates, folder
// name, volume, System.Link.*), and those that describe its content as the shell read it from
// the file (document and its summary, image, photo, audio, video, media, music, DRM); a retarget
// removes them, since the new target is another file.
inline constexpr Guid kTargetStorages[] = {
    guid(0x28636AA6, 0x953D, 0x11D2, 0xB5D600C04FD918D0), guid(0xE3E0584C, 0xB788, 0x4A5A, 0xBB207F5A44C9ACDD),
    guid(0xB725F130, 0x47EF, 0x101A, 0xA5F102608C9EEBAC), guid(0xDABD30ED, 0x0043, 0x4789, 0xA7F8D013A4736622),
    guid(0x446D16B1, 0x8DAD, 0x4870, 0xA748402EA43D788C), guid(0xB9B4B3FC, 0x2B51, 0x4A42, 0xB5D8324146AFCF25),
    guid(0xF29F85E0, 0x4FF9, 0x1068, 0xAB9108002B27B3D9), guid(0xD5CDD502, 0x2E9C, 0x101B, 0x939708002B2CF9AE),
    guid(0x6444048F, 0x4C8B, 0x11D1, 0x8B70080036B11A03), guid(0x14B81DA1, 0x0135, 0x4D31, 0x96D96CBFC9671A99),
    guid(0x64440490, 0x4C8B, 0x11D1, 0x8B70080036B11A03), guid(0x64440491, 0x4C8B, 0x11D1, 0x8B70080036B11A03),
    guid(0x64440492, 0x4C8B, 0x11D1, 0x8B70080036B11A03), guid(0x56A3372E, 0xCE9C, 0x11D2, 0x9F0E006097C686F6),
    guid(0xAEAC19E4, 0x89AE, 0x4508, 0xB9B7BB867ABEE2ED),
};

// Paths the shell hands out fit MAX_PATH with their terminator.
inline constexpr size_t kMaxPathBytes = 259;

} // namespace lnk
