// The shell-link service on the POSIX host: our own .lnk codec over the drive table, so that a
// shortcut is read the way the Windows shell reads it and rewritten with only its target
// changed, durably, with the journal written ahead of the write (PosixJournalFiles.h).
//
// In check-only mode (a dry run) a save goes through every step of a real one, the codec's
// image and all the checks of the durable write in their order, and stops before the write.
//
// Grouped saves (a fix of many shortcuts): from PosixShellLink_beginGroup on, a save that passes
// the codec's own checks succeeds with a ticket (PosixShellLink_lastTicket) and waits in a queue
// (PosixJournalQueue.h), where its file's checks, its journal note and its new image beside the
// old file are made, the file steps on worker threads while the next shortcuts are read; the
// queue is committed
// (PosixFileRewriteGroup.h: one flush pass, the journal's notes once, the renames, each folder once) when
// it holds `limit` saves, when a load meets a file the queue holds (so that the load reads what
// the queue wrote), and at PosixShellLink_endGroup. A queued save is done only
// once PosixShellLink_takeSettled has given its ticket an outcome of Ok; any other outcome is
// its refusal, with its reason.
#pragma once
#include "platform/posix/PosixFileStatus.h"
#include "shell/WinXShellLinkService.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct Lnk_Environment;

WinX_ShellLinkService* PosixShellLink_service();
// The codec hosts' shared environment (shell/WinXCodecEnvironment.h), for callers that read
// shortcuts themselves.
const Lnk_Environment* PosixShellLink_environment();

// What a test gives the host in place of moments and choices it cannot bring about on its own
// disk. The release program sets none; a suite sets its own in process, and the CLI suites run
// a test build of the program (pathmend-cli-seamed, tests/cli/CliSeamedBuild.cpp) that sets one.
struct PosixShellLink_Seam {
    // Called where a rewrite takes the bytes its match read, before its checks: a pause here
    // makes the moment between a run's match and its rewrite, in which another run can change
    // the file, last long enough to be met.
    void (*beforeRewrite)() = nullptr;
    // A listing reads ahead on threads on any file system, as on a file server, so that the
    // threads' reads are tested on the local disk the tests have. Taken when a listing starts.
    bool readAheadEverywhere = false;
};
// Null: none. The seam must outlive its use.
void PosixShellLink_setSeam(const PosixShellLink_Seam* seam);

void PosixShellLink_setCheckOnly(bool checkOnly);
// While held, a read keeps its shortcut's folder open for the next read (PosixHeldFolder.h): for a
// listing, which reads a folder's shortcuts in a row. Releasing closes it. The service's listing
// hold (WinX_ListingHold) is this.
void PosixShellLink_holdFolders(bool hold);
// While folders are held, starts the read of the shortcut at path (a Windows path): on a thread
// of its own where its folder is on a network or FUSE file system, in a batch of reads run when
// the first of them is taken where it is local (PosixFileReadBatch.h); its load then takes those
// bytes in place of a read. A listing (and a fix, which loads each shortcut again) names each shortcut
// here some loads before it loads it, in the order it will load them, so that the round trips of
// many reads overlap. A read not taken is dropped when a later one is taken or the hold ends.
// False when no read was started. foundRegular: a listing of this run found the shortcut a
// regular file, so its read opens it at once, as the listing's own read did, without a look
// first (on a share each look is a round trip; the read's fstat still refuses what is not one).
bool PosixShellLink_readAhead(const char* path, bool foundRegular = false);
// How many reads run at once: a listing that names this many shortcuts ahead keeps them all busy.
inline constexpr int PosixShellLink_ReadAheadThreads = WinX_ReadsAhead / 2;
// Why the last load or save failed (the service's callers see only error 998), and forgets it:
// Ok after one that succeeded or when none was made since the last call.
PosixFile_Status PosixShellLink_takeLastStatus();
// The bytes of the shortcut read last, when path (a Windows path) is the one read: a command
// that needs more of a listed shortcut than its target (suggest, its recorded size and time)
// takes them here instead of reading the file a second time. Null for any other path.
const std::vector<uint8_t>* PosixShellLink_lastRead(const char* path);

void PosixShellLink_beginGroup(size_t limit);
// The ticket of the last save queued (0 before the first): a save that succeeded and moved it
// was queued, not yet made.
uint64_t PosixShellLink_lastTicket();
struct PosixShellLink_Settled {
    uint64_t ticket;
    PosixFile_Status status;
};
// The outcomes settled since the last call, in the order the saves were queued.
std::vector<PosixShellLink_Settled> PosixShellLink_takeSettled();
// Commits what is queued and saves one by one again.
void PosixShellLink_endGroup();
