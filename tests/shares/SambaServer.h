// A real Samba server for the suites: Debian's smbd (samba, smbclient and python3-samba, installed
// by scripts/deps.sh), exporting one folder as share "pm" with Windows' own metadata kept the way
// a file server keeps it (vfs_acl_xattr's NT ACLs, DOS attributes in user.DOSATTRIB), reached
// only on 127.0.0.1.
//
// Everything it keeps is in a temporary folder of its own: smb.conf, the lock, state, cache,
// private and pid folders, its passdb (the test user, nobody, with a password of its own) and its
// log. It listens on port 445, because the clients of Debian 12's python3-samba connect to no
// other port; so that no other server or suite on this machine can meet it there, the test
// process first moves into a network namespace of its own (unshare), which has nothing but its
// own loopback: nothing it sends can leave the machine, and suites run side by side each have
// their own port 445. smbd runs in a session of its own (it signals its process group when it
// ends), dies with the test process (PR_SET_PDEATHSIG), and is stopped at the end, its group
// sent SIGTERM and, after five seconds, SIGKILL.
//
// Only root can make the namespace and run smbd over other users' files; a suite that is not
// root says so in one line and skips. As root (CI) the server must start: a missing tool or a
// server that does not answer within ten seconds fails the suite, so that nothing is skipped
// silently where it matters.
#pragma once
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

inline const std::string SambaServer_user = "nobody";
inline const std::string SambaServer_password = "pm-share-test";

// A shell command's standard output (its standard error to the same place), bounded by timeout(1).
inline std::string SambaServer_sh(const std::string& line, int* status = nullptr)
{
    std::string out;
    FILE* p = popen(("timeout 60 " + line + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    int st = pclose(p);
    if (status)
        *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

inline std::string SambaServer_quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class CSambaServer {
public:
    std::filesystem::path dir, conf;
    std::string why;      // why the server is not running; empty while it runs
    bool mustRun = false; // root: a server that cannot start is a failure, not a skip

    // Starts smbd exporting folder as \\127.0.0.1\pm. False with why set when it cannot.
    bool start(const std::filesystem::path& folder)
    {
        if (geteuid() != 0)
            return fail("needs root, to run smbd in a network namespace of its own");
        mustRun = true;
        for (const char* tool : {"smbd", "smbclient", "smbcacls", "smbpasswd", "smbstatus", "testparm"})
            if (SambaServer_sh(std::string("command -v ") + tool).empty())
                return fail(std::string(tool) +
                            " is not installed (scripts/deps.sh installs samba, smbclient, python3-samba)");
        if (unshare(CLONE_NEWNET) != 0)
            return fail(std::string("no network namespace of its own: ") + std::strerror(errno));
        if (!loopbackUp())
            return fail("the namespace's loopback does not come up");
        std::string tmpl = "/tmp/pathmend-smbd-XXXXXX";
        dir = mkdtemp(tmpl.data());
        std::filesystem::permissions(dir,
                                     std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                         std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                         std::filesystem::perms::others_exec); // smb.conf readable, as /etc/samba's
        for (const char* sub : {"lock", "state", "cache", "private", "pid", "ncalrpc", "log"})
            std::filesystem::create_directories(dir / sub);
        conf = dir / "smb.conf";
        writeConfig(folder);
        int st = 0;
        std::string said = SambaServer_sh("printf '%s\\n%s\\n' " + SambaServer_quoted(SambaServer_password) + " " +
                                              SambaServer_quoted(SambaServer_password) + " | smbpasswd -c " +
                                              SambaServer_quoted(conf) + " -s -a " + SambaServer_user,
                                          &st);
        if (st != 0)
            return fail("smbpasswd: " + said);
        m_pid = fork();
        if (m_pid == 0)
            runSmbd();
        return waitUntilAnswering();
    }

    ~CSambaServer() { stop(); }

    void stop()
    {
        if (m_pid > 0) {
            kill(-m_pid, SIGTERM);
            int status;
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (waitpid(m_pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            kill(-m_pid, SIGKILL); // whatever of its group is left
            waitpid(m_pid, &status, WNOHANG);
            m_pid = -1;
        }
        if (!dir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
            dir.clear();
        }
    }

    // smbclient's commands (-c) on the share, as the test user; their output.
    std::string client(const std::string& commands, int* status = nullptr) const
    {
        return SambaServer_sh("smbclient -s " + SambaServer_quoted(conf) + " //127.0.0.1/pm -U " + credentials() +
                                  " -c " + SambaServer_quoted(commands),
                              status);
    }
    // smbcacls on a file of the share (a path with backslashes), with more arguments.
    std::string cacls(const std::string& name, const std::string& more = "") const
    {
        return SambaServer_sh("smbcacls -s " + SambaServer_quoted(conf) + " //127.0.0.1/pm " +
                              SambaServer_quoted(name) + " --numeric -U " + credentials() + " " + more);
    }
    std::string log() const
    {
        std::ifstream in(dir / "log" / "smbd.out");
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    pid_t m_pid = -1;

    bool fail(const std::string& reason)
    {
        why = reason;
        return false;
    }
    static std::string credentials() { return SambaServer_quoted(SambaServer_user + "%" + SambaServer_password); }

    static bool loopbackUp()
    {
        int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq ifr = {};
        std::strcpy(ifr.ifr_name, "lo");
        bool up = s >= 0 && ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
        ifr.ifr_flags |= IFF_UP;
        up = up && ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
        if (s >= 0)
            close(s);
        return up;
    }

    void writeConfig(const std::filesystem::path& folder) const
    {
        std::ofstream c(conf);
        c << "[global]\n"
             "  interfaces = 127.0.0.1\n  bind interfaces only = yes\n  smb ports = 445\n  disable netbios = yes\n"
             "  server role = standalone server\n  workgroup = PMTEST\n"
             "  lock directory = "
          << (dir / "lock").string() << "\n  state directory = " << (dir / "state").string()
          << "\n  cache directory = " << (dir / "cache").string() << "\n  private dir = " << (dir / "private").string()
          << "\n  pid directory = " << (dir / "pid").string() << "\n  ncalrpc dir = " << (dir / "ncalrpc").string()
          << "\n  log file = " << (dir / "log" / "log.%m").string()
          << "\n  passdb backend = tdbsam:" << (dir / "private" / "passdb.tdb").string()
          << "\n  rpc start on demand helpers = no" // no samba-dcerpcd, which would outlive the server
          << "\n  load printers = no\n  printing = bsd\n  printcap name = /dev/null\n  disable spoolss = yes\n"
             "  server min protocol = SMB2_02\n"
             // a Windows file server's metadata, the way the admins of the scenario keep it
             "  vfs objects = acl_xattr\n  store dos attributes = yes\n  map archive = no\n"
             // the opens live in Samba's database alone, so the kernel does not see them
             "  kernel oplocks = no\n  kernel share modes = no\n"
             "[pm]\n  path = "
          << folder.string() << "\n  read only = no\n";
    }

    [[noreturn]] void runSmbd() const
    {
        setsid();
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        int log = open((dir / "log" / "smbd.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, 1);
        dup2(log, 2);
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        execlp("smbd", "smbd", "--foreground", "--no-process-group", "--debug-stdout", "-d1", "-s", conf.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }

    bool waitUntilAnswering()
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            int status;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return fail("smbd ended at its start:\n" + log());
            }
            int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a = {};
            a.sin_family = AF_INET;
            a.sin_port = htons(445);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool up = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            close(s);
            if (up)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return fail("smbd did not answer on 127.0.0.1:445 within 10 s:\n" + log());
    }
};

// Starts the server in a test's set-up: skips where it cannot run (not root), fails where it
// must (root).
#define SambaServer_startOrSkip(server, folder) \
    do { \
        if (!(server).start(folder)) { \
            if ((server).mustRun) \
                FAIL() << "smbd cannot start: " << (server).why; \
            GTEST_SKIP() << "smbd cannot start: " << (server).why; \
        } \
    } while (0)
