// The floor of a durable rewrite made file by file, which the fix benchmarks measure pathmend-cli
// against: for each shortcut, its bytes read and written beside it, flushed, renamed over it, and
// its folder flushed. A rewrite that flushes every file alone cannot go below it; a fix that
// shares its flushes among many shortcuts can. One copy, so that fix_bench and rules_bench divide
// by the same thing.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

inline void DurableFloor_check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "%s\n", what);
        std::exit(1);
    }
}

// Per file: read, write beside, fsync, rename over, fsync the folder.
inline void DurableFloor_rewrite(const std::vector<std::string>& hosts)
{
    std::vector<char> buf(65536);
    for (const std::string& p : hosts) {
        int in = open(p.c_str(), O_RDONLY | O_CLOEXEC);
        ssize_t n = in >= 0 ? read(in, buf.data(), buf.size()) : -1;
        if (in >= 0)
            close(in);
        const std::string folder = p.substr(0, p.rfind('/')), temp = folder + "/.floor-temp";
        int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        DurableFloor_check(n > 0 && out >= 0 && write(out, buf.data(), size_t(n)) == n && fsync(out) == 0,
                           "floor: write failed");
        close(out);
        DurableFloor_check(rename(temp.c_str(), p.c_str()) == 0, "floor: rename failed");
        int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        fsync(dir);
        close(dir);
    }
}
