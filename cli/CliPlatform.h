// What pathmend-cli asks of the host it runs on, beyond what the core already reaches through its
// own interfaces (FileSys for the walks and queries, the shell-link service for loads and saves,
// the journal's store): the user's language, how operands and Windows paths meet the host's
// files, the files the user names (a rules file, the run report), why a path maps
// nowhere, whether a drive or share answers in time, what a refused file step was refused for,
// the grouped saves of a fix and the reads ahead, the collation of the listing, the console, and
// Ctrl+C. Each host implements it once (clihost/posix/, clihost/win32/), so the commands, their
// rules, texts and counts are one copy for both programs; a host installs itself before any
// command runs (CliHost_start, defined by each host's library).
//
// Texts the host hands back are UTF-8 where they say so (its own sentences: mapping notes, share
// choices, the drive table), else in the active code page (paths).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct CliArgs;
struct Lnk_Environment;
class JsonLine;

// Why the host refused a file step: a short English phrase scripts match ("read-only", "locked by
// another process", ...), and what it saw. An empty reason: the host has nothing to say.
struct CliRefusal {
    std::string reason, detail;
};

// The reasons the CLI itself finds or tells apart, worded by the host as its own refusals are.
enum CliReason {
    CliReason_NameTooLong,
    CliReason_NotEncoded,
    CliReason_NotFound,
    CliReason_ReadOnly,
    CliReason_Immutable,
    CliReason_Permission,
    CliReason_TooLarge,
};

// Whether a drive or share answered within the time-out.
enum CliPlace_State {
    CliPlace_Answers,   // it answered, or it is local
    CliPlace_NotMapped, // no drive or share by that name here
    CliPlace_Silent,    // mapped, but no answer before the deadline
    CliPlace_Gone,      // mapped, but its server is gone
};
struct CliPlace_Answer {
    CliPlace_State state = CliPlace_NotMapped;
    std::string mount; // the host's own note of where it lies (a mount point), for its sentence
    int err = 0;       // the host's error for Gone
};

// A grouped save whose outcome became known: failed (with its refusal), or made, perhaps with a
// warning of what failed after its rename.
struct CliSettled {
    uint64_t ticket = 0;
    bool ok = true;
    CliRefusal refusal;
    std::string warning;
};

// What a host keeps for as long as it is held (CCliPlatform::readOnlyMemo).
class CCliHold {
public:
    virtual ~CCliHold() = default;
};

// The listing's collation: sort keys made once per entry text in UTF-16, their first units as
// numbers, and the comparison of two keys (the host's, as its dialog's list compares).
class CCliCollation {
public:
    virtual ~CCliCollation() = default;
    virtual void foldKey(char16_t* text, size_t length) const = 0;
    // Units from..from+3 of key as one number whose order is the keys' order; false when the
    // number cannot decide (the comparison must read the keys).
    virtual bool headOf(std::u16string_view key, size_t from, uint64_t* head) const = 0;
    virtual int compareKeys(std::u16string_view a, std::u16string_view b) const = 0;
};

class CCliPlatform {
public:
    virtual ~CCliPlatform() = default;

    // Before anything else, a usage error's line too: the code page of the output chosen, and
    // the user's language as a tag for CliLanguage_select ("ja_JP.UTF-8", "ja-JP"), among the
    // languages that have a catalogue; empty for the texts as written.
    virtual std::string startLanguage(const std::vector<std::string>& available) = 0;

    // Composes the host (code page, file system, shell-link service, journal) for a command line:
    // its time-out for network places and the share spellings it typed.
    virtual void compose(const CliArgs* args) = 0;

    // Paths. An operand not in Windows form (a host path) as a Windows path; false where it maps
    // nowhere or does not fit. Whether a Windows folder the core found is there on the host too.
    virtual bool toWindowsPath(const std::string& operand, std::string* winPath) = 0;
    virtual bool folderReachable(const std::string& winFolder) = 0;
    // A shortcut's whole bytes, read as the fix would read it.
    virtual bool readWhole(const std::string& winPath, std::vector<uint8_t>* bytes, CliRefusal* why) = 0;
    // The bytes of the shortcut read last, when winPath is the one read (suggest takes its
    // header's recorded size and time from them); null where the host has none.
    virtual const std::vector<uint8_t>* lastRead(const std::string& winPath) = 0;
    // For a command that writes nothing (check, suggest): what the host may remember of the disk
    // while the hold lives, so that each folder of thousands of targets is looked at once; null
    // where it remembers nothing.
    virtual std::unique_ptr<CCliHold> readOnlyMemo() = 0;
    // A typed text whose share name (\\SERVER\SHARE...) is a spelling to keep.
    virtual void noteTyped(const std::string& text) = 0;

    // Files the user names (a rules file), in the host's own form as typed: read whole, up to cap
    // bytes, only where it is a regular file (a FIFO named by mistake is refused, not waited on);
    // written whole or not at all, an existing file keeping its owner, mode or ACL.
    virtual bool readFile(const std::string& path, size_t cap, std::vector<uint8_t>* bytes, CliRefusal* why) = 0;
    virtual bool writeFile(const std::string& path, std::string_view bytes, std::string* why) = 0;

    // The run report (CliReport.h), each run's bytes in one write: appended to the file at path
    // under the host's lock of it, or in a new file name of folder (false where the name exists,
    // the form for a share many machines write); whether path names a folder; the machine's name
    // and the running user's, as the reports name them. A link or reparse point another user
    // could have planted at the report's name is not followed.
    virtual bool reportAppend(const std::string& path, std::string_view bytes, std::string* why) = 0;
    virtual bool reportCreate(const std::string& folder, const std::string& name, std::string_view bytes,
                              std::string* why) = 0;
    virtual bool isFolder(const std::string& path) = 0;
    virtual std::string machine() = 0;
    virtual std::string user() = 0;
    // A path in the active code page as the C++ library's files take it (report's operands), and
    // back: on POSIX its bytes; on Windows UTF-8 read as UTF-8, where the library would read a
    // narrow path in the ANSI code page.
    virtual std::filesystem::path libraryPath(const std::string& path) = 0;
    virtual std::string fromLibraryPath(const std::filesystem::path& path) = 0;

    // Why paths map nowhere (UTF-8; empty when they do): a Windows path, an operand in the host's
    // own form, and the drive table in use in one sentence and as lines.
    virtual std::string unmappedReason(const std::string& winPath) = 0;
    virtual std::string unmappedHostReason(const std::string& operandUtf8) = 0;
    virtual std::string tableDescription() = 0;
    virtual std::vector<std::string> tableLines() = 0;
    // Which of several mounts of one share was used, each told once (UTF-8).
    virtual std::vector<std::string> takeShareChoices() = 0;

    // Drives and shares: the place a Windows path lies in (empty: none), all asked at once within
    // the time-out, and why one did not answer (name in UTF-8; UTF-8 back).
    virtual std::string placeOf(const std::string& winPath) = 0;
    virtual std::vector<CliPlace_Answer> probe(const std::vector<std::string>& places, int timeoutMs) = 0;
    virtual std::string placeWhy(const CliPlace_Answer& answer, const std::string& name, int timeoutMs) = 0;

    // The shortcut service's side: what the last refused load or save was refused for, the
    // phrases of the CLI's own reasons, and the environment targets are expanded in.
    virtual CliRefusal takeLastRefusal() = 0;
    virtual std::string reasonText(CliReason reason) = 0;
    virtual const Lnk_Environment* environment() = 0;

    // A fix. checkOnly: a dry run's saves stop before the write. Grouped saves: from beginGroup a
    // save that passes its checks is queued with a ticket (lastTicket; 0 where none was queued)
    // and done once takeSettled says so; endGroup commits what is open. readAhead names a
    // shortcut to be loaded soon, wantTarget a new target to be looked at soon.
    virtual void setCheckOnly(bool checkOnly) = 0;
    virtual size_t groupLimit() = 0;
    virtual void beginGroup(size_t limit) = 0;
    virtual void endGroup() = 0;
    virtual uint64_t lastTicket() = 0;
    virtual std::vector<CliSettled> takeSettled() = 0;
    virtual size_t readsAhead() = 0;
    virtual void readAhead(const std::string& winPath) = 0;
    virtual bool asksAhead(const std::string& winFolder) = 0; // whether looks there are round trips
    virtual void wantTarget(const std::string& winTarget) = 0;
    virtual void clearTargets() = 0;
    // Before a real fix writes: its temporary files' leftovers in each folder it may write into.
    virtual void prepareFolders(const std::vector<std::string>& winFolders) = 0;
    // Whether a rewrite in place may have left a shortcut of the folder half-written.
    virtual bool mayHoldTorn(const std::string& winFolder, bool subfolders) = 0;

    // show: how a fix would rewrite the file ("replace", ..., or "refused (...)"), and the form a
    // fix here gives shortcuts.
    virtual std::string rewriteWay(const std::string& winPath) = 0;
    virtual void rewriteForm(JsonLine* j) = 0;

    // Made for each sort: the user's locale is read as the collation is made.
    virtual std::unique_ptr<CCliCollation> collation() = 0;

    // The console: one write of bytes in the active code page, whether a stream is a terminal,
    // and its width in columns.
    virtual void output(FILE* to, std::string_view bytes) = 0;
    virtual bool isTerminal(FILE* stream) = 0;
    virtual size_t columns() = 0;
    // Ctrl+C (and the host's other stop requests) noted through onStop(signal) until released.
    virtual void catchStops(void (*onStop)(int signal)) = 0;
    virtual void releaseStops() = 0;
};

// The host in use, installed once by its library's CliHost_start.
void CliPlatform_install(CCliPlatform* platform);
CCliPlatform& CliPlatform_get();
// The host, or null before one is installed (the output of a usage error in a suite).
CCliPlatform* CliPlatform_current();
