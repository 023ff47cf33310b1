// Which symbolic links a run follows inside the tree it was given. An administrator runs
// Pathmender over folders that other users own and write, and a link they plant there must not
// lead root's walk, fix or undo into a place those users could not write themselves. The rule
// reasons as the kernel's protected-symlinks rule does: a link is followed where its owner is the
// user running us, or where its owner also owns what it leads to (a user's own link into the
// user's own files: the Desktop and Documents links of a Wine prefix). Anything else is named
// with its reason and left alone.
//
// The judgement and the open are one step: the link itself is held (a path handle of the link,
// whose owner and text cannot change under us: a link is never rewritten, only replaced), what
// its text leads to is looked at and judged, opened by that text, and the opened file must be the
// one judged (device and inode), so a link swapped between the look and the open, or a name on
// its way, is refused rather than followed to its new place.
//
// A chain of links is judged by its first link and its final target; the links between are the
// kernel's to follow.
#pragma once
#include "platform/posix/PosixFileStatus.h"

#include <sys/stat.h>

#include <string>

enum PosixLink_Policy {
    PosixLink_Never,     // no link below the given folder is followed
    PosixLink_SameOwner, // the rule above (the default)
    PosixLink_Always,    // every link, as before the rule existed
};

void PosixLink_setPolicy(PosixLink_Policy policy);
PosixLink_Policy PosixLink_policy();
// "never", "owner" or "always"; false for anything else.
bool PosixLink_parsePolicy(const char* text, PosixLink_Policy* policy);

// The judgement on the link whose own stat is link (as lstat gave it), leading to path in the
// folder dirfd (its name there, or its text).
struct PosixLink_Look {
    bool follow = false;
    struct stat target = {}; // what the link leads to, when it leads anywhere
    // When not followed although it leads somewhere: PosixFile_LinkToFolder, ...ToFile or
    // ...Refused, and the owners in a sentence for the reader.
    PosixFile_Reason reason = PosixFile_NoReason;
    std::string why;
};
PosixLink_Look PosixLink_judge(int dirfd, const char* path, const struct stat& link);

// Opens name in dirfd with flags: a name that is no link is opened without following anything;
// a link only where the rule follows it, and then only if the file opened is the one judged.
// -1 otherwise: with *refused a refusal (errno ELOOP) where the rule said no, else *refused Ok and
// errno from the open that failed, so callers keep their own wording for that.
int PosixLink_openAt(int dirfd, const char* name, int flags, PosixFile_Status* refused);
