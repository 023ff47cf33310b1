// The two file steps around the codec on Windows: reading a whole shortcut, and rewriting it so
// that it reaches the disk whole or not at all. Both open the shortcut with share modes that
// refuse a file another process is writing (ERROR_SHARING_VIOLATION) rather than read it
// half-written or replace it under that process. A read-only file (FILE_ATTRIBUTE_READONLY) is
// refused for writing with ERROR_ACCESS_DENIED and stays untouched.
//
// The rewrite writes a temporary file beside the old one (same folder, same volume, so the
// replace is a rename; Win32FileTemp.h), flushes it (FlushFileBuffers), and puts it in the old
// file's place with ReplaceFile, which keeps the old file's security descriptor, attributes and
// alternate data streams. A shortcut with other hard links is refused (ERROR_TOO_MANY_LINKS). A
// shortcut that is no longer the file its bytes were read from (another program wrote it or put
// another file in its place since) is refused with Win32File_ErrChanged, so that an image built
// from the old bytes never goes over that program's edit. Any failure deletes the temporary file
// and leaves the old one as it was. Results are Win32 error codes, 0 for success.
//
// A rewrite can be given a step to run once the checks have passed, while the old file is held
// against writers, before anything is written: it receives the old file's bytes and may refuse
// the rewrite with a Win32 error (the journal's note is made there).
#pragma once
#include "platform/win32/Win32FileIdentity.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr size_t Win32File_DefaultReadCap = 1u << 20; // the codec's own limit

// "The opened file is no longer valid": the shortcut was changed by another program after it
// was read.
inline constexpr unsigned long Win32File_ErrChanged = ERROR_FILE_INVALID;

using Win32File_WhileHeld = std::function<unsigned long(const std::vector<uint8_t>& oldBytes)>;

// path: in the active code page. identity, when given, receives which file was read.
unsigned long Win32File_readWhole(const char* path, std::vector<uint8_t>* out, size_t cap = Win32File_DefaultReadCap,
                                  Win32File_Identity* identity = nullptr);
// expected: the identity of the file when its bytes were read, or null.
unsigned long Win32File_writeDurably(const char* path, const uint8_t* data, size_t size,
                                     const Win32File_Identity* expected = nullptr,
                                     const Win32File_WhileHeld& whileHeld = nullptr);
// The checks of a rewrite on the old file alone (read-only, a folder, another file in its place,
// other hard links, a writer holding it), with nothing written: what a dry run meets. 0 when a
// rewrite would get past them.
unsigned long Win32File_checkRewrite(const char* path, const Win32File_Identity* expected = nullptr);

// The same on UTF-16 paths, for files the program names itself (its journal).
unsigned long Win32File_readWholeW(const std::wstring& path, std::vector<uint8_t>* out, size_t cap,
                                   Win32File_Identity* identity = nullptr);
unsigned long Win32File_writeDurablyW(const std::wstring& path, const uint8_t* data, size_t size,
                                      const Win32File_Identity* expected = nullptr,
                                      const Win32File_WhileHeld& whileHeld = nullptr);

// For tests: called with the shortcut's path once the new file is complete, just before the
// last look at the old one and the replace. The program never sets it.
void Win32File_setBeforeReplace(void (*hook)(const wchar_t* path));
