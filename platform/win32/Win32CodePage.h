// The Windows host's side of the active code page: CP932 conversion through the system's own
// tables (MultiByteToWideChar and WideCharToMultiByte), and the choice made once at start-up.
//
// The program works in UTF-8 inside on every system, a Japanese one too: every call into
// Windows is a "W" one, so nothing inside needs the system's ANSI code page, and UTF-8 spells
// every name the file system can hold, where CP932 would turn a name such as Café into Caf? and
// lose it. CP932 stays at the one boundary that speaks it: the ANSI text inside shortcut files,
// which a Japanese system writes and reads in CP932 (the codec's system code page).
#pragma once

struct CodePage_Converter;

CodePage_Converter* Win32CodePage_converter();

// Called once by the host at start-up: installs the converter, selects UTF-8, and tells the
// codec the code page of shortcuts' ANSI text on this system (GetACP()): CP932, which it then
// reads as the system's own, or 1252; any other system's is read as CP932, its default.
// Returns the code page selected.
int Win32Host_selectCodePage();
// The same for a given ANSI code page (the suites select either).
int Win32Host_selectCodePageFor(unsigned acp);
