// The POSIX host's side of the active code page: CP932 conversion through iconv, and the choice
// made once at start-up from the locale's codeset.
#pragma once

struct CodePage_Converter;

// The iconv converter for CP932 (Windows' Shift_JIS, with its NEC and IBM extensions).
CodePage_Converter* PosixCodePage_converter();

// CodePage_CP932 for a Shift_JIS-family codeset name (SHIFT_JIS, SJIS, CP932, WINDOWS-31J,
// MS932 and their spellings), else CodePage_UTF8.
int PosixCodePage_forCodeset(const char* codeset);

// The code page of shortcuts' ANSI text on a UTF-8 host (read and written, see LnkAnsi.h):
// "932" or "1252", also spelt "cp1252" or "windows-1252"; empty or null keeps the default.
// False, and nothing changed, for any other value.
bool PosixHost_selectShortcutCodePage(const char* setting);

// Called once by a host at start-up: takes the user's locale (setlocale(LC_ALL, "")), installs
// the converter and selects the code page for the locale's codeset; the shortcuts' code page
// from PATHMEND_ANSI_CODEPAGE (a line on standard error when it is not one we know). Returns
// the code page.
int PosixHost_selectCodePage();
