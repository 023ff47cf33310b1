// The LinkInfo builder, in the shapes Windows 10 writes: a local volume gets VolumeID plus the
// full path as LocalBasePath and an empty suffix; a mapped drive gets only the network part
// (share and device "X:") with the rest of the path as suffix; a UNC path gets the network part
// without a device. Strings are in the active code page with the plain 0x1C header: the new
// target came in that code page, so nothing is lost that a Unicode copy would have to keep.
#include "shell/lnk/LnkBuild.h"

#include "shell/lnk/LnkCursor.h"
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkText.h"

namespace lnk {
namespace {

void cstr(Sink& s, const std::string& t)
{
    s.bytes(reinterpret_cast<const uint8_t*>(t.data()), t.size());
    s.u8(0);
}

std::u16string suffixAfterRoot(const WinPath& path)
{
    WinPath rest = path;
    rest.root.clear();
    std::u16string s;
    for (size_t i = 0; i < rest.parts.size(); ++i)
        s += (i ? u"\\" : u"") + rest.parts[i];
    return s;
}

// Header: size, header size, flags, four offsets, patched once the body is laid out.
enum { kOffSize = 0, kOffFlagsLi = 8, kOffVolume = 12, kOffLocal = 16, kOffNet = 20, kOffSuffix = 24 };

void volumeId(Sink& s, const Lnk_TargetFacts& f, const std::string& label)
{
    s.u32(uint32_t(kVolumeIdHeader + label.size() + 1));
    s.u32(f.driveType);
    s.u32(f.serial);
    s.u32(kVolumeIdHeader);
    cstr(s, label);
}

void networkLink(Sink& s, const std::string& net, const std::string* device, uint32_t provider)
{
    size_t start = s.pos();
    s.u32(0);
    s.u32((device ? uint32_t(kCnrlValidDevice) : 0u) | (provider ? uint32_t(kCnrlValidNetType) : 0u));
    s.u32(kCnrlHeader);
    s.u32(device ? uint32_t(kCnrlHeader + net.size() + 1) : 0);
    s.u32(provider);
    cstr(s, net);
    if (device)
        cstr(s, *device);
    s.patchU32(start, uint32_t(s.pos() - start));
}

} // namespace

bool buildLinkInfo(const WinPath& path, const Lnk_TargetFacts& facts, std::vector<uint8_t>* out)
{
    bool remoteDrive = !path.unc && facts.driveType == Lnk_DriveRemote;
    if (!path.unc && !facts.volumeKnown)
        return false;
    std::string net, device, full, suffix, label;
    if (!wideToCp(path.unc ? path.root : facts.netName, &net) || !wideToCp(joinWinPath(path), &full) ||
        !wideToCp(suffixAfterRoot(path), &suffix) || !wideToCp(path.root.substr(0, 2), &device))
        return false;
    if (!wideToCp(facts.label, &label))
        label.clear();
    if (remoteDrive && net.empty())
        return false;
    out->clear();
    Sink s(*out);
    s.zeros(kLinkInfoHeaderPlain);
    s.patchU32(4, kLinkInfoHeaderPlain);
    if (path.unc || remoteDrive) {
        s.patchU32(kOffFlagsLi, kLiCommonNetworkRelativeLink);
        s.patchU32(kOffNet, uint32_t(s.pos()));
        networkLink(s, net, remoteDrive ? &device : nullptr, facts.networkProviderType);
        s.patchU32(kOffSuffix, uint32_t(s.pos()));
        cstr(s, suffix);
    } else {
        s.patchU32(kOffFlagsLi, kLiVolumeIdAndLocalBasePath);
        s.patchU32(kOffVolume, uint32_t(s.pos()));
        volumeId(s, facts, label);
        s.patchU32(kOffLocal, uint32_t(s.pos()));
        cstr(s, full);
        s.patchU32(kOffSuffix, uint32_t(s.pos()));
        cstr(s, "");
    }
    s.patchU32(kOffSize, uint32_t(out->size()));
    return true;
}

} // namespace lnk
