// Whether the drives and shares that shortcuts point to answer, asked once per place and never
// waited on for longer than a deadline: a network mount whose server went away can hold any
// call on it for minutes (NFS "hard" mounts, CIFS reconnects), and one such share must not stop
// a check of thousands of shortcuts, nor be waited for once per shortcut.
//
// Each place is asked in a child process of its own, all at once: the child opens the place's
// root folder and reads one batch of entries; the parent waits on the children's pipes until
// the deadline and kills those that did not answer. A child stuck in the kernel cannot stop
// the parent, which only polls its pipe. The lookup of where the root is (the drive table, the
// unc/ entries, the mount table) is local and happens in the parent, before anything is opened.
#pragma once
#include <string>
#include <vector>

enum PosixPlace_State {
    PosixPlace_Answers,   // the root folder opened and read
    PosixPlace_NotMapped, // no drive or share by that name here, or its root is no folder
    PosixPlace_Silent,    // no answer before the deadline
};

// The place a Windows path (active code page) lies on, as a key: "C:" or "\\SERVER\SHARE",
// ASCII letters upper-cased, so that paths on one place give one key. Empty for a path without one.
std::string PosixPlace_of(const char* winPath);
// Asks every place at once; the states in the order of places, after at most timeoutMs.
std::vector<PosixPlace_State> PosixPlace_probe(const std::vector<std::string>& places, int timeoutMs);
