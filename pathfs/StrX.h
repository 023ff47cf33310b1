// Path strings: splitting, joining and rewriting Windows paths held as NUL-terminated byte
// strings in the active code page (CodePage.h).
//
// Paths on the systems this program serves are CP932 byte strings, where the second byte of a
// double-byte character may be 0x5C, the byte of `\`. Every scan that looks for a separator
// character by character therefore steps over the byte after a lead byte; scans for `.` may look
// at bytes, since `.` is never a trail byte. Which operations are aware of lead bytes is part of
// their contract (StrX_copy, for one, may cut a character in two) and is stated with each.
//
// Operations that rewrite a buffer return it, so calls chain; positions point into the argument.
// None keeps state. Failures are raised (StrX_Err_NoMoreParentDir), never returned.
#pragma once

#include "errors/ErrorCodes.h"

enum { StrX_PathMax = 260 };

// Copies at most size - 1 bytes and always terminates, unless size is 0 or less (then nothing
// is written). Not lead-byte aware.
char* StrX_copy(char* dst, const char* src, int size);
// StrX_copy for texts that are shown: a cut never ends inside a character.
char* StrX_copyWhole(char* dst, const char* src, int size);

// Appends c unless the final character already is the single byte c; str needs one byte of room.
char* StrX_addLastChar(char* str, char c);
// Removes the final byte; an empty string stays empty.
char* StrX_cutLast(char* str);
// Removes the final character when it is the single byte c.
char* StrX_cutLastChar(char* str, char c);
// The final byte of a non-empty string; 0 for an empty one.
char StrX_getLast(const char* str);

// First and last single-byte c, lead-byte aware; null when there is none.
char* StrX_findChar(const char* str, char c);
char* StrX_findLastChar(const char* str, char c);

// Whether the first len bytes of text are prefix, ASCII letters in any case. A double-byte
// character is compared exactly: its trail byte may be the byte of an ASCII letter (ア is 83 41,
// ヂ 83 61), and folding it would make two different characters one. A text shorter than len
// differs at its terminator.
bool StrX_beginsFolded(const char* text, const char* prefix, int len);

// \a, C:\a, \\srv\x and C:/a are absolute; a\b and C:a\b are not.
bool StrX_isAbsPath(const char* path);
// True unless the path has a drive (second byte `:`) or begins in UNC form.
bool StrX_hasNoVolume(const char* path);

// Removes "..\\" and ".\\" steps in place; leading "..\\" steps stay. Raises
// StrX_Err_NoMoreParentDir when a step has no folder before it to remove.
char* StrX_resolveDots(char* path);
// Makes a relative path absolute against base (not empty), in place, cut to size - 1 bytes.
// Absolute and drive-relative paths are returned as they are.
char* StrX_toAbsPath(char* path, int size, const char* base);
// StrX_toAbsPath against the process's current folder; dst may be src.
char* StrX_toAbsPathCwd(char* dst, const char* src, int size);
// Rewrites a drive or UNC path relative to base, in place, within size bytes.
char* StrX_toRelPath(char* path, int size, const char* base);

// The name part (only `\` separates; a folder path ending in `\` keeps it) and the extension
// after the last dot of the name part, or the terminator.
char* StrX_getFileName(const char* path);
char* StrX_getExt(const char* path);
// The parent folder in place: C:\a\b and C:\a\b\ give C:\a, C:\a gives C:\, C:\ gives "".
char* StrX_toParentPath(char* path);
char* StrX_copyParentPath(char* dst, const char* src);
