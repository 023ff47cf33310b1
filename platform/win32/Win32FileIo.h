// The two file steps around the codec on Windows: reading a whole shortcut, and rewriting it so
// that it reaches the disk whole or not at all. Both open the shortcut with share mode 0 first,
// so a file another process holds open is refused (ERROR_SHARING_VIOLATION) rather than read
// half-written or replaced under it. A read-only file (FILE_ATTRIBUTE_READONLY) is refused for
// writing with ERROR_ACCESS_DENIED and stays untouched.
//
// The rewrite writes a temporary file beside the old one (same folder, same volume, so the
// replace is a rename), flushes it (FlushFileBuffers), and puts it in the old file's place with
// ReplaceFile, which keeps the old file's security descriptor, attributes and alternate data
// streams. A shortcut with other hard links is refused (ERROR_TOO_MANY_LINKS). Any failure
// deletes the temporary file and leaves the old one as it was. Results are Win32 error codes,
// 0 for success.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr size_t Win32File_DefaultReadCap = 1u << 20; // the codec's own limit

// path: ANSI (the active code page).
unsigned long Win32File_readWhole(const char* path, std::vector<uint8_t>* out, size_t cap = Win32File_DefaultReadCap);
unsigned long Win32File_writeDurably(const char* path, const uint8_t* data, size_t size);
