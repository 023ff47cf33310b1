// Each call of the CLI's interface is the POSIX host's own function, with Windows paths mapped
// through the drive table at the call (the host reads and writes host paths). The stop handlers
// restart interrupted system calls, so that the work in flight is not failed by a Ctrl+C.
#include "clihost/posix/CliPosixPlatform.h"

#include "cli/CliArgs.h"
#include "cli/JsonLine.h"
#include "platform/posix/PosixCodePage.h"
#include "platform/posix/PosixDrives.h"
#include "platform/posix/PosixEntryOrder.h"
#include "platform/posix/PosixFileInPlace.h"
#include "platform/posix/PosixFileRead.h"
#include "platform/posix/PosixFileRewrite.h"
#include "platform/posix/PosixFileTemp.h"
#include "platform/posix/PosixFileTempName.h"
#include "platform/posix/PosixFolderMemo.h"
#include "platform/posix/PosixFs.h"
#include "platform/posix/PosixFsMapNotes.h"
#include "platform/posix/PosixHost.h"
#include "platform/posix/PosixJournalFiles.h"
#include "platform/posix/PosixLanguage.h"
#include "platform/posix/PosixPlaceProbe.h"
#include "platform/posix/PosixReportFile.h"
#include "platform/posix/PosixShares.h"
#include "platform/posix/PosixShellLink.h"
#include "platform/posix/PosixTargetAhead.h"
#include "platform/posix/PosixWinePrefix.h"
#include "shell/lnk/LnkLayout.h"
#include "text/CodePage.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {
bool hostPath(const std::string& win, char* host, int cap) { return PosixFs_toHostPath(win.c_str(), host, cap); }

CliRefusal refusalOf(const PosixFile_Status& st) { return {PosixFile_reasonText(st.reason), st.message}; }

class CPosixCollation final : public CCliCollation {
public:
    void foldKey(char16_t* text, size_t length) const override { m_order.foldKey(text, length); }
    bool headOf(std::u16string_view key, size_t from, uint64_t* head) const override
    {
        return m_order.headOf(key, from, head);
    }
    int compareKeys(std::u16string_view a, std::u16string_view b) const override { return m_order.compareKeys(a, b); }

private:
    CPosixEntryOrder m_order;
};

struct CMemoHold final : CCliHold {
    PosixFolderMemo_Scope scope;
};

class CCliPosixPlatform final : public CCliPlatform {
public:
    // The locale's codeset, and the language as gettext reads it from the environment.
    std::string startLanguage(const std::vector<std::string>& available) override
    {
        PosixHost_selectCodePage();
        return PosixLanguage_fromEnvironment(available);
    }

    void compose(const CliArgs* args) override
    {
        if (args)
            PosixPlace_setTimeout(args->timeoutMs); // before anything could touch a place
        PosixHost_compose();
        if (args)
            noteSpellings(*args);
    }
    const std::vector<uint8_t>* lastRead(const std::string& winPath) override
    {
        return PosixShellLink_lastRead(winPath.c_str());
    }
    std::unique_ptr<CCliHold> readOnlyMemo() override { return std::make_unique<CMemoHold>(); }
    // GVfs's mounts know a share only in lower case: the spelling typed is the one to show.
    void noteTyped(const std::string& t) override
    {
        char utf8[1024];
        if (t.size() < 5 || t[0] != '\\' || t[1] != '\\' || !CodePage_toUtf8(t.c_str(), utf8, sizeof utf8))
            return;
        std::string s(utf8 + 2);
        size_t a = s.find('\\'), b = a == std::string::npos ? a : s.find('\\', a + 1);
        if (a != std::string::npos && a > 0)
            PosixShares_noteSpelling(s.substr(0, a), s.substr(a + 1, b == std::string::npos ? b : b - a - 1));
    }

    bool readFile(const std::string& path, size_t cap, std::vector<uint8_t>* bytes, CliRefusal* why) override
    {
        const PosixFile_Status st = PosixFile_readWhole(path.c_str(), bytes, cap);
        if (st.result == PosixFile_Ok)
            return true;
        *why = refusalOf(st);
        return false;
    }
    // Made empty where it is missing, so that the durable rewrite, which replaces a file, has one.
    bool writeFile(const std::string& path, std::string_view bytes, std::string* why) override
    {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) {
            *why = std::strerror(errno);
            return false;
        }
        if (fd >= 0)
            close(fd);
        const PosixFile_Status st =
            PosixFile_writeDurably(path.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        if (st.result != PosixFile_Ok) {
            *why = st.message.empty() ? PosixFile_reasonText(st.reason) : st.message;
            return false;
        }
        return true;
    }

    bool reportAppend(const std::string& path, std::string_view bytes, std::string* why) override
    {
        return PosixReportFile_append(path, bytes, why);
    }
    bool reportCreate(const std::string& folder, const std::string& name, std::string_view bytes,
                      std::string* why) override
    {
        return PosixReportFile_create(folder, name, bytes, why);
    }
    bool isFolder(const std::string& path) override { return PosixReportFile_isFolder(path); }
    std::string machine() override { return PosixReportFile_machine(); }
    std::string user() override { return PosixReportFile_user(); }
    std::filesystem::path libraryPath(const std::string& path) override { return path; }
    std::string fromLibraryPath(const std::filesystem::path& path) override { return path.string(); }

    bool toWindowsPath(const std::string& operand, std::string* winPath) override
    {
        // Host names are UTF-8 on disk whatever the terminal's code page.
        char utf8[4096], win[260];
        if (!CodePage_toUtf8(operand.c_str(), utf8, sizeof utf8) || !PosixFs_toWindowsPath(utf8, win, sizeof win))
            return false;
        *winPath = win;
        return true;
    }
    bool folderReachable(const std::string& winFolder) override
    {
        char host[4096];
        return hostPath(winFolder, host, sizeof host);
    }
    bool readWhole(const std::string& winPath, std::vector<uint8_t>* bytes, CliRefusal* why) override
    {
        char host[4096];
        PosixFile_Status st = PosixFile_refusal(PosixFile_NotFound, "");
        if (hostPath(winPath, host, sizeof host))
            st = PosixFile_readWhole(host, bytes);
        if (st.result == PosixFile_Ok)
            return true;
        *why = refusalOf(st);
        return false;
    }

    std::string unmappedReason(const std::string& winPath) override { return PosixFs_unmappedReason(winPath.c_str()); }
    std::string unmappedHostReason(const std::string& operandUtf8) override
    {
        return PosixFs_unmappedHostReason(operandUtf8.c_str());
    }
    std::string tableDescription() override { return PosixFs_tableDescription(); }
    std::vector<std::string> tableLines() override { return PosixFs_tableLines(); }
    std::vector<std::string> takeShareChoices() override { return PosixShares_takeChoices(); }

    std::string placeOf(const std::string& winPath) override { return PosixPlace_of(winPath.c_str()); }
    std::vector<CliPlace_Answer> probe(const std::vector<std::string>& places, int timeoutMs) override
    {
        std::vector<CliPlace_Answer> out;
        for (const PosixPlace_Answer& a : PosixPlace_probe(places, timeoutMs))
            out.push_back({stateOf(a.state), a.mount, a.err});
        return out;
    }
    std::string placeWhy(const CliPlace_Answer& a, const std::string& name, int timeoutMs) override
    {
        const PosixPlace_State state = a.state == CliPlace_Silent ? PosixPlace_Silent
                                       : a.state == CliPlace_Gone ? PosixPlace_Gone
                                       : a.state == CliPlace_NotMapped ? PosixPlace_NotMapped
                                                                         : PosixPlace_Answers;
        // A silent place is told by its name alone: where it is mounted says nothing more.
        if (state == PosixPlace_Silent)
            return PosixPlace_why(state, name, {}, 0, timeoutMs);
        return PosixPlace_why(state, name, a.mount, a.err, timeoutMs);
    }

    CliRefusal takeLastRefusal() override
    {
        PosixFile_Status st = PosixShellLink_takeLastStatus();
        return st.reason == PosixFile_NoReason ? CliRefusal{} : refusalOf(st);
    }
    std::string reasonText(CliReason reason) override
    {
        switch (reason) {
        case CliReason_NameTooLong: return PosixFile_reasonText(PosixFile_NameTooLong);
        case CliReason_NotEncoded: return PosixFile_reasonText(PosixFile_NotEncoded);
        case CliReason_NotFound: return PosixFile_reasonText(PosixFile_NotFound);
        case CliReason_ReadOnly: return PosixFile_reasonText(PosixFile_ReadOnly);
        case CliReason_Immutable: return PosixFile_reasonText(PosixFile_Immutable);
        case CliReason_Permission: return PosixFile_reasonText(PosixFile_Permission);
        case CliReason_TooLarge: return PosixFile_reasonText(PosixFile_TooLarge);
        }
        return PosixFile_reasonText(PosixFile_IoError);
    }
    const Lnk_Environment* environment() override { return PosixShellLink_environment(); }

    void setCheckOnly(bool checkOnly) override { PosixShellLink_setCheckOnly(checkOnly); }
    // Each shortcut of a group holds up to three files open until its group is committed (the old
    // file, its image beside and, where it is the only one of its folder, the folder), and its old
    // file until the next group's commit has seen it closed (PosixFileRewriteGroup.h).
    size_t groupLimit() override
    {
        struct rlimit r;
        rlim_t open = getrlimit(RLIMIT_NOFILE, &r) == 0 ? r.rlim_cur : 1024;
        return open == RLIM_INFINITY ? 1000 : std::clamp<size_t>(open > 128 ? (open - 128) / 4 : 1, 1, 1000);
    }
    void beginGroup(size_t limit) override { PosixShellLink_beginGroup(limit); }
    void endGroup() override { PosixShellLink_endGroup(); }
    uint64_t lastTicket() override { return PosixShellLink_lastTicket(); }
    std::vector<CliSettled> takeSettled() override
    {
        std::vector<CliSettled> out;
        for (PosixShellLink_Settled& s : PosixShellLink_takeSettled())
            out.push_back({s.ticket, s.status.result == PosixFile_Ok, refusalOf(s.status), std::move(s.status.warning)});
        return out;
    }
    // Two in flight per reading thread.
    size_t readsAhead() override { return 2 * PosixShellLink_ReadAheadThreads; }
    // The listing found each entry a regular file, so its read opens it at once.
    void readAhead(const std::string& winPath) override { PosixShellLink_readAhead(winPath.c_str(), true); }
    // A file system without a block device of its own (a share, FUSE), where each stat waits for
    // a round trip: only there is asking ahead worth a hand-off to a thread.
    bool asksAhead(const std::string& winFolder) override
    {
        char host[4096];
        struct stat st;
        return hostPath(winFolder, host, sizeof host) && stat(host, &st) == 0 && major(st.st_dev) == 0;
    }
    void wantTarget(const std::string& winTarget) override { PosixTargetAhead_want(winTarget); }
    void clearTargets() override { PosixTargetAhead_clear(); }
    void prepareFolders(const std::vector<std::string>& winFolders) override
    {
        PosixFile_tempKey(); // the key of their names, asked here on the main thread before any worker
        char host[4096];
        for (const std::string& folder : winFolders)
            if (hostPath(folder, host, sizeof host))
                PosixFile_removeStaleTempsOnce(host);
    }
    bool mayHoldTorn(const std::string& winFolder, bool subfolders) override
    {
        char host[4096], resolved[PATH_MAX];
        return !(hostPath(winFolder, host, sizeof host) && realpath(host, resolved) &&
                 !PosixFile_mayHoldInPlaceRewrites(resolved, subfolders));
    }

    std::string rewriteWay(const std::string& winPath) override
    {
        char host[4096];
        if (!hostPath(winPath, host, sizeof host))
            return std::string("refused (") + PosixFile_reasonText(PosixFile_NotFound) + ": )";
        PosixFile_Rewrite rw;
        PosixFile_Status st = PosixJournal_prepare(host, nullptr, &rw);
        if (st.result == PosixFile_Ok)
            return PosixFile_wayText(rw);
        return std::string("refused (") + PosixFile_reasonText(st.reason) + ": " + st.message + ")";
    }
    // Wine's form in a Wine prefix's drive table, whose shell reads other items and code-page text
    // than Windows 10's (docs/codec.md, "Written for Wine").
    void rewriteForm(JsonLine* j) override
    {
        if (!posixfs::isWinePrefix()) {
            j->utf8("for", "windows").number("item_version", lnk::kBeefVersionWin10);
            return;
        }
        const int acp = PosixWinePrefix_ansiCodePage(posixfs::dosdevicesFolder());
        j->utf8("for", "wine").number("item_version", lnk::kBeefVersionXp);
        if (acp)
            j->number("ansi_code_page", acp);
    }

    std::unique_ptr<CCliCollation> collation() override { return std::make_unique<CPosixCollation>(); }

    void output(FILE* to, std::string_view bytes) override { std::fwrite(bytes.data(), 1, bytes.size(), to); }
    bool isTerminal(FILE* stream) override { return isatty(fileno(stream)); }
    size_t columns() override
    {
        struct winsize w {};
        return ioctl(STDERR_FILENO, TIOCGWINSZ, &w) == 0 ? w.ws_col : 0;
    }
    void catchStops(void (*onStop)(int)) override
    {
        struct sigaction sa {};
        sa.sa_handler = onStop;
        sa.sa_flags = SA_RESTART;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, &m_oldInt);
        sigaction(SIGTERM, &sa, &m_oldTerm);
    }
    void releaseStops() override
    {
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
    }

private:
    static CliPlace_State stateOf(PosixPlace_State s)
    {
        return s == PosixPlace_Answers  ? CliPlace_Answers
               : s == PosixPlace_Silent ? CliPlace_Silent
               : s == PosixPlace_Gone   ? CliPlace_Gone
                                        : CliPlace_NotMapped;
    }
    // The spellings the user typed for shares.
    void noteSpellings(const CliArgs& args)
    {
        std::vector<std::string> typed = args.operands;
        typed.insert(typed.end(), {args.before, args.after});
        typed.insert(typed.end(), args.searches.begin(), args.searches.end());
        for (const std::string& t : typed)
            noteTyped(t);
    }

    struct sigaction m_oldInt {}, m_oldTerm {};
};

CCliPosixPlatform g_platform;
} // namespace

CCliPlatform* CliPosix_platform() { return &g_platform; }
