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
//
// A rewrite can be given a step to run once the checks have passed, while the old file is held
// with share mode 0, before anything is written: it receives the old file's bytes and may
// refuse the rewrite with a Win32 error (the journal's note is made there).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr size_t Win32File_DefaultReadCap = 1u << 20; // the codec's own limit

// path: in the active code page.
unsigned long Win32File_readWhole(const char* path, std::vector<uint8_t>* out, size_t cap = Win32File_DefaultReadCap);
using Win32File_BeforeReplace = std::function<unsigned long(const std::vector<uint8_t>& oldBytes)>;
unsigned long Win32File_writeDurably(const char* path, const uint8_t* data, size_t size,
                                     const Win32File_BeforeReplace& beforeReplace = nullptr);
// The same on UTF-16 paths, for files the program names itself (its journal).
unsigned long Win32File_readWholeW(const std::wstring& path, std::vector<uint8_t>* out, size_t cap);
unsigned long Win32File_writeDurablyW(const std::wstring& path, const uint8_t* data, size_t size,
                                      const Win32File_BeforeReplace& beforeReplace = nullptr);
