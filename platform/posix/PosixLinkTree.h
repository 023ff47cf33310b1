// The tree a walk was given, and the opens below it that keep to the link rule. The folder the
// user named, and whatever leads to it (the drive table's own links, a FOLDER that is itself a
// link), is the user's choice and is followed as named; every link below it, on the way to a
// folder or a file, is judged by the rule (PosixLinkRule.h), whether the walk met it or it was
// swapped in later, between the walk and a read or a rewrite. So a read or a rewrite never
// reaches a place the walk would not have.
//
// The tree is the folder's host path as the program maps a path as written and as it maps it
// name by name (the two differ only in the ASCII case of names); a host path that begins with
// either at a name's boundary lies in the tree. Its folder is opened once, when it is set, and
// every open below it starts from that handle: in one call that follows no link at all where the
// kernel has it (openat2), and name by name, each link judged, where that call meets a link or
// the kernel lacks it.
//
// The tree is set before a listing, from the main thread; rewrites on the workers read it
// meanwhile, so it is swapped whole under a lock and each open keeps the one it began with.
#pragma once
#include "platform/posix/PosixFileStatus.h"

#include <string>
#include <string_view>

// asWritten, mapped: the folder's host path both ways (either may be empty). Both empty: no tree.
void PosixLinkTree_set(const std::string& asWritten, const std::string& mapped);
// Where in hostPath the part below the tree begins (after the tree's folder and its `/`), or
// npos where hostPath is not the tree's folder or below it.
size_t PosixLinkTree_below(std::string_view hostPath);
// Opens hostPath (absolute) with flags. In the tree every link on the way below the tree's folder
// is judged; elsewhere the path is opened as named. -1 with *refused a refusal where the rule did
// not follow a link (errno ELOOP), else with *refused Ok and errno as the open left it.
int PosixLinkTree_open(const std::string& hostPath, int flags, PosixFile_Status* refused);
