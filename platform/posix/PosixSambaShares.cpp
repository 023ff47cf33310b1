// The exported folders (see PosixSambaShares.h), from testparm's output: "[name]" opens a
// section, "\tpath = /srv/x" gives its folder; [global] holds no folder of its own.
#include "platform/posix/PosixSambaShares.h"

#include "platform/posix/PosixProgram.h"

#include <pwd.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {
constexpr int kTimeoutMs = 5000;
constexpr auto kKeptFor = std::chrono::seconds(2);

std::string trimmed(const std::string& s)
{
    const size_t from = s.find_first_not_of(" \t\r");
    const size_t to = s.find_last_not_of(" \t\r");
    return from == std::string::npos ? "" : s.substr(from, to - from + 1);
}

// A share's folder as a resolved host path. A path with a substitution stands for the folder
// above it; one that begins with one, or is not absolute, could be anywhere: "/".
std::string rootOf(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return "/";
    const size_t subst = path.find('%');
    std::string fixed = subst == std::string::npos ? path : path.substr(0, path.rfind('/', subst));
    while (fixed.size() > 1 && fixed.back() == '/')
        fixed.pop_back();
    const char* asked = fixed.empty() ? "/" : fixed.c_str();
    char resolved[PATH_MAX];
    return realpath(asked, resolved) ? std::string(resolved) : std::string(asked);
}

struct Section {
    std::string name, path;
    bool hasPath = false;
    bool printable = false; // a printer's spool: clients print to it, they open no file by name
};

void add(const Section& s, const std::vector<std::string>& homes, PosixSamba_Shares* out)
{
    if (s.name.empty() || s.name == "global" || s.printable)
        return;
    const bool homesShare = s.name == "homes" && (!s.hasPath || s.path.empty() || s.path[0] == '%');
    if (homesShare) {
        for (const std::string& h : homes)
            out->roots.push_back(rootOf(h));
        return;
    }
    if (s.hasPath && !s.path.empty())
        out->roots.push_back(rootOf(s.path));
}

std::vector<std::string> homeFolders()
{
    std::vector<std::string> out;
    setpwent();
    passwd pw, *got = nullptr;
    char buf[4096];
    while (getpwent_r(&pw, buf, sizeof buf, &got) == 0 && got)
        if (pw.pw_dir && pw.pw_dir[0] == '/' && pw.pw_dir[1] != '\0')
            out.push_back(pw.pw_dir);
    endpwent();
    return out;
}

// The configuration testparm says it loads ("Load smb config files from PATH", its first line).
std::string configOf(const std::string& said)
{
    const std::string lead = "Load smb config files from ";
    const size_t at = said.find(lead);
    if (at == std::string::npos)
        return "";
    const size_t from = at + lead.size();
    return said.substr(from, said.find('\n', from) - from);
}

// Whether a configuration testparm could not load is there all the same (one we may not read),
// unlike one that is missing, which no smbd serves from either.
bool configThere(const std::string& path)
{
    struct stat st;
    return path.empty() || stat(path.c_str(), &st) == 0 || errno != ENOENT;
}

PosixSamba_Shares ask()
{
    std::vector<std::string> argv = {"testparm", "-s"};
    const std::string conf = PosixSamba_config();
    if (!conf.empty())
        argv.push_back(conf);
    PosixProgram_Result r = PosixProgram_run(argv, kTimeoutMs);
    PosixSamba_Shares out;
    if (r.spawnError == ENOENT)
        return out; // no Samba on this host
    const std::string config = configOf(r.err);
    if (!r.ran) {
        out.known = false;
        out.error = r.err;
        return out;
    }
    if (r.exitCode != 0 && r.out.find('[') == std::string::npos && configThere(config)) {
        out.known = false;
        out.error = "testparm cannot load " + (config.empty() ? std::string("smb.conf") : config);
        return out;
    }
    return PosixSamba_parseShares(r.out, r.out.find("[homes]") != std::string::npos ? homeFolders()
                                                                                    : std::vector<std::string>{});
}
} // namespace

PosixSamba_Shares PosixSamba_parseShares(const std::string& testparmOut, const std::vector<std::string>& homes)
{
    PosixSamba_Shares out;
    Section s;
    size_t at = 0;
    while (at < testparmOut.size()) {
        size_t end = testparmOut.find('\n', at);
        if (end == std::string::npos)
            end = testparmOut.size();
        const std::string line = trimmed(testparmOut.substr(at, end - at));
        at = end + 1;
        if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
            add(s, homes, &out);
            s = {};
            s.name = line.substr(1, line.size() - 2);
            for (char& c : s.name)
                c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            continue;
        }
        const size_t eq = line.find('=');
        const std::string key = eq == std::string::npos ? "" : trimmed(line.substr(0, eq));
        const std::string value = eq == std::string::npos ? "" : trimmed(line.substr(eq + 1));
        if (key == "path") {
            s.path = value;
            s.hasPath = true;
        } else if (key == "printable" || key == "print ok") {
            s.printable = value == "Yes" || value == "yes" || value == "True" || value == "true";
        }
    }
    add(s, homes, &out);
    return out;
}

bool PosixSamba_inShare(const PosixSamba_Shares& shares, const std::string& folder)
{
    for (const std::string& root : shares.roots)
        if (root == "/" || folder == root ||
            (folder.size() > root.size() && folder.compare(0, root.size(), root) == 0 && folder[root.size()] == '/'))
            return true;
    return false;
}

std::shared_ptr<const PosixSamba_Shares> PosixSamba_shares()
{
    static std::mutex lock;
    static std::shared_ptr<const PosixSamba_Shares> kept;
    static std::chrono::steady_clock::time_point keptAt;
    static bool any = false;
    std::lock_guard<std::mutex> hold(lock);
    const auto now = std::chrono::steady_clock::now();
    if (!any || now - keptAt >= kKeptFor) {
        kept = std::make_shared<const PosixSamba_Shares>(ask());
        keptAt = now;
        any = true;
    }
    return kept;
}

std::string PosixSamba_config()
{
    const char* conf = std::getenv("PATHMEND_SMB_CONF");
    return conf ? conf : "";
}
