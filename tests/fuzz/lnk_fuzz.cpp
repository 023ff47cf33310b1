// libFuzzer target over the reader and over read-then-retarget: any input must give a result
// or a clean error, and a retarget that succeeds must yield an image our reader accepts.
#include "shell/lnk/LnkReader.h"
#include "shell/lnk/LnkRetarget.h"
#include "text/CodePage.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Lnk_Shortcut sc;
    if (!Lnk_read(data, size, &sc).ok)
        return 0;
    Lnk_target(sc, nullptr);
    Lnk_RetargetRequest rq;
    rq.shortcutPath = "C:\\Users\\u\\Desktop\\x.lnk";
    rq.newTarget = size & 1 ? "\\\\srv\\share\\dir\\t.txt" : "C:\\Users\\u\\New\\t.txt";
    rq.facts.exists = true;
    rq.facts.volumeKnown = true;
    rq.facts.driveType = 3;
    std::vector<uint8_t> out;
    if (Lnk_retarget(data, size, rq, &out).ok) {
        Lnk_Shortcut again;
        if (!Lnk_read(out.data(), out.size(), &again).ok)
            std::abort();
    }
    return 0;
}
