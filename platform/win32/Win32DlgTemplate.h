// Dialog templates of res/ turned into the in-memory form Windows builds dialogs from: a
// DLGTEMPLATE header, then one DLGITEMTEMPLATE per control, each item starting on a 4-byte
// boundary, in the platform's standard (not extended) layout. Both the main dialog and the
// error report's detail window are made this way, so the one table in res/ is the only layout.
//
// Texts are UTF-8 in res/ and UTF-16 in the template; the predefined classes are written as
// their atoms (BUTTON 0x80, EDIT 0x81, STATIC 0x82, LISTBOX 0x83), other names as strings.
#pragma once
#include "res/DialogTemplate.h"

#include <cstdint>
#include <vector>

// The template's bytes as 16-bit words; the vector's data is DWORD-aligned by the allocator and
// can be passed as a DLGTEMPLATE*.
std::vector<uint16_t> Win32Dlg_buildTemplate(const Res_DialogTemplate& t);
