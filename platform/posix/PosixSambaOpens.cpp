// The server's opens (see PosixSambaOpens.h). smbstatus's listing:
//   {"open_files": {"<path>": {"service_path": ..., "filename": ..., "fileid": {"devid": N,
//     "inode": N}, "opens": {"<pid>/<id>": {"access_mask": {"hex": "0x..."}, "sharemode":
//     {"hex": "0x..."}, "oplock": {...}, "lease": {...}, "caching": {"hex": ...}}}}}}
// where oplock and lease are empty objects when none is held, and "open_files" is missing when
// the locking database was never made.
#include "platform/posix/PosixSambaOpens.h"

#include "platform/posix/PosixJson.h"
#include "platform/posix/PosixProgram.h"
#include "platform/posix/PosixSambaShares.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {
constexpr int kTimeoutMs = 5000;
constexpr auto kKeptFor = std::chrono::seconds(2);
// The rights of an open that can change the file or its name: write and append data, write
// extended attributes and attributes, delete, write the DACL and the owner, and the generic
// rights that stand for them.
constexpr uint32_t kChanging =
    0x2 | 0x4 | 0x10 | 0x100 | 0x10000 | 0x40000 | 0x80000 | 0x10000000 | 0x40000000 | 0x02000000;
constexpr uint32_t kShareDelete = 0x4;

uint32_t hexOf(const PosixJson_Value* holder)
{
    const PosixJson_Value* hex = holder ? holder->find("hex") : nullptr;
    return hex && hex->kind == PosixJson_String ? uint32_t(std::strtoul(hex->text.c_str(), nullptr, 16)) : 0;
}

std::string textOf(const PosixJson_Value* holder)
{
    const PosixJson_Value* text = holder ? holder->find("text") : nullptr;
    if (text && text->kind == PosixJson_String && !text->text.empty())
        return text->text;
    return holder && !holder->members.empty() ? "held" : "";
}

std::string stringOf(const PosixJson_Value& file, const char* key)
{
    const PosixJson_Value* v = file.find(key);
    return v && v->kind == PosixJson_String ? v->text : "";
}

// Each open of one open file.
void opensOf(const PosixJson_Value& file, std::vector<PosixSamba_Open>* out)
{
    PosixSamba_Open base;
    base.sharePath = stringOf(file, "service_path");
    base.name = stringOf(file, "filename");
    const PosixJson_Value* id = file.find("fileid");
    if (id) {
        PosixJson_unsigned(id->find("devid"), &base.devid);
        PosixJson_unsigned(id->find("inode"), &base.inode);
    }
    const PosixJson_Value* opens = file.find("opens");
    if (!opens)
        return;
    for (const auto& o : opens->members) {
        PosixSamba_Open open = base;
        open.access = hexOf(o.second.find("access_mask"));
        open.sharing = hexOf(o.second.find("sharemode"));
        const std::string lease = textOf(o.second.find("lease"));
        const std::string oplock = textOf(o.second.find("oplock"));
        open.caching = !lease.empty() ? "lease " + lease : !oplock.empty() ? "oplock " + oplock : "";
        if (open.caching.empty() && hexOf(o.second.find("caching")) != 0)
            open.caching = "caching " + textOf(o.second.find("caching"));
        out->push_back(open);
    }
}

// The device and inode an open stands for: its fileid where that is the file's stat (the
// share's folder is on the fileid's device), else the stat of its name in the share.
bool keyOf(const PosixSamba_Open& open, std::map<std::string, dev_t>* shareDevs, std::pair<uint64_t, uint64_t>* key)
{
    auto it = shareDevs->find(open.sharePath);
    if (it == shareDevs->end()) {
        struct stat st;
        it = shareDevs->emplace(open.sharePath, stat(open.sharePath.c_str(), &st) == 0 ? st.st_dev : dev_t(-1)).first;
    }
    if (it->second == dev_t(open.devid)) {
        *key = {open.devid, open.inode};
        return true;
    }
    struct stat st;
    if (stat((open.sharePath + "/" + open.name).c_str(), &st) != 0)
        return false;
    *key = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
    return true;
}

// Whether a Samba server runs here (a live process named smbd; the zombie of one that ended is
// not): a server that is not running has no clients, whatever its database still holds.
bool smbdRunning()
{
    DIR* proc = opendir("/proc");
    if (!proc)
        return true; // cannot tell: as if it ran
    bool found = false;
    while (dirent* e = readdir(proc)) {
        if (found || e->d_name[0] < '0' || e->d_name[0] > '9')
            continue;
        char line[128] = {};
        const std::string path = std::string("/proc/") + e->d_name + "/stat";
        if (FILE* f = std::fopen(path.c_str(), "r")) {
            // "pid (comm) state ...": the name as the kernel keeps it, then the state letter.
            found = std::fgets(line, sizeof line, f) && std::strstr(line, " (smbd) ") &&
                    std::strstr(line, " (smbd) Z") == nullptr && std::strstr(line, " (smbd) X") == nullptr;
            std::fclose(f);
        }
    }
    closedir(proc);
    return found;
}

PosixSamba_Opens ask()
{
    std::vector<std::string> argv = {"smbstatus", "-L", "--json"};
    const std::string conf = PosixSamba_config();
    if (!conf.empty())
        argv.insert(argv.end(), {"-s", conf});
    PosixProgram_Result r = PosixProgram_run(argv, kTimeoutMs);
    PosixSamba_Opens out;
    if (r.spawnError == ENOENT)
        return out; // no Samba server on this host
    std::vector<PosixSamba_Open> opens;
    if (!r.ran || r.exitCode != 0 || !PosixSamba_parseOpens(r.out, &opens)) {
        if (!smbdRunning())
            return out;
        out.known = false;
        const std::string said = !r.err.empty() ? r.err : r.out;
        out.error = said.substr(0, said.find('\n'));
        if (out.error.empty())
            out.error = "smbstatus exited with " + std::to_string(r.exitCode);
        return out;
    }
    std::map<std::string, dev_t> shareDevs;
    for (const PosixSamba_Open& open : opens) {
        std::pair<uint64_t, uint64_t> key;
        if (PosixSamba_blocksReplace(open) && keyOf(open, &shareDevs, &key))
            out.blocking.emplace(key, open);
    }
    return out;
}
} // namespace

bool PosixSamba_parseOpens(const std::string& json, std::vector<PosixSamba_Open>* out)
{
    PosixJson_Value root;
    if (!PosixJson_parse(json, &root) || root.kind != PosixJson_Object)
        return false;
    out->clear();
    const PosixJson_Value* files = root.find("open_files");
    if (!files)
        return true;
    for (const auto& f : files->members)
        opensOf(f.second, out);
    return true;
}

bool PosixSamba_blocksReplace(const PosixSamba_Open& open)
{
    return (open.access & kChanging) != 0 || (open.sharing & kShareDelete) == 0 || !open.caching.empty();
}

std::string PosixSamba_describe(const PosixSamba_Open& open)
{
    char hex[16];
    snprintf(hex, sizeof hex, "0x%08x", open.access);
    std::string sharing;
    for (auto [bit, letter] : {std::pair{1u, 'R'}, {2u, 'W'}, {4u, 'D'}})
        if (open.sharing & bit)
            sharing += letter;
    return std::string("access ") + hex + ", sharing " + (sharing.empty() ? "none" : sharing) +
           (open.caching.empty() ? "" : ", " + open.caching);
}

std::shared_ptr<const PosixSamba_Opens> PosixSamba_opens(bool fresh)
{
    static std::mutex lock;
    static std::shared_ptr<const PosixSamba_Opens> kept;
    static std::chrono::steady_clock::time_point keptAt;
    static bool any = false;
    std::lock_guard<std::mutex> hold(lock);
    const auto now = std::chrono::steady_clock::now();
    if (fresh || !any || now - keptAt >= kKeptFor) {
        kept = std::make_shared<const PosixSamba_Opens>(ask());
        keptAt = now;
        any = true;
    }
    return kept;
}

bool PosixSamba_serverRunning(bool fresh)
{
    static std::mutex lock;
    static bool kept = false, any = false;
    static std::chrono::steady_clock::time_point keptAt;
    std::lock_guard<std::mutex> hold(lock);
    const auto now = std::chrono::steady_clock::now();
    if (fresh || !any || now - keptAt >= kKeptFor) {
        kept = smbdRunning();
        keptAt = now;
        any = true;
    }
    return kept;
}
