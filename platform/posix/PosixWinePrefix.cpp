// Reading the prefix's code page: the first "ACP"= line of system.reg (it appears once, in the
// Nls\CodePage key), as a decimal number.
#include "platform/posix/PosixWinePrefix.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {
int readAcp(const std::string& dosdevices)
{
    FILE* f = std::fopen((dosdevices + "/../system.reg").c_str(), "re");
    if (!f)
        return 0;
    char line[256];
    int acp = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "\"ACP\"=\"", 7) == 0) {
            acp = std::atoi(line + 7);
            break;
        }
    std::fclose(f);
    return acp == 932 || acp == 1252 ? acp : 0;
}
} // namespace

int PosixWinePrefix_ansiCodePage(const std::string& dosdevices)
{
    static std::mutex lock;
    static std::string known;
    static int acp = 0;
    std::lock_guard<std::mutex> hold(lock);
    if (known != dosdevices) {
        acp = readAcp(dosdevices);
        known = dosdevices;
    }
    return acp;
}
