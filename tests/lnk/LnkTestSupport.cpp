// The helpers of LnkTestSupport.h. The iconv converter lives here, not in the codec: the codec
// reaches CP932 only through the host's converter interface.
#include "LnkTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace lnktest {

std::string fixtureDir()
{
    const char* env = std::getenv("PM_LNK_FIXTURES");
    // A variable that is set but empty counts as unset and falls back to the built-in default.
    std::string dir = env && *env ? env : PM_LNK_FIXTURES_DEFAULT;
    return fs::is_directory(dir) ? dir : std::string();
}

bool fixturesRequired()
{
    // Unset, empty and "0" all mean that the fixtures are optional.
    const char* v = std::getenv("PM_REQUIRE_FIXTURES");
    return v && *v && std::string(v) != "0";
}

namespace {
// Fixture paths are UTF-8 with '/' on every host, as the manifest writes them: a Windows narrow
// path could not name every fixture (测试, 😊 have no CP932 form) and its '\\' would not match.
fs::path hostPath(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }
std::string utf8Of(const fs::path& p)
{
    std::u8string s = p.generic_u8string();
    return std::string(s.begin(), s.end());
}
} // namespace

// A file that cannot be opened gives an empty vector, the same result as an empty file.
std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream f(hostPath(path), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), {});
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream f(hostPath(path), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::string> fixtureShortcuts()
{
    std::vector<std::string> out;
    std::string dir = fixtureDir();
    if (dir.empty())
        return out;
    for (const auto& e : fs::recursive_directory_iterator(hostPath(dir))) {
        if (!e.is_regular_file())
            continue;
        std::ifstream f(e.path(), std::ios::binary);
        char head[20] = {};
        f.read(head, 20);
        static const unsigned char sig[20] = {0x4C, 0, 0, 0, 0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
        // The count is tested first, so a file shorter than 20 bytes is passed over even if what
        // it holds matches.
        if (f.gcount() == 20 && std::equal(head, head + 20, reinterpret_cast<const char*>(sig)))
            out.push_back(utf8Of(fs::relative(e.path(), hostPath(dir))));
    }
    // Directory iteration has no specified order; sorting gives each run the same sequence.
    std::sort(out.begin(), out.end());
    return out;
}

std::map<std::string, std::string> manifestDescriptions()
{
    std::map<std::string, std::string> out;
    std::ifstream f(hostPath(fixtureDir() + "/MANIFEST.tsv"));
    std::string line;
    while (std::getline(f, line)) {
        std::vector<std::string> cols;
        std::stringstream ss(line);
        for (std::string c; std::getline(ss, c, '\t');)
            cols.push_back(c);
        // The path is the first column and the description the seventh; a row with fewer columns
        // is skipped.
        if (cols.size() > 6)
            out[cols[0]] = cols[6];
    }
    return out;
}

namespace {

// Returns the number of bytes written, or -1 when the conversion cannot be opened, the input is
// invalid or incomplete, or the output does not fit. No terminator is added.
int convert(const char* to, const char* from, const char* in, size_t inBytes, char* out, size_t outBytes)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return -1;
    char* ip = const_cast<char*>(in);
    char* op = out;
    size_t il = inBytes, ol = outBytes;
    // iconv advances both pointers and lowers both counts, so il is the input left over and
    // outBytes - ol is what was written.
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    return r == size_t(-1) || il ? -1 : int(outBytes - ol);
}

struct IconvCp932 : CodePage_Converter {
    int cp932ToUtf16(const char* s, int n, char16_t* out, int cap) override
    {
        // Naming the byte order keeps iconv from writing a byte order mark. Capacity and result
        // are converted between units and bytes: a cap of 260 units is 520 bytes, and the two
        // bytes 0x83 0x5C become 2 output bytes, so 1 unit.
        int b = convert("UTF-16LE", "CP932", s, size_t(n), reinterpret_cast<char*>(out), size_t(cap) * 2);
        return b < 0 ? -1 : b / 2;
    }
    int utf16ToCp932(const char16_t* s, int n, char* out, int cap) override
    {
        return convert("CP932", "UTF-16LE", reinterpret_cast<const char*>(s), size_t(n) * 2, out, size_t(cap));
    }
};

IconvCp932 g_cp932;

// Installed for the whole run, as the POSIX host installs it whatever the active code page:
// the writer's ANSI code page depends on it.
const bool g_installed = (CodePage_setConverter(&g_cp932), true);

} // namespace

Cp932Scope::Cp932Scope()
{
    CodePage_setConverter(&g_cp932);
    CodePage_select(CodePage_CP932);
}

// The page selected before the scope is not remembered, so code after an inner scope runs under
// UTF-8 even inside an outer one. The converter stays installed.
Cp932Scope::~Cp932Scope() { CodePage_select(CodePage_UTF8); }

// Names match without regard to ASCII case, so windir finds WINDIR; other letters must match
// exactly. On a miss, value is left untouched.
bool MapEnv::variable(const std::u16string& name, std::u16string* value) const
{
    for (const auto& [k, v] : vars) {
        std::u16string a = k, b = name;
        for (auto* s : {&a, &b})
            for (char16_t& c : *s)
                c = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
        if (a == b) {
            *value = v;
            return true;
        }
    }
    return false;
}

bool MapEnv::desktop(std::u16string* path) const
{
    *path = desktopPath;
    return !desktopPath.empty();
}

Lnk_TargetFacts fileFacts(bool folder)
{
    Lnk_TargetFacts f;
    f.exists = true;
    f.isFolder = folder;
    // 0x10 is the Windows directory attribute and 0x20 the archive attribute.
    f.target.attributes = folder ? 0x10 : 0x20;
    // The three times are all different, so a time written into another's field shows up in a
    // comparison.
    f.target.creationTime = 0x01D6A6B3C0000000ull;
    f.target.accessTime = 0x01D6A7B3C0000000ull;
    f.target.writeTime = 0x01D6A6B3D0000000ull;
    f.target.size = folder ? 0 : 12345;
    f.volumeKnown = true;
    f.driveType = Lnk_DriveFixed;
    f.serial = 0xCAFEF00D;
    f.label = u"DATA";
    return f;
}

std::vector<uint8_t> plainLinkInfo(const std::string& path)
{
    // The 0x1C-byte header is followed by a 17-byte VolumeID: 16 bytes of fields and one zero
    // byte, which is the empty label that offset 0x10 points to.
    std::vector<uint8_t> li(0x1C + 17, 0);
    // Writes v in little-endian order. It indexes li afresh on each call, so it still works after
    // push_back has moved the buffer.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            li[at + i] = uint8_t(v >> (8 * i));
    };
    put(4, 0x1C);           // header size
    put(8, 1);              // VolumeID and local path
    put(12, 0x1C);          // VolumeID
    put(16, 0x1C + 17);     // local path
    put(0x1C, 17);          // VolumeID size
    put(0x1C + 4, 3);       // fixed disk
    put(0x1C + 12, 0x10);   // label offset
    for (char ch : path)
        li.push_back(uint8_t(ch));
    li.push_back(0);
    // The suffix offset must be taken after the path's terminator and before the next zero byte,
    // which is the empty suffix itself. For a path of 4 bytes, the path starts at 45, its
    // terminator is at 49, the suffix is at 50 and the total size is 51.
    put(24, uint32_t(li.size())); // suffix
    li.push_back(0);
    // The total size goes in last, once nothing more is appended.
    put(0, uint32_t(li.size()));
    return li;
}

std::string u8(const std::u16string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // A surrogate pair is joined into one code point, and ++i consumes its second half. For
        // D83D DE0A, 0x3D << 10 is 0xF400, plus 0x20A and 0x10000 gives 0x1F60A, written below as
        // F0 9F 98 8A.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
            out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
        else if (c < 0x10000)
            out += char(0xE0 | c >> 12), out += char(0x80 | (c >> 6 & 0x3F)), out += char(0x80 | (c & 0x3F));
        else
            out += char(0xF0 | c >> 18), out += char(0x80 | (c >> 12 & 0x3F)), out += char(0x80 | (c >> 6 & 0x3F)),
                out += char(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace lnktest
