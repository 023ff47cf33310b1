// Rewriting a file on a host path so that it reaches the disk whole or not at all: the new
// bytes go to a temporary file beside the old one (same folder, so the rename cannot cross
// file systems), which is flushed, given the old file's mode (and owner, where we may set it),
// renamed over the old file, and the folder flushed so that the rename itself is durable.
//
// A symlink is resolved first and its target rewritten; the link stays a link. A file with no
// write bit in its mode is refused, even for root (whose permissions the kernel would not stop),
// because a read-only shortcut stays untouched; so is a file another process holds locked
// (flock or fcntl record lock, see FileLockCheck.h). Refusals and failures leave the old file
// byte-identical and no temporary file behind.
#pragma once
#include "platform/posix/PosixFileStatus.h"

#include <cstddef>
#include <cstdint>

PosixFile_Status PosixFile_writeDurably(const char* hostPath, const uint8_t* data, size_t size);
