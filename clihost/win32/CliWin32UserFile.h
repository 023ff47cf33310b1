// The files a user names on pathmend-cli.exe's command line that are not shortcuts: a rules file
// read (fix --rules, check --rules) and one written (suggest --write-rules).
//
// A rules file is read by every machine of a site at logon, often from one share at once, so it
// is opened for reading with others reading too (a shortcut's read refuses any other opener), and
// only a disk file is read: a pipe or device named by mistake is refused, not waited on. A file
// written reaches the disk whole or not at all, through the shortcut's durable rewrite (a file
// beside, flushed, ReplaceFileW, which keeps the old file's ACL and attributes); where none was
// there, an empty one is made first (CREATE_NEW, so nothing another user put at the name is
// written through) for the rewrite to replace.
#pragma once
#include "cli/CliPlatform.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// path in the active code page. False with the refusal in the host's phrases.
bool CliWin32UserFile_read(const std::string& path, size_t cap, std::vector<uint8_t>* bytes, CliRefusal* why);
bool CliWin32UserFile_write(const std::string& path, std::string_view bytes, std::string* why);
