// Reading a whole file into memory on a host path: the thin step before the portable codec,
// which works on bytes only. The cap keeps a stray huge file from being pulled in; 1 MiB is the
// codec's own limit (a 64 KiB IDList, five strings of 65,535 UTF-16 units and blocks fit well
// below it; real shortcuts are a few KiB). A file locked exclusively by another process is
// refused, as Windows refuses to load a shortcut held without read sharing. Only a regular file
// is ever opened, and without blocking: opening a FIFO would wait for a writer for ever, and
// opening a device can have effects of its own.
//
// A read in the tree a walk was given keeps to the link rule (PosixLinkTree.h): its folder is
// opened from the tree's folder with every link on the way judged, and its own name, where it is
// a link, is followed only where the rule follows it (PosixLink_openAt); a link refused is the
// read's refusal, with the rule's reason.
#pragma once
#include "platform/posix/PosixFileIdentity.h"
#include "platform/posix/PosixFileStatus.h"

#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <vector>

inline constexpr size_t PosixFile_DefaultReadCap = 1u << 20;
// How a read opens its file: never blocking (a FIFO), never taking a terminal.
inline constexpr int PosixFile_ReadOpenFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// identity, when given, receives which file was read (for the lost-update check of a rewrite).
PosixFile_Status PosixFile_readWhole(const char* hostPath, std::vector<uint8_t>* out,
                                     size_t cap = PosixFile_DefaultReadCap, PosixFile_Identity* identity = nullptr);
// The same for name relative to the open folder folderFd (AT_FDCWD: the current folder). With
// PosixFile_FoundRegular the caller's own look a moment ago (a folder search's stat of this very
// entry, or the regular-file type its folder records) stands for the one before the open; the
// check after the open is made all the same. judged: folderFd lies in the tree a walk was given
// (PosixHeldFolder_Handle::judged), so name, where it is a link, is the rule's to follow.
enum PosixFile_ReadLook { PosixFile_LookFirst, PosixFile_FoundRegular };
PosixFile_Status PosixFile_readWholeAt(int folderFd, const char* name, std::vector<uint8_t>* out,
                                       size_t cap = PosixFile_DefaultReadCap, PosixFile_Identity* identity = nullptr,
                                       PosixFile_ReadLook look = PosixFile_LookFirst, bool judged = false);

// The steps of a read around its open, for reads whose open and read are made elsewhere (a
// batch's): the look before the open (none with PosixFile_FoundRegular); the checks on the open
// file, in their order (its stat, that it is a regular file within cap, the lock probe), giving
// its size and identity; and the rest of a read into out, sized to the file, from byte got on
// (cut where the file ends sooner).
PosixFile_Status PosixFile_lookBeforeOpen(int folderFd, const char* name, PosixFile_ReadLook look, bool judged = false);
// The open of a read: name in folderFd without blocking, through a link only where the rule
// follows it when judged; -1 with *refused set where it did not.
int PosixFile_openForRead(int folderFd, const char* name, bool judged, PosixFile_Status* refused);
PosixFile_Status PosixFile_checkOpened(int fd, size_t cap, size_t* size, PosixFile_Identity* identity);
PosixFile_Status PosixFile_readRest(int fd, size_t got, std::vector<uint8_t>* out);
