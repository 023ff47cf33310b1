// The nested walk without limits, for callers that must list any tree whole (pathmend-cli): the
// same order as NestFind (depth first; each folder read completely when the walk reaches its
// entry, its entries in the platform's order, files and folders interleaved), but the entries
// of the current branch live in growable lists and paths in strings, so no number of entries
// and no depth ends it.
//
// A folder that is one of the folders it lies in (reached again through a link or a mount) is
// not entered: onLoop is told once, with its path, and the walk goes on with its next sibling.
// Errors raised by the callbacks travel on; the walk holds no search handle between reads.
//
// A folder whose search pattern would reach the path limit (260 bytes) cannot be searched, and
// nothing in it can be named: it is passed over with that reason (FileSys_passOver), as the
// host passes over the entries it does not hand out. The host is told the walk's folder first
// (FileSys::enterTree).
#pragma once
#include <functional>

void TreeWalk_files(const char* folder, const std::function<void(const char* path)>& onFile,
                    const std::function<void(const char* folder)>& onLoop);
