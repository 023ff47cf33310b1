// LinkInfo: where the target was (volume and local path, or network share and suffix) when the
// link was saved. Every offset is checked against the structure that holds it before use, and
// every string must end inside that structure: the fuzzing reports against other parsers were
// over-reads through exactly these offsets (volume label before the VolumeID size was checked,
// network names past the CommonNetworkRelativeLink). Offsets whose flag is clear are ignored, as
// Windows 95 files leave stale ones behind; a header size of zero means "no LinkInfo" (Explorer
// accepts such files) but its bytes are still skipped.
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkReadParts.h"

namespace lnk {
namespace {

bool offsetInside(uint32_t off, uint32_t headerSize, size_t size)
{
    return off >= headerSize && off < size;
}

// The code-page string at off and, when uoff is given (non-zero), its UTF-16 twin.
bool dualString(const Cursor& s, uint32_t off, uint32_t uoff, Lnk_DualString* out)
{
    if (!cString(s, off, &out->ansi))
        return false;
    out->present = true;
    if (uoff == 0)
        return true;
    out->hasUnicode = true;
    return wString(s, uoff, &out->unicode);
}

Lnk_Status readVolume(const Cursor& li, uint32_t off, size_t base, Lnk_LinkInfo* out)
{
    Cursor head = li.at(off, li.size() - off);
    uint32_t size = head.u32();
    if (!head.ok() || size <= kVolumeIdHeader || size > li.size() - off)
        return fail("LinkInfo: VolumeID size leaves LinkInfo", base + off);
    Cursor vol = li.at(off, size);
    out->volumeRaw = {base + off, size};
    vol.skip(4);
    out->driveType = vol.u32();
    out->serial = vol.u32();
    uint32_t labelOff = vol.u32();
    uint32_t labelOffU = 0;
    if (labelOff == kVolumeIdUnicodeLabelOffset) {
        labelOffU = vol.u32();
        if (!vol.ok() || size < kVolumeIdUnicodeLabelOffset + 2 || labelOffU >= size)
            return fail("LinkInfo: VolumeID Unicode label outside VolumeID", base + off);
    }
    if (labelOff >= size || !dualString(vol, labelOff, labelOffU, &out->label))
        return fail("LinkInfo: volume label outside VolumeID", base + off);
    out->hasVolume = true;
    return Lnk_Status::success();
}

Lnk_Status readNetwork(const Cursor& li, uint32_t off, size_t base, Lnk_LinkInfo* out)
{
    Cursor head = li.at(off, li.size() - off);
    uint32_t size = head.u32();
    if (!head.ok() || size < kCnrlHeader || size > li.size() - off)
        return fail("LinkInfo: network link size leaves LinkInfo", base + off);
    Cursor net = li.at(off, size);
    net.skip(4);
    out->cnrlFlags = net.u32();
    uint32_t netOff = net.u32();
    uint32_t devOff = net.u32();
    out->providerType = net.u32();
    uint32_t netOffU = 0, devOffU = 0;
    if (netOff > kCnrlHeader) {
        netOffU = net.u32();
        devOffU = net.u32();
        if (!net.ok() || netOffU >= size || devOffU >= size)
            return fail("LinkInfo: Unicode network names outside their structure", base + off);
    }
    if (netOff >= size || !dualString(net, netOff, netOffU, &out->netName))
        return fail("LinkInfo: network name outside its structure", base + off);
    bool device = out->cnrlFlags & kCnrlValidDevice;
    if (device && (devOff >= size || !dualString(net, devOff, device ? devOffU : 0, &out->deviceName)))
        return fail("LinkInfo: device name outside its structure", base + off);
    out->hasNetwork = true;
    return Lnk_Status::success();
}

Lnk_Status readBody(Cursor& li, size_t base, Lnk_LinkInfo* out)
{
    uint32_t hs = out->headerSize;
    if (!(hs == kLinkInfoHeaderPlain || hs == 0x20 || hs >= kLinkInfoHeaderUnicode) || hs > li.size())
        return fail("LinkInfo: header size does not fit", base);
    out->flags = li.u32();
    uint32_t volOff = li.u32(), localOff = li.u32(), netOff = li.u32(), suffixOff = li.u32();
    uint32_t localOffU = 0, suffixOffU = 0;
    if (hs >= kLinkInfoHeaderUnicode) {
        localOffU = li.u32();
        suffixOffU = li.u32();
    }
    size_t size = li.size();
    if (out->flags & kLiVolumeIdAndLocalBasePath) {
        if (!offsetInside(volOff, hs, size) || !offsetInside(localOff, hs, size) ||
            (localOffU && !offsetInside(localOffU, hs, size)))
            return fail("LinkInfo: volume or local path offset outside LinkInfo", base);
        Lnk_Status st = readVolume(li, volOff, base, out);
        if (!st.ok)
            return st;
        if (!dualString(li, localOff, localOffU, &out->localBase))
            return fail("LinkInfo: local path not terminated inside LinkInfo", base + localOff);
    }
    if (out->flags & kLiCommonNetworkRelativeLink) {
        if (!offsetInside(netOff, hs, size))
            return fail("LinkInfo: network offset outside LinkInfo", base);
        Lnk_Status st = readNetwork(li, netOff, base, out);
        if (!st.ok)
            return st;
    }
    if (suffixOff == 0)
        return Lnk_Status::success();
    if (!offsetInside(suffixOff, hs, size) || (suffixOffU && !offsetInside(suffixOffU, hs, size)) ||
        !dualString(li, suffixOff, suffixOffU, &out->suffix))
        return fail("LinkInfo: path suffix outside LinkInfo", base + suffixOff);
    return Lnk_Status::success();
}

} // namespace

Lnk_Status readLinkInfo(Cursor& c, size_t base, Lnk_LinkInfo* out)
{
    size_t start = c.pos();
    uint32_t size = c.at(start, c.left()).u32();
    if (!c.has(4) || size < 4 || size > c.left())
        return fail("LinkInfo: size leaves the file", base + start);
    Cursor li = c.sub(size);
    out->raw = {base + start, size};
    li.skip(4);
    out->headerSize = size >= 8 ? li.u32() : 0;
    if (out->headerSize == 0)
        return Lnk_Status::success();
    out->present = true;
    return readBody(li, base + start, out);
}

} // namespace lnk
