// Reading a shortcut held in memory: the structures of the file decoded in the order the file
// stores them, each checked against what encloses it. A file that breaks the format's framing is
// rejected with a message naming the structure and byte offset; nothing is ever read outside the
// given bytes. Reading a file into memory is the host's job, not the codec's.
#pragma once
#include "shell/lnk/LnkModel.h"
#include "shell/lnk/LnkStatus.h"

#include <cstddef>
#include <cstdint>

// The largest image the codec accepts: a 64 KiB IDList, five strings of 65,535 UTF-16 units and
// room for blocks stay well below it.
inline constexpr size_t Lnk_MaxImageSize = 1u << 20;

// True when the first 20 bytes are a shell-link header (size 0x4C and the shell-link CLSID).
bool Lnk_looksLikeShortcut(const uint8_t* data, size_t size);

// Fills *out, which then refers to data. On failure *out holds what was read before the fault.
Lnk_Status Lnk_read(const uint8_t* data, size_t size, Lnk_Shortcut* out);

// The code page of foreign shortcuts' ANSI text (fields without a UTF-16 copy) on a host whose
// active code page is UTF-8: 932 (the default, the systems this program serves) or 1252; any
// other value reads only ASCII. Such text is a guess and a target read from it is reported only
// when a UTF-16 name in the same file confirms it. A CP932 host reads it in CP932, as Windows does.
// On a UTF-8 host the writer's ANSI fields follow the setting too (LnkAnsi.h).
void Lnk_setForeignCodePage(int codePage);
int Lnk_foreignCodePage();
// A host whose system writes its shortcuts' ANSI text in CP932 (a Windows system with ANSI code
// page 932) vouches for that text while the program works in UTF-8 inside: it is read in CP932
// and reported as a CP932 host reads it, with no UTF-16 confirmation asked. Also sets the
// foreign code page to 932. false goes back to guessing.
void Lnk_setSystemCp932(bool system);
bool Lnk_systemCp932();
