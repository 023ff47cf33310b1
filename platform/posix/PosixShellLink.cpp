// The POSIX host's side of the codec-backed shell-link service: Windows paths mapped through the
// drive table, the whole-file read and the durable rewrite of platform/posix, target facts from
// the host, and the environment every codec host shares (WinXCodecEnvironment.h).
//
// A refused shortcut (read-only, locked, changed...) is a sharing violation, any other failure
// the Win32 error Windows would give; callers only test for zero, and learn why from the last
// status. A rewrite checks that the file is still the one its bytes were read from.
//
// A rewrite's second read of the shortcut whose target was just matched takes the bytes of the
// first: the rewrite's checks hold the file to the identity of that first read, so bytes read
// again could only differ where the rewrite is refused anyway.
//
// A test build gives the host a seam (PosixShellLink_Seam): the release program gives none, so
// no choice of the tests' is read from the environment, or from anywhere, in the program a user
// runs.
#include "platform/posix/PosixShellLink.h"

#include "platform/posix/PosixFileIdentity.h"
#include "platform/posix/PosixFileRead.h"
#include "platform/posix/PosixFileReadAhead.h"
#include "platform/posix/PosixFileReadBatch.h"
#include "platform/posix/PosixFileRewriteGroup.h"
#include "platform/posix/PosixFs.h"
#include "platform/posix/PosixHeldFolder.h"
#include "platform/posix/PosixJournalFiles.h"
#include "platform/posix/PosixJournalQueue.h"
#include "platform/posix/PosixTargetFacts.h"
#include "shell/WinXCodecEnvironment.h"
#include "shell/WinXCodecShellLink.h"
#include "text/CodePage.h"
#include "text/TextCatalogue.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

namespace {
const PosixShellLink_Seam* g_seam = nullptr; // constant-initialised: a seam set before main holds

// The status a Windows shell would give for the same failure, which the dialog names
// (WinX_failureKind): a sharing violation only where another program holds or changed the file;
// access denied where it may not be written, or where what it carries could not be kept; else a
// failure of the moment.
WinX_Status statusOf(const PosixFile_Status& s)
{
    if (s.result == PosixFile_Ok)
        return 0;
    if (s.reason == PosixFile_NotJournaled)
        return WinX_NotJournaled;
    switch (s.reason) {
    case PosixFile_Locked:
    case PosixFile_Changed: return WinX_ShareViolation;
    case PosixFile_NotFound: return WinX_NotFound;
    case PosixFile_ReadOnly:
    case PosixFile_Permission:
    case PosixFile_Immutable:
    case PosixFile_HardLinked:
    case PosixFile_OwnerNotKept:
    case PosixFile_AttrNotKept:
    case PosixFile_NotRegular:
    case PosixFile_LinkToFolder:
    case PosixFile_LinkToFile:
    case PosixFile_LinkRefused:
    case PosixFile_NotInPlace: return WinX_AccessDenied;
    default: return s.err == ENOENT ? WinX_NotFound : WinX_E_FAIL;
    }
}

struct PosixCodecHost final : WinX_CodecHost {
    bool checkOnly = false;
    PosixFile_Status last;
    // Which file was read, so that its rewrite can tell whether it is still there. A fix reads
    // a shortcut twice through one link object, once to match its target and once to rewrite
    // it: the second read keeps the first one's identity, so the rewrite must still find the
    // file the match was made on, or a run that came second would count a shortcut that
    // another run had just changed.
    std::string readPath;
    PosixFile_Identity readIdentity;
    std::vector<uint8_t> readBytes;
    bool again = false;
    bool holdFolders = false;
    PosixHeldFolder folder;
    PosixFile_ReadAhead ahead{PosixShellLink_ReadAheadThreads}; // a distant folder's
    PosixFile_ReadBatch batch;                                  // a local folder's
    PosixHeldFolder aheadFolder; // the folder of the last read queued
    std::string aheadWinDir;     // its Windows path as written, and how its reads go ahead
    enum { AheadNot, AheadOnThreads, AheadInBatches } aheadHow = AheadNot;
    bool readAheadEverywhere = false; // the seam's, for this listing
    // Grouped saves: the queue, the tickets of its members, and outcomes not yet taken.
    bool grouping = false;
    size_t limit = 1;
    PosixJournal_Queue queue{unmapped};
    std::vector<uint64_t> queued;
    uint64_t lastTicket = 0;
    std::vector<PosixShellLink_Settled> settled;

    void readingAgain(bool a) override { again = a; }

    WinX_Status remember(const PosixFile_Status& st)
    {
        last = st;
        return statusOf(st);
    }
    // The path as written first, mapped name by name only when nothing is there: the case
    // nearly always matches, and the mapping's look at the disk is a system call per shortcut.
    WinX_Status readShortcut(const std::string& path, std::vector<uint8_t>* bytes) override
    {
        if (again && path == readPath) {
            if (g_seam && g_seam->beforeRewrite)
                g_seam->beforeRewrite();
            *bytes = readBytes;
            return remember({});
        }
        PosixFile_Identity identity;
        WinX_Status st = readOnce(path, bytes, &identity);
        if (st != 0 && last.reason == PosixFile_Locked && queue.settleChecks()) // a worker's checks held it
            st = readOnce(path, bytes, &identity);
        if (st == 0 && queue.holds(identity.dev, identity.ino)) {
            commitGroup(); // another name of a file the queue holds: read what the queue wrote
            st = readOnce(path, bytes, &identity);
        }
        return st;
    }
    WinX_Status readOnce(const std::string& path, std::vector<uint8_t>* bytes, PosixFile_Identity* found)
    {
        char host[4096], mapped[4096];
        PosixFile_Identity identity;
        bool asWritten = true;
        PosixFile_Status st;
        if (!takeReadAhead(path, bytes, &identity, &st)) {
            asWritten = PosixFs_toHostPathAsWritten(path.c_str(), host, sizeof host);
            if (asWritten)
                st = readAsWritten(host, bytes, &identity);
        }
        if (!asWritten || st.err == ENOENT || st.err == ENOTDIR) {
            if (asWritten && !PosixFs_toHostPathAsWritten(path.c_str(), host, sizeof host))
                asWritten = false; // the drive table changed since the read was queued
            if (!PosixFs_toHostPath(path.c_str(), mapped, sizeof mapped)) {
                readPath.clear();
                return remember(unmapped(path));
            }
            if (!asWritten || std::strcmp(host, mapped) != 0)
                st = PosixFile_readWhole(mapped, bytes, PosixFile_DefaultReadCap, &identity);
        }
        if (st.result != PosixFile_Ok)
            readPath.clear();
        else
            readPath = path, readIdentity = identity, readBytes = *bytes;
        *found = identity;
        return remember(st);
    }
    // The read of the path as written that was queued ahead for it, if one was: the same read
    // readAsWritten makes, done on another thread.
    bool takeReadAhead(const std::string& path, std::vector<uint8_t>* bytes, PosixFile_Identity* identity,
                       PosixFile_Status* st)
    {
        PosixFile_ReadResult got;
        if (!holdFolders || !(ahead.take(path, &got) || batch.take(path, &got)))
            return false;
        *bytes = std::move(got.bytes);
        *identity = got.identity;
        *st = std::move(got.status);
        return true;
    }
    // Through the held folder during a listing; a name that is not there fails as the whole
    // path would (ENOENT, ENOTDIR), so that the mapping below still gets its turn.
    PosixFile_Status readAsWritten(const char* host, std::vector<uint8_t>* bytes, PosixFile_Identity* identity)
    {
        const char* slash = std::strrchr(host, '/');
        if (!holdFolders || !slash || !slash[1])
            return PosixFile_readWhole(host, bytes, PosixFile_DefaultReadCap, identity);
        const std::string_view dir(host, size_t(slash == host ? 1 : slash - host));
        const int fd = folder.open(dir);
        const std::shared_ptr<const PosixHeldFolder_Handle> held = folder.shared();
        if (fd < 0) // as the whole path's look would have failed, or the link rule's refusal
            return held->failure();
        return PosixFile_readWholeAt(fd, slash + 1, bytes, PosixFile_DefaultReadCap, identity, lookAt(dir, slash + 1),
                                     held->judged);
    }
    // A flat listing reads each entry right after its search looked at it.
    static PosixFile_ReadLook lookAt(std::string_view dir, const char* name)
    {
        return PosixFs_lastFoundRegular(dir, name) ? PosixFile_FoundRegular : PosixFile_LookFirst;
    }
    void holdForListing(bool hold) override
    {
        holdFolders = hold;
        readAheadEverywhere = hold && g_seam && g_seam->readAheadEverywhere;
        if (hold)
            return;
        ahead.stop();
        batch.stop();
        aheadHow = AheadNot;
        aheadFolder.release();
        aheadWinDir.clear();
        folder.release();
    }
    bool readAhead(const char* path) override { return readAhead(path, false); }
    // Queues the read readAsWritten would make of path, in its folder held apart from the one
    // the reads on this thread hold. On a distant file system the threads overlap its round
    // trips. On a local disk a read costs a few microseconds, less than handing it to a thread
    // and back, but entering the kernel is a good part of them: there the reads go in batches
    // through io_uring, where the system has it, and otherwise a folder found local goes
    // unmapped here.
    bool readAhead(const char* path, bool foundRegular)
    {
        const std::string_view whole(path);
        const size_t sep = PosixFs_lastSeparator(whole);
        if (!holdFolders || sep == std::string_view::npos)
            return false;
        const std::string_view winDir(path, sep);
        if (aheadHow == AheadNot && winDir == aheadWinDir)
            return false;
        aheadWinDir.assign(winDir);
        aheadHow = AheadNot;
        char host[4096];
        const char* slash = PosixFs_toHostPathAsWritten(path, host, sizeof host) ? std::strrchr(host, '/') : nullptr;
        if (!slash || !slash[1]) {
            aheadWinDir.clear(); // decided again with the next shortcut
            return false;
        }
        const std::string_view dir(host, size_t(slash == host ? 1 : slash - host));
        aheadFolder.open(dir, true);
        std::shared_ptr<const PosixHeldFolder_Handle> held = aheadFolder.shared();
        const PosixFile_ReadLook look = foundRegular ? PosixFile_FoundRegular : lookAt(dir, slash + 1);
        if (held->distant || readAheadEverywhere)
            aheadHow = AheadOnThreads, ahead.queue(path, std::move(held), slash + 1, look);
        else if (batch.available())
            aheadHow = AheadInBatches, batch.queue(path, std::move(held), slash + 1, look);
        return aheadHow != AheadNot;
    }

    // A queued save is mapped as written, without a look at the disk: its worker's first look
    // finds it there whenever the read did (the read tries that path first too), and the
    // queue maps it name by name only when it is not (PosixJournalQueue.h).
    WinX_Status writeShortcut(const std::string& path, const std::vector<uint8_t>& bytes) override
    {
        char host[4096];
        const PosixFile_Identity* expected = path == readPath ? &readIdentity : nullptr;
        const bool asWritten = grouping && !checkOnly && PosixFs_toHostPathAsWritten(path.c_str(), host, sizeof host);
        if (!asWritten && !PosixFs_toHostPath(path.c_str(), host, sizeof host))
            return remember(unmapped(path));
        if (grouping && !checkOnly) {
            queue.add(path, host, expected, bytes, asWritten); // its refusal, if any, comes with the outcomes
            readPath.clear();
            queued.push_back(++lastTicket);
            if (queue.size() >= limit)
                commitGroup();
            return remember({});
        }
        PosixFile_Status st = PosixJournal_rewrite(path, host, expected, bytes.data(), bytes.size(), checkOnly);
        if (!checkOnly)
            readPath.clear(); // a new file now, or one to be read afresh
        return remember(st);
    }
    void commitGroup()
    {
        std::vector<PosixFile_Status> outcomes = queue.commit();
        for (size_t i = 0; i < outcomes.size(); ++i)
            settled.push_back({queued[i], std::move(outcomes[i])});
        queued.clear();
    }
    void codecRefused(bool reading, const std::string& why) override
    {
        last = PosixFile_refusal(reading ? PosixFile_NotShortcut : PosixFile_NotWritable, why);
    }
    Lnk_TargetFacts targetFacts(const std::string& target) override { return PosixTargetFacts_gather(target); }
    const Lnk_Environment* environment() override { return WinX_codecEnvironment(); }

    // A path of 260 bytes or more, or one that maps onto no drive.
    static PosixFile_Status unmapped(const std::string& path)
    {
        return path.size() >= 260
                   ? PosixFile_refusal(PosixFile_NameTooLong, TEXT_T("the path is 260 bytes or longer"))
                   : PosixFile_refusal(PosixFile_NotFound, TEXT_T("the path maps onto no drive or file"));
    }
};

PosixCodecHost g_host;
WinX_CodecShellLink g_service(g_host);
} // namespace

WinX_ShellLinkService* PosixShellLink_service() { return &g_service; }
void PosixShellLink_setSeam(const PosixShellLink_Seam* seam) { g_seam = seam; }
const Lnk_Environment* PosixShellLink_environment() { return WinX_codecEnvironment(); }
void PosixShellLink_setCheckOnly(bool checkOnly) { g_host.checkOnly = checkOnly; }
void PosixShellLink_holdFolders(bool hold) { g_host.holdForListing(hold); }
bool PosixShellLink_readAhead(const char* path, bool foundRegular) { return g_host.readAhead(path, foundRegular); }
PosixFile_Status PosixShellLink_takeLastStatus() { return std::exchange(g_host.last, PosixFile_Status()); }
const std::vector<uint8_t>* PosixShellLink_lastRead(const char* path)
{
    return !g_host.readPath.empty() && g_host.readPath == path ? &g_host.readBytes : nullptr;
}

void PosixShellLink_beginGroup(size_t limit)
{
    g_host.grouping = true;
    g_host.limit = limit > 0 ? limit : 1;
}

uint64_t PosixShellLink_lastTicket() { return g_host.lastTicket; }
std::vector<PosixShellLink_Settled> PosixShellLink_takeSettled() { return std::exchange(g_host.settled, {}); }

void PosixShellLink_endGroup()
{
    g_host.commitGroup();
    g_host.grouping = false;
    PosixFile_settleCloses();
}
