// The decoded form of one shortcut: what the reader fills and the retarget works from.
//
// Every structure keeps the span of the image it came from, so that whatever we do not change is
// written back byte for byte (blocks we never interpret, string fields with their count, bytes
// after the terminal block). Decoded values sit beside the spans; text is held as UTF-16 where the
// file stores UTF-16, and as the file's own code-page bytes where it stores those, because only
// the caller's active code page can say what those bytes mean.
//
// A Lnk_Shortcut refers to the image it was read from; the caller keeps the bytes alive.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Lnk_Span {
    size_t off = 0;
    size_t len = 0;
};

// One shell item of an IDList, decoded as far as the target path needs it.
enum Lnk_ItemKind { Lnk_ItemOther, Lnk_ItemRoot, Lnk_ItemVolume, Lnk_ItemFile, Lnk_ItemNetwork };

struct Lnk_Item {
    Lnk_Span raw;
    Lnk_ItemKind kind = Lnk_ItemOther;
    uint8_t type = 0;
    uint8_t clsid[16] = {};     // root items
    std::string name;           // code-page name: volume "C:\", file primary name, network location
    std::u16string longName;    // file entries: the 0xBEEF0004 long name, or the UTF-16 primary name
    bool hasLongName = false;
};

struct Lnk_IdList {
    bool present = false;
    Lnk_Span raw; // size field, items and terminal
    std::vector<Lnk_Item> items;
};

// A string of LinkInfo in both of its possible forms.
struct Lnk_DualString {
    bool present = false;
    std::string ansi;
    bool hasUnicode = false;
    std::u16string unicode;
};

struct Lnk_LinkInfo {
    bool present = false; // a LinkInfo whose header size is 0 counts as absent
    Lnk_Span raw;
    uint32_t headerSize = 0;
    uint32_t flags = 0;
    bool hasVolume = false;
    uint32_t driveType = 0;
    uint32_t serial = 0;
    Lnk_Span volumeRaw; // the whole VolumeID, kept when a retarget stays on its drive
    Lnk_DualString label;
    Lnk_DualString localBase;
    bool hasNetwork = false;
    uint32_t cnrlFlags = 0;
    uint32_t providerType = 0;
    Lnk_DualString netName;
    Lnk_DualString deviceName;
    Lnk_DualString suffix;
};

struct Lnk_StringField {
    bool present = false;
    Lnk_Span raw; // count field and the characters parsed as Windows parses them
    std::string ansi;
    std::u16string unicode;
};

struct Lnk_Block {
    uint32_t signature = 0;
    Lnk_Span raw; // size field included
};

struct Lnk_EnvBlock {
    bool present = false;
    std::string ansi;
    std::u16string unicode;
};

struct Lnk_Storage {
    uint8_t fmtid[16] = {};
    Lnk_Span raw;
};

struct Lnk_PropertyStore {
    bool present = false;
    std::vector<Lnk_Storage> storages;
    Lnk_Span tail; // the ending zero size and anything after it inside the block
};

struct Lnk_Shortcut {
    const uint8_t* data = nullptr;
    size_t size = 0;

    uint32_t flags = 0;
    uint32_t attributes = 0;
    uint64_t creationTime = 0, accessTime = 0, writeTime = 0;
    uint32_t fileSize = 0;
    int32_t iconIndex = 0;
    uint32_t showCommand = 0;
    uint16_t hotKey = 0;

    Lnk_IdList idList;
    Lnk_LinkInfo linkInfo;
    Lnk_StringField strings[5];
    std::vector<Lnk_Block> blocks;
    bool hasTerminal = false;
    Lnk_Span trailing; // bytes after the terminal block

    // The first block of each signature that the target depends on (lookups return the first).
    Lnk_EnvBlock env;
    Lnk_EnvBlock iconEnv; // the icon-environment block's path, when the block has its one size
    Lnk_IdList vistaIdList;
    Lnk_PropertyStore properties;
    bool hasDarwin = false;

    // Why a rewrite must not be built from this shortcut (empty: nothing against it).
    std::string notRewritable;
};
