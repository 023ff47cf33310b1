// The POSIX host's side of the active code page: CP932 conversion through iconv, and the choice
// made once at start-up from the locale's codeset.
#pragma once

struct CodePage_Converter;

// The iconv converter for CP932 (Windows' Shift_JIS, with its NEC and IBM extensions).
CodePage_Converter* PosixCodePage_converter();

// CodePage_CP932 for a Shift_JIS-family codeset name (SHIFT_JIS, SJIS, CP932, WINDOWS-31J,
// MS932 and their spellings), else CodePage_UTF8.
int PosixCodePage_forCodeset(const char* codeset);

// Called once by a host at start-up: takes the user's locale (setlocale(LC_ALL, "")), installs
// the converter and selects the code page for the locale's codeset. Returns the code page.
int PosixHost_selectCodePage();
