// libFuzzer target over the whole retarget path: the first 16 bytes of an input choose the new
// target's shape (drive, UNC, folder, long, code-page text), the facts the host reports about
// it (exists, folder, volume kind, serial, label, network name, folder chain) and the user's
// environment (which variables exist and what they hold); the rest is the shortcut. Any input
// must give a result or a clean error, with no sanitizer report on the way.
#include "shell/lnk/LnkReader.h"
#include "shell/lnk/LnkRetarget.h"
#include "text/CodePage.h"

#include <cstdlib>
#include <string>

namespace {
constexpr size_t kHead = 16;

struct Bytes {
    const uint8_t* p;
    size_t n;
    uint8_t take() { return n ? (--n, *p++) : 0; }
};

struct FuzzEnvironment final : Lnk_Environment {
    uint8_t defined = 0;
    std::u16string value;
    bool variable(const std::u16string& name, std::u16string* out) const override
    {
        if (!(defined & (1u << (name.size() % 8))))
            return false;
        *out = value;
        return true;
    }
    bool desktop(std::u16string* path) const override
    {
        if (!(defined & 1))
            return false;
        *path = u"C:\\Users\\u\\Desktop";
        return true;
    }
};

std::string newTarget(Bytes& in)
{
    static const char* const shapes[] = {"C:\\Users\\u\\New\\t.txt", "\\\\srv\\share\\dir\\t.txt", "D:\\", "\\\\srv\\share",
                                         "C:\\a\\b\\c\\d\\e\\f\\g\\h", "Z:\\x y\\%TEMP%\\z", "C:\\\x83\x5C\\\x82\xA0.txt",
                                         "E:\\folder\\"};
    std::string t = shapes[in.take() % 8];
    size_t grow = in.take() % 4 == 0 ? in.take() * 2u : 0; // up to and over the 259-byte limit
    t += std::string(grow, 'x');
    return t;
}

Lnk_TargetFacts facts(Bytes& in)
{
    Lnk_TargetFacts f;
    uint8_t bits = in.take();
    f.exists = bits & 1;
    f.isFolder = bits & 2;
    f.volumeKnown = bits & 4;
    f.driveType = in.take() % 7;
    f.serial = uint32_t(in.take()) << 24 | in.take();
    f.label = bits & 8 ? u"DATA" : u"";
    f.netName = bits & 16 ? u"\\\\srv\\share" : bits & 32 ? u"\\\\" : u"";
    f.networkProviderType = bits & 64 ? 0x20000 : 0;
    f.target.attributes = in.take();
    f.target.size = in.take();
    f.target.writeTime = uint64_t(in.take()) << 40;
    f.target.shortName = bits & 128 ? u"T~1.TXT" : u"";
    for (uint8_t n = in.take() % 6; n > 0; --n)
        f.folders.push_back({0x10, 0, 0, 0, 0, n & 1 ? u"" : u"DIR~1"});
    return f;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A fixed-size head of choices, so that a real shortcut behind it stays whole as a seed.
    const size_t head = size < kHead ? size : kHead;
    Bytes params{data, head}, in{data + head, size - head};
    Lnk_RetargetRequest rq;
    rq.shortcutPath = params.take() & 1 ? "C:\\Users\\u\\Desktop\\x.lnk" : "\\\\srv\\share\\links\\y.lnk";
    rq.newTarget = newTarget(params);
    rq.facts = facts(params);
    FuzzEnvironment env;
    env.defined = params.take();
    env.value = params.take() & 1 ? u"C:\\Temp" : u"";
    rq.env = &env;
    std::vector<uint8_t> out;
    if (!Lnk_retarget(in.p, in.n, rq, &out).ok)
        return 0;
    // What is checked: the sanitizers over every step, and the codec's own read-back of the
    // image it hands out. A second retarget of the image, the way a later fix meets it, runs
    // the path once more over bytes we wrote ourselves.
    std::vector<uint8_t> twice;
    Lnk_retarget(out.data(), out.size(), rq, &twice);
    return 0;
}
