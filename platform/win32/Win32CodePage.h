// The Windows host's side of the active code page: CP932 conversion through the system's own
// tables (MultiByteToWideChar and WideCharToMultiByte), and the choice made once at start-up from
// the system's ANSI code page, the code page every "A" function of Windows speaks.
#pragma once

struct CodePage_Converter;

CodePage_Converter* Win32CodePage_converter();

// CodePage_CP932 for ANSI code page 932, else CodePage_UTF8: the program's texts exist in
// those two only, and a UTF-8 process (code page 65001) is the other case Windows can give.
int Win32CodePage_forAnsiCodePage(unsigned acp);

// Called once by the host at start-up: installs the converter, selects the code page for
// GetACP(), and sets the codec's code page of shortcuts' ANSI text to the system's where the
// codec knows it (1252; else CP932, its default). Returns the code page selected.
int Win32Host_selectCodePage();
