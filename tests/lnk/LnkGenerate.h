// Shortcut bytes from a written layout, for fixtures that live in the repository.
//
// A Layout names each structure of a shortcut as its fields (header values, IDList items,
// LinkInfo with its volume, share and paths, the string fields, extra blocks) and Gen_bytes lays
// them out, computing every size and offset. The generator is written from the file format alone
// and shares no code or constant with the codec, so that a number the codec gets wrong is not
// wrong here the same way: the two meet only in the bytes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lnkgen {

using Bytes = std::vector<uint8_t>;

struct Gen_Header {
    uint32_t flags = 0; // flags beyond the presence bits the layout sets (IsUnicode, HasExpString...)
    uint32_t attributes = 0x20;
    uint64_t creationTime = 0x01D6A6B3C0000000ull;
    uint64_t accessTime = 0x01D6A7B3C0000000ull;
    uint64_t writeTime = 0x01D6A6B3D0000000ull;
    uint32_t fileSize = 0;
    int32_t iconIndex = 0;
    uint32_t showCommand = 1;
    uint16_t hotKey = 0;
};

struct Gen_Volume {
    uint32_t driveType = 3; // fixed disk
    uint32_t serial = 0x1234ABCD;
    std::string label;      // code-page bytes
    bool unicodeLabel = false;
    std::u16string labelW;
};

struct Gen_LinkInfo {
    bool present = false;
    bool unicodeHeader = false; // header of 0x24 bytes, with UTF-16 local path and suffix
    bool local = false;
    Gen_Volume volume;
    std::string localBase;      // code-page bytes
    std::u16string localBaseW;
    bool network = false;
    bool withDevice = false;
    std::string netName, device; // code-page bytes
    uint32_t provider = 0x00020000; // the Windows network
    bool unicodeNames = false;      // network names with UTF-16 copies
    std::u16string netNameW, deviceW;
    std::string suffix;
    std::u16string suffixW;
};

struct Gen_Layout {
    Gen_Header header;
    bool unicode = true;         // IsUnicode: the string fields in UTF-16
    bool hasIdList = false;
    std::vector<Bytes> items;    // the terminal item is added
    Gen_LinkInfo linkInfo;
    // Name, relative path, working folder, arguments, icon location: UTF-8, written as UTF-16
    // when unicode is set, else as these bytes (which may be another code page's).
    std::optional<std::string> strings[5];
    std::vector<Bytes> blocks;   // the terminal block is added
    Bytes trailing;              // after the terminal block
};

Bytes Gen_bytes(const Gen_Layout& layout);

std::u16string Gen_utf16(const std::string& utf8);

// Shell items, as Windows 10 writes them (file entries with a version-9 0xBEEF0004 extension),
// or as XP does (version 3) where xp is set.
extern const uint8_t kGenMyComputer[16];
extern const uint8_t kGenNetwork[16];
extern const uint8_t kGenControlPanel[16];
Bytes Gen_rootItem(const uint8_t clsid[16], uint8_t sort);
Bytes Gen_volumeItem(char drive);
Bytes Gen_fileItem(bool folder, const std::string& primary, const std::u16string& longName, bool xp = false);
Bytes Gen_shareItem(const std::string& location);

// Extra blocks.
Bytes Gen_envBlock(uint32_t signature, const std::string& ansi, const std::u16string& wide);
Bytes Gen_trackerBlock(const std::string& machine);
Bytes Gen_knownFolderBlock(const uint8_t id[16], uint32_t offset);
Bytes Gen_specialFolderBlock(uint32_t folderId, uint32_t offset);
Bytes Gen_consoleBlock();
// A property store with one storage for each property: a string value of a numbered property.
struct Gen_Property {
    const uint8_t* fmtid; // 16 bytes
    uint32_t id;
    std::u16string value;
};
Bytes Gen_propertyStoreBlock(const std::vector<Gen_Property>& properties);
Bytes Gen_vistaIdListBlock(const std::vector<Bytes>& items);

} // namespace lnkgen
