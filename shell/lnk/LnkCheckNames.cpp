// An independent decoder for the self-check. It shares no parsing or building code with the
// reader and the writer on purpose: a rule wrong in both would otherwise pass unseen. It reads
// only what names the target (header flags, IDLists, LinkInfo, the relative path, the extra
// blocks) and is strict: anything it cannot decode fails the check, since our own writer never
// produces it. Blocks that lead Windows to the old target (link tracker, known and special
// folder) must be gone; a VistaAndAbove IDList, if any, must name the new target.
#include "shell/lnk/LnkCheckNames.h"

#include "shell/lnk/LnkAnsi.h"
#include "text/TextAscii.h"

#include <vector>

namespace lnk {
namespace {

// Decodes a finished shortcut image and compares each name in it with the wanted target.
// checkNames moves a Walk through the file in its fixed order: header, IDList, LinkInfo, string
// data, extra blocks. Each stage leaves the position just past what it read, so none can be
// skipped or reordered. Bytes is a bounded view that owns nothing: numbers outside it read as 0
// and texts without a terminator fail, so damaged offsets end in a mismatch instead of a stray
// read. The result is null when all names agree, else a literal giving the first disagreement.
struct Bytes {
    const uint8_t* p;
    size_t n;
    // Written as a subtraction because at + len could wrap around with offsets taken from the
    // file.
    bool has(size_t at, size_t len) const { return at <= n && len <= n - at; }
    unsigned u16(size_t at) const { return has(at, 2) ? unsigned(p[at] | p[at + 1] << 8) : 0; }
    uint32_t u32(size_t at) const { return has(at, 4) ? uint32_t(u16(at) | u16(at + 2) << 16) : 0; }
    bool ansi(size_t at, std::string* out) const
    {
        for (size_t i = at; i < n; ++i)
            if (!p[i]) {
                out->assign(reinterpret_cast<const char*>(p + at), i - at);
                return true;
            }
        return false;
    }
    bool wide(size_t at, std::u16string* out) const
    {
        out->clear();
        for (size_t i = at; i + 1 < n; i += 2) {
            char16_t c = char16_t(u16(i));
            if (!c)
                return true;
            out->push_back(c);
        }
        return false;
    }
    // A range that does not fit becomes an empty view, so callers may pass unchecked offsets and
    // let the next read fail.
    Bytes sub(size_t at, size_t len) const { return has(at, len) ? Bytes{p + at, len} : Bytes{p, 0}; }
};

// ANSI text spells want when it decodes in the writer's code page to want, '?' standing only for
// a non-ASCII unit (the substitution Windows makes).
bool ansiSpells(const std::string& a, const std::u16string& want)
{
    // Lengths are compared first because the writer puts one '?' for each UTF-16 unit it lacks.
    // With want "café" in CP932, "caf?" passes; "ca?e" for "cafe" does not, since 'f' is ASCII and
    // never needs replacing.
    std::u16string d;
    if (!fromAnsi(a, writerCodePage(), &d) || d.size() != want.size())
        return false;
    for (size_t i = 0; i < d.size(); ++i)
        if (d[i] != want[i] && !(d[i] == u'?' && want[i] >= 0x80))
            return false;
    return true;
}

std::u16string joinParts(const std::vector<std::u16string>& parts, std::u16string root)
{
    for (const std::u16string& p : parts) {
        // A drive root "C:\" already ends in a backslash, a share root "\\srv\share" does not;
        // both get exactly one before the first part.
        if (root.empty() || root.back() != u'\\')
            root.push_back(u'\\');
        root += p;
    }
    return root;
}

// A file entry's name: the 0xBEEF0004 long name, which our writer always adds, and a primary
// name that is that long name (ANSI or UTF-16) or an ASCII alias.
bool fileName(const Bytes& it, std::u16string* out)
{
    unsigned type = it.p[2];
    std::u16string primary;
    std::string a;
    // The primary name starts at byte 14, after size, type, file size, date and attributes. Type
    // bit 0x04 says it is UTF-16.
    if (type & 0x04 ? !it.wide(14, &primary) : !it.ansi(14, &a))
        return false;
    // The item's last two bytes hold the offset of the extension from the item's start. It cannot
    // lie before the name at 14.
    size_t ext = it.u16(it.n - 2);
    if (ext < 14 || !it.has(ext, 8) || it.u32(ext + 4) != 0xBEEF0004)
        return false;
    unsigned version = it.u16(ext + 2);
    // The long name follows a fixed part that grew with the version. For version 9: 8 bytes of
    // size, version and signature, 8 of dates, 2 of marker, 18 of zeros, 2 for the localized name
    // and 8 more zeros make 46.
    size_t nameAt = ext + (version >= 9 ? 46 : version == 8 ? 42 : version == 7 ? 38 : 20);
    // The trailing offset is cut off so that it cannot be read as part of the name.
    if (!it.sub(0, it.n - 2).wide(nameAt, out) || out->empty())
        return false;
    if (type & 0x04)
        return primary == *out;
    // An ASCII primary passes without comparison because it may be an 8.3 alias, which cannot be
    // derived from the long name.
    return isAscii(a) || ansiSpells(a, *out);
}

// Rebuilds the path from a root item, a volume or share item and one file entry per component. The
// caller compares the result exactly, case included.
bool idListPath(const Bytes& list, std::u16string* out)
{
    static const uint8_t myComputer[16] = {0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, 0x69, 0x10,
                                           0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};
    static const uint8_t network[16] = {0x0D, 0x1A, 0x2C, 0xF0, 0x21, 0xBE, 0x50, 0x43,
                                        0x88, 0xB0, 0x73, 0x67, 0xFC, 0x96, 0xEF, 0x3C};
    std::vector<Bytes> items;
    for (size_t at = 0;;) {
        unsigned n = list.u16(at);
        if (n == 0)
            break;
        // An item counts its own two size bytes, so 3 is the least that still has the type byte
        // read below; it also makes the loop advance.
        if (n < 3 || !list.has(at, n))
            return false;
        items.push_back(list.sub(at, n));
        at += n;
    }
    if (items.size() < 2 || items[0].p[2] != 0x1F || items[0].n < 20)
        return false;
    std::u16string root;
    std::string a;
    if (std::equal(myComputer, myComputer + 16, items[0].p + 4)) {
        // The volume text is exactly "X:\", three characters from byte 3.
        if (items[1].p[2] != 0x2F || !items[1].ansi(3, &a) || a.size() != 3)
            return false;
        root.assign(a.begin(), a.end());
    } else if (std::equal(network, network + 16, items[0].p + 4)) {
        const Bytes& share = items[1];
        if (share.p[2] != 0xC3 || share.n < 6 || !share.ansi(5, &a))
            return false;
        std::u16string w;
        // With flag 0x10 the UTF-16 location comes after the ANSI strings, so the location and
        // whichever of the two optional strings are flagged must be stepped over first.
        if (share.p[4] & 0x10) {
            size_t at = 5 + a.size() + 1;
            std::string skip;
            for (unsigned flag : {0x80u, 0x40u})
                if ((share.p[4] & flag) && share.ansi(at, &skip))
                    at += skip.size() + 1;
            if (!share.wide(at, &w))
                return false;
        } else if (!fromAnsi(a, writerCodePage(), &w)) {
            return false;
        }
        root = w;
    } else {
        return false;
    }
    std::vector<std::u16string> parts;
    for (size_t i = 2; i < items.size(); ++i) {
        std::u16string name;
        // The mask ignores the low bits for folder, file and Unicode name, so 0x31, 0x32 and 0x36
        // all count as file entries.
        if ((items[i].p[2] & 0x70) != 0x30 || !fileName(items[i], &name))
            return false;
        parts.push_back(name);
    }
    *out = joinParts(parts, root);
    return true;
}

// LinkInfo's ANSI and UTF-16 forms, each on its own.
const char* linkInfoSpells(const Bytes& li, const std::u16string& target)
{
    uint32_t hs = li.u32(4), flags = li.u32(8);
    std::string base, suffix;
    std::u16string wbase, wsuffix;
    // A header of 0x24 bytes or more has the two extra offsets, at 28 and 32, of the UTF-16
    // copies.
    bool unicode = hs >= 0x24;
    if (!li.ansi(li.u32(24), &suffix) || (unicode && !li.wide(li.u32(32), &wsuffix)))
        return "LinkInfo's suffix is unreadable";
    if (flags & 1) {
        if (!li.ansi(li.u32(16), &base) || (unicode && !li.wide(li.u32(28), &wbase)))
            return "LinkInfo's local path is unreadable";
        // Base and suffix are joined before comparing, so it does not matter where the path is
        // split between them. The ANSI form may hold '?', the UTF-16 form must match exactly.
        if (!ansiSpells(base + suffix, target) || (unicode && wbase + wsuffix != target))
            return "LinkInfo's local path names another target";
        if (!unicode && !isAscii(base + suffix) && writerCodePage() != kCodePage932)
            return "LinkInfo holds non-ASCII text without a Unicode copy";
        return nullptr;
    }
    if (!(flags & 2))
        return "LinkInfo names no place";
    // The network part begins with its own size. A bad offset or size yields an empty view, whose
    // flags read as 0 and fail the provider test.
    Bytes net = li.sub(li.u32(20), li.u32(li.u32(20)));
    uint32_t cflags = net.u32(4);
    std::string name, device;
    if (!(cflags & 2) || net.u32(16) == 0 || !net.ansi(net.u32(8), &name))
        return "LinkInfo's network part has no provider";
    std::u16string wname, tail = wsuffix;
    // A name offset above 0x14 means the longer header, which holds the offset of the UTF-16 share
    // name at 20.
    if (net.u32(8) > 0x14 ? !net.wide(net.u32(20), &wname) : !fromAnsi(name, writerCodePage(), &wname))
        return "LinkInfo's share is unreadable";
    if (!unicode && !fromAnsi(suffix, writerCodePage(), &tail))
        return "LinkInfo's suffix is not in the writer's code page";
    std::u16string prefix = wname;
    // With a device, the target is spelled by drive letter, so "Z:" takes the share's place: "Z:"
    // and "a\b.txt" give "Z:\a\b.txt". The share name is still checked against its own ANSI form
    // below.
    if (cflags & 1) {
        if (!net.ansi(net.u32(12), &device) || device.size() != 2)
            return "LinkInfo's device is unreadable";
        prefix.assign(device.begin(), device.end());
    }
    std::u16string whole = tail.empty() ? prefix : prefix + u"\\" + tail;
    // Only the joined path is compared without regard to case; the ANSI forms must spell their
    // UTF-16 counterparts as they stand.
    if (!TextAscii_equalFolded(whole, target) || !ansiSpells(suffix, tail) || !ansiSpells(name, wname))
        return "LinkInfo's network path names another target";
    return nullptr;
}

// ".\x" and "..\x" against the shortcut's folder.
bool resolves(const std::u16string& rel, const std::u16string& linkPath, const std::u16string& target)
{
    // For a link C:\dir\s.lnk and "..\x\t.exe", the walk starts at "C:\dir", drops to "C:", then
    // grows to "C:\x" and "C:\x\t.exe".
    std::vector<std::u16string> parts;
    size_t cut = linkPath.rfind(u'\\');
    std::u16string path = cut == std::u16string::npos ? u"" : linkPath.substr(0, cut);
    // The added backslash closes the last component, so the loop needs no separate step for it.
    std::u16string rest = rel + u"\\";
    for (size_t i = 0, j; (j = rest.find(u'\\', i)) != std::u16string::npos; i = j + 1) {
        std::u16string c = rest.substr(i, j - i);
        if (c == u"..") {
            // Climbing above the drive fails: "C:" has no backslash left to cut at.
            size_t up = path.rfind(u'\\');
            if (up == std::u16string::npos)
                return false;
            path.resize(up);
        } else if (!c.empty() && c != u".") {
            path += u"\\" + c;
        }
    }
    // A path that climbed to the drive alone gets its backslash back, since a drive root is
    // written "C:\".
    if (path.size() == 2 && path[1] == u':')
        path.push_back(u'\\');
    return TextAscii_equalFolded(path, target);
}

struct Walk {
    Bytes img;
    uint32_t flags = 0;
    // The first byte after the fixed header of 0x4C bytes.
    size_t at = 0x4C;
};

const char* checkStrings(Walk& w, const NameCheck& want)
{
    bool unicode = w.flags & 0x80;
    // The fields carry no tags; their order in the file is the order of these flag bits, so even
    // those not compared must be stepped over to find the next.
    for (uint32_t bit : {0x04u, 0x08u, 0x10u, 0x20u, 0x40u}) {
        if (!(w.flags & bit))
            continue;
        // The count is in characters, and no terminator follows: 5 characters take 10 bytes when
        // the file is Unicode, 5 when it is not.
        size_t count = w.img.u16(w.at), bytes = count * (unicode ? 2 : 1);
        if (!w.img.has(w.at + 2, bytes))
            return "string data leaves the file";
        if (bit == 0x08) {
            Bytes s = w.img.sub(w.at + 2, bytes);
            std::u16string rel;
            if (unicode) {
                for (size_t i = 0; i < count; ++i)
                    rel.push_back(char16_t(s.u16(2 * i)));
            } else if (!fromAnsi(std::string(reinterpret_cast<const char*>(s.p), bytes), writerCodePage(), &rel)) {
                return "the relative path is not in the writer's code page";
            }
            if (!resolves(rel, want.linkPath, want.target))
                return "the relative path names another target";
        }
        w.at += 2 + bytes;
    }
    return nullptr;
}

const char* checkBlocks(Walk& w, const NameCheck& want)
{
    for (;;) {
        // A size below 4 ends the list. Reading past the end also gives 0, so a truly present
        // terminal is told apart by whether its four bytes exist.
        uint32_t size = w.img.u32(w.at);
        if (size < 4)
            return w.img.has(w.at, 4) ? nullptr : "no terminal block";
        // Eight bytes hold size and signature; the lower limit also guarantees that the loop moves
        // forward.
        if (size < 8 || !w.img.has(w.at, size))
            return "an extra block leaves the file";
        Bytes b = w.img.sub(w.at, size);
        uint32_t sig = b.u32(4);
        if (sig == 0xA0000003 || sig == 0xA0000005 || sig == 0xA000000B)
            return "a block that leads to the old target is still there";
        std::u16string path;
        if (sig == 0xA000000C && (!idListPath(b.sub(8, size - 8), &path) || path != want.target))
            return "the VistaAndAbove IDList names another target";
        // The block is compared only when header flag 0x200 puts it to use. Its size 0x314 is 8
        // bytes of header, 260 of ANSI and 520 of UTF-16 text.
        if (sig == 0xA0000001 && (w.flags & 0x200)) {
            std::string a;
            std::u16string u;
            if (size != 0x314 || !b.sub(8, 260).ansi(0, &a) || !b.sub(268, 520).wide(0, &u))
                return "the environment block is malformed";
            // The UTF-16 text must expand to the target with the caller's environment, while the
            // ANSI text is held against the unexpanded form.
            if (Lnk_expand(u, want.env) != want.target || !ansiSpells(a, u))
                return "the environment block names another target";
        }
        w.at += size;
    }
}

} // namespace

const char* checkNames(const uint8_t* data, size_t size, const NameCheck& want)
{
    Walk w{{data, size}};
    // Read ahead of the length test without harm, because a short image gives 0 here and is
    // rejected next.
    w.flags = w.img.u32(0x14);
    if (!w.img.has(0, 0x4C))
        return "no header";
    // The flag is accepted only if the caller says it was set before; the check never demands it.
    if ((w.flags & 0x02000000) && !want.preferEnvWas)
        return "PreferEnvironmentPath was added";
    if (w.flags & 0x01) {
        unsigned n = w.img.u16(w.at);
        std::u16string path;
        // A length that runs past the file gives an empty list, which idListPath refuses for
        // having fewer than two items.
        if (!idListPath(w.img.sub(w.at + 2, n), &path) || path != want.target)
            return "the IDList names another target";
        w.at += 2 + n;
    }
    if (w.flags & 0x02) {
        // Unlike the IDList's 16-bit length, this size includes its own field, so the position
        // moves by n alone and not by 2 + n.
        uint32_t n = w.img.u32(w.at);
        if (!w.img.has(w.at, n))
            return "LinkInfo leaves the file";
        if (const char* why = linkInfoSpells(w.img.sub(w.at, n), want.target))
            return why;
        w.at += n;
    }
    if (const char* why = checkStrings(w, want))
        return why;
    return checkBlocks(w, want);
}

} // namespace lnk
