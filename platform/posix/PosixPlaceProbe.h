// Whether the drives, shares and host folders the program is about to touch answer, asked once per
// place and never waited on for longer than a deadline: a network mount whose server went away
// can hold any call on it for minutes (NFS "hard" mounts, CIFS reconnects, a stopped FUSE
// server), and one such mount must not stop a listing of a local folder, nor be waited for once
// per shortcut.
//
// Where a path leads is first worked out from the mount table and the local file systems alone
// (PosixPlace_locate: realpath's walk, stopped at the first network mount, PosixMountTable.h). The
// first touch of a network mount in a run is a probe: a child process of its own resolves the
// path, opens it and reads one batch of its entries; the parent waits on the child's pipe until
// the deadline and kills it when it did not answer. A child stuck in the kernel cannot stop the
// parent, which only polls its pipe. What the probe found is kept for the run: a mount that
// answered is used directly from then on, one that was silent or whose server is gone is never
// touched again, so that every later path on it fails at once with the same reason.
#pragma once
#include <string>
#include <vector>

enum PosixPlace_State {
    PosixPlace_Answers,   // the place answered (its root opened and read), or it is local
    PosixPlace_NotMapped, // no drive or share by that name here, or its root is no folder
    PosixPlace_Silent,    // mounted, but no answer before the deadline
    PosixPlace_Gone,      // mounted, but the mount's server is gone (ENOTCONN, EIO, EHOSTDOWN, ...)
};

// How long a network place may take to answer, in milliseconds: 3000 unless set (the CLI's
// --timeout).
void PosixPlace_setTimeout(int ms);
int PosixPlace_timeoutMs();
// Forgets what the run has learnt of its mounts (tests; a drive table read again keeps it).
void PosixPlace_forget();

// Where an absolute host path leads without touching a network place: realpath's walk through
// the local file systems, stopped where it would enter a network mount.
struct PosixPlace_Where {
    std::string path;  // resolved up to the network mount or the first missing name, the rest as given
    std::string mount; // the network mount's point the path enters; empty while it stays local
    int err = 0;       // the errno that stopped the local walk (ENOENT, ELOOP, ...), else 0
};
PosixPlace_Where PosixPlace_locate(const std::string& hostPath);

// The host path resolved as realpath resolves it. A path in a network mount not heard from yet in
// this run is probed first (the probe's child resolves it); one in a mount found silent or gone
// is not touched. *err gets the errno of a path that is not there (NotMapped), else 0.
PosixPlace_State PosixPlace_resolve(const std::string& hostPath, std::string* resolved, int* err = nullptr);
// What the run knows of the network mount mountPoint without asking it: Silent or Gone (with the
// errno in *err) once a probe found it so, else Answers.
PosixPlace_State PosixPlace_known(const std::string& mountPoint, int* err = nullptr);
// The entries of a folder (without "." and ".."), through the probe when it lies on a network
// mount: GVfs's folder of mounts is itself served by a FUSE process.
PosixPlace_State PosixPlace_list(const std::string& hostFolder, std::vector<std::string>* names);

// Why a place (named for the user: "M:", "\\SERVER\SHARE", a host path; UTF-8) cannot be used,
// for a state other than Answers: "... is not mapped here", "... did not answer within 3 s",
// "... is mounted at /mnt/x but that mount is gone (Transport endpoint is not connected)".
std::string PosixPlace_why(PosixPlace_State state, const std::string& name, const std::string& mountPoint = {},
                           int err = 0, int timeoutMs = 0);

// The place a Windows path (active code page) lies on, as a key: "C:" or "\\SERVER\SHARE",
// ASCII letters upper-cased, so that paths on one place give one key. Empty for a path without one.
std::string PosixPlace_of(const char* winPath);
// Asks every place at once, each in a child of its own whether local or not (a local entry that
// stands for a share may be a FIFO, a device, anything an open waits on); the states in the order
// of places, after at most timeoutMs. A network mount found silent or gone is kept so for the run.
struct PosixPlace_Answer {
    PosixPlace_State state = PosixPlace_NotMapped;
    std::string mount; // the network mount the place lies on, if any
    int err = 0;       // for Gone: what the mount answered
};
std::vector<PosixPlace_Answer> PosixPlace_probe(const std::vector<std::string>& places, int timeoutMs);
