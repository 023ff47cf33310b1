// The DOS attributes a Samba server keeps for a file that Windows clients see: with "store dos
// attributes" (the default since Samba 4), smbd stores them in the extended attribute
// user.DOSATTRIB, not in the mode, so a file a client made read-only keeps its write bits and
// only this attribute says so. Its value is a blob in Samba's NDR encoding, versioned:
//   a NUL-terminated ASCII string, the attributes in hexadecimal ("0x21") as Samba 3 wrote
//     them, and empty from version 4 on; a blob that ends there is that old form alone, which
//     Samba 3 wrote without the NUL (and Samba reads so still);
//   then, aligned to 2, the version (uint16, little-endian), the union's level (uint16, the same
//     number again), and, aligned to 4, that version's record:
//     1: attrib, ea_size, size, alloc_size, create_time, change_time (40 bytes)
//     2: flags, attrib, ea_size, size, alloc_size, create/change/write times, name (52 + name)
//     3: valid_flags, attrib, ea_size, size, alloc_size, create_time, change_time (44 bytes)
//     4: valid_flags, attrib, itime, create_time (24 bytes)
//     5: valid_flags, attrib, create_time (16 bytes)
//   where versions 3 to 5 hold the attribute word only when valid_flags has bit 0x1.
// Samba reads a blob it cannot decode as if there were none and shows the attributes the mode
// implies; we cannot know what a later version would mean, so such a blob is Malformed and
// the caller refuses rather than guesses.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr const char* PosixDosAttrib_Name = "user.DOSATTRIB";
inline constexpr uint32_t PosixDosAttrib_ReadOnly = 0x1; // FILE_ATTRIBUTE_READONLY
inline constexpr uint32_t PosixDosAttrib_System = 0x4;   // FILE_ATTRIBUTE_SYSTEM

enum PosixDosAttrib_Result {
    PosixDosAttrib_Found,     // *attrib holds the attribute word
    PosixDosAttrib_NoWord,    // a well-formed blob whose valid_flags leave the word out
    PosixDosAttrib_Malformed, // cut short, an unknown version, a level unlike the version...
};

PosixDosAttrib_Result PosixDosAttrib_parse(const uint8_t* blob, size_t size, uint32_t* attrib);
