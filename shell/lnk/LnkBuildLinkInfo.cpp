// The LinkInfo builder, in the shapes Windows writes: a local volume gets VolumeID plus the full
// path as LocalBasePath and an empty suffix; a mapped drive gets only the network part (share,
// device "X:", provider; flags ValidDevice|ValidNetType) with the rest of the path as suffix; a
// UNC path gets the network part without a device (flags ValidNetType); a local target in a
// folder the machine shares gets both: VolumeID, the share's local root as LocalBasePath, the
// share without a device, and the rest of the path as the suffix (LinkInfo flags 3).
//
// Strings are in the writer's ANSI code page. When the path or suffix is not ASCII, the header
// grows to 0x24 and carries UTF-16 copies of both; Windows adds them only when its ANSI form is
// lossy, we whenever the text is not ASCII, because the reader's ANSI code page is unknown to
// us: a reader in any code page then finds the exact text (Windows and liblnk take the copy).
// The network names and the volume label get their UTF-16 forms the same way.
#include "shell/lnk/LnkBuild.h"

#include "shell/lnk/LnkAnsi.h"
#include "shell/lnk/LnkCursor.h"
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkText.h"

namespace lnk {
namespace {

void cstr(Sink& s, const std::u16string& t)
{
    std::string a = writerAnsi(t);
    s.bytes(reinterpret_cast<const uint8_t*>(a.data()), a.size());
    s.u8(0);
}

// A UTF-16 copy, on an even offset as in Windows' files, its offset patched in at field
// (measured from base).
void wstr(Sink& s, size_t field, size_t base, const std::u16string& t)
{
    if (s.pos() & 1)
        s.u8(0);
    s.patchU32(field, uint32_t(s.pos() - base));
    for (char16_t c : t)
        s.u16(c);
    s.u16(0);
}

std::u16string suffixAfterRoot(const WinPath& path)
{
    std::u16string s;
    for (size_t i = 0; i < path.parts.size(); ++i)
        s += (i ? u"\\" : u"") + path.parts[i];
    return s;
}

// Header: size, header size, flags, four offsets (six with the UTF-16 copies).
enum { kOffSize = 0, kOffFlagsLi = 8, kOffVolume = 12, kOffLocal = 16, kOffNet = 20, kOffSuffix = 24,
       kOffLocalU = 28, kOffSuffixU = 32 };

void volumeId(Sink& s, const LinkInfoPlace& p)
{
    if (!p.volumeId.empty()) {
        s.bytes(p.volumeId);
        return;
    }
    bool unicode = !isAscii(p.label);
    size_t start = s.pos();
    s.u32(0);
    s.u32(p.driveType);
    s.u32(p.serial);
    s.u32(unicode ? kVolumeIdUnicodeLabelOffset : kVolumeIdHeader);
    if (unicode) {
        s.u32(0);
        cstr(s, p.label);
        wstr(s, start + kVolumeIdHeader, start, p.label);
    } else {
        cstr(s, p.label);
    }
    s.patchU32(start, uint32_t(s.pos() - start));
}

void networkLink(Sink& s, const std::u16string& net, const std::u16string* device, uint32_t provider)
{
    bool unicode = !isAscii(net);
    size_t start = s.pos();
    uint32_t header = unicode ? kCnrlUnicodeHeader : kCnrlHeader;
    s.u32(0);
    s.u32((device ? uint32_t(kCnrlValidDevice) : 0u) | kCnrlValidNetType);
    s.u32(header);
    s.u32(0);
    s.u32(provider);
    if (unicode)
        s.zeros(8);
    cstr(s, net);
    if (device) {
        s.patchU32(start + 12, uint32_t(s.pos() - start));
        cstr(s, *device);
    }
    if (unicode) {
        wstr(s, start + kCnrlHeader, start, net);
        if (device)
            wstr(s, start + kCnrlHeader + 4, start, *device);
    }
    s.patchU32(start, uint32_t(s.pos() - start));
}

} // namespace

bool buildLinkInfo(const WinPath& path, const LinkInfoPlace& place, std::vector<uint8_t>* out)
{
    bool mapped = !path.unc && place.network;
    if (mapped && place.netName.empty())
        return false;
    std::u16string full = joinWinPath(path), suffix = suffixAfterRoot(path);
    bool network = path.unc || mapped;
    bool shared = !network && !place.sharedBase.empty();
    if (shared && (full.size() <= place.sharedBase.size() || place.netName.empty()))
        return false;
    bool unicode = network ? !isAscii(suffix) : !isAscii(full);
    uint32_t header = unicode ? kLinkInfoHeaderUnicode : kLinkInfoHeaderPlain;
    out->clear();
    Sink s(*out);
    s.zeros(header);
    s.patchU32(4, header);
    if (network) {
        std::u16string device = path.root.substr(0, 2);
        s.patchU32(kOffFlagsLi, kLiCommonNetworkRelativeLink);
        s.patchU32(kOffNet, uint32_t(s.pos()));
        networkLink(s, path.unc ? path.root : place.netName, mapped ? &device : nullptr,
                    place.provider ? place.provider : kProviderLanman);
        s.patchU32(kOffSuffix, uint32_t(s.pos()));
        cstr(s, suffix);
        if (unicode)
            wstr(s, kOffSuffixU, 0, suffix);
    } else if (shared) {
        // The share's root as the target spells it (it matched the old link's without case).
        std::u16string base = full.substr(0, place.sharedBase.size()), rest = full.substr(base.size());
        s.patchU32(kOffFlagsLi, kLiVolumeIdAndLocalBasePath | kLiCommonNetworkRelativeLink);
        s.patchU32(kOffVolume, uint32_t(s.pos()));
        volumeId(s, place);
        s.patchU32(kOffLocal, uint32_t(s.pos()));
        cstr(s, base);
        s.patchU32(kOffNet, uint32_t(s.pos()));
        networkLink(s, place.netName, nullptr, place.provider ? place.provider : kProviderLanman);
        s.patchU32(kOffSuffix, uint32_t(s.pos()));
        cstr(s, rest);
        if (unicode) {
            wstr(s, kOffLocalU, 0, base);
            wstr(s, kOffSuffixU, 0, rest);
        }
    } else {
        s.patchU32(kOffFlagsLi, kLiVolumeIdAndLocalBasePath);
        s.patchU32(kOffVolume, uint32_t(s.pos()));
        volumeId(s, place);
        s.patchU32(kOffLocal, uint32_t(s.pos()));
        cstr(s, full);
        s.patchU32(kOffSuffix, uint32_t(s.pos()));
        s.u8(0);
        if (unicode) {
            wstr(s, kOffLocalU, 0, full);
            wstr(s, kOffSuffixU, 0, u"");
        }
    }
    s.patchU32(kOffSize, uint32_t(out->size()));
    return true;
}

} // namespace lnk
