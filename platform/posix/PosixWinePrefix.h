// The code page of the Wine prefix a drive table belongs to: the "ACP" value Wine keeps in its
// system.reg (HKLM\System\CurrentControlSet\Control\Nls\CodePage), which it sets from the
// locale it last ran in. Wine reads a shortcut's ANSI fields in that code page, so a shortcut
// written for the prefix gets them in it.
//
// The file is a few megabytes; it is read once per process and prefix, the first time a
// shortcut is written for it, never at start-up.
#pragma once
#include <string>

// 932 or 1252; 0 when the prefix names another code page or none can be read.
int PosixWinePrefix_ansiCodePage(const std::string& dosdevices);
