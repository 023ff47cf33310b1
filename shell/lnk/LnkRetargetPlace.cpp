// The place LinkInfo records, in order of trust:
// - a UNC path: its share, with the host's provider type or the Windows network's;
// - a drive the host says is a network connection with a known share: that share and provider;
// - a drive the old shortcut recorded as mapped (device "X:" in its network part), when the host
//   knows nothing of the drive: the old share, so that Windows can still reconnect it;
// - a target in the shared folder the old link recorded beside its local path (a local target
//   that Windows also knew as \\THIS-PC\share\...): the old VolumeID and share, with the new
//   suffix, so that other machines reaching the file through the share still find it;
// - a target on the drive the old VolumeID describes: that VolumeID byte for byte (type, serial,
//   label), because it is the same volume and Windows matches its serial when it resolves;
// - the host's volume facts;
// - nothing known: a fixed disk with serial 0 and no label. Wine's and several readers' paths come
//   only from LinkInfo (a shortcut without one reads as an empty path there), so it is written
//   anyway; serial 0 is what Windows itself records for volumes that report none, and it only
//   makes a later Resolve skip its same-volume shortcut.
#include "shell/lnk/LnkRetargetPlace.h"

#include "shell/lnk/LnkAnsi.h"
#include "shell/lnk/LnkText.h"
#include "text/TextAscii.h"

namespace lnk {
namespace {

std::u16string wideOf(const Lnk_DualString& s)
{
    std::u16string w = s.unicode;
    if (!s.hasUnicode && !fromAnsi(s.ansi, readerCodePage(), &w))
        w.clear();
    return w;
}

char16_t driveOf(const Lnk_DualString& s)
{
    std::u16string w = wideOf(s);
    return w.size() >= 2 && w[1] == u':' ? TextAscii_toUpper(w[0]) : 0;
}

bool oldShareOf(const Lnk_LinkInfo& li, char16_t drive, LinkInfoPlace* out)
{
    if (!li.present || !li.hasNetwork || !li.deviceName.present || driveOf(li.deviceName) != drive)
        return false;
    std::u16string net = wideOf(li.netName);
    if (net.size() < 3)
        return false;
    out->network = true;
    out->netName = net;
    out->provider = li.providerType;
    return true;
}

// The old link's shared folder, when the new target lies in it.
bool oldSharedFolder(const Lnk_Shortcut& old, const std::u16string& target, LinkInfoPlace* out)
{
    const Lnk_LinkInfo& li = old.linkInfo;
    if (!li.present || !li.hasVolume || !li.hasNetwork || li.deviceName.present)
        return false;
    std::u16string base = wideOf(li.localBase), net = wideOf(li.netName);
    if (base.size() < 4 || base.back() != u'\\' || net.size() < 3 || target.size() <= base.size() ||
        !TextAscii_equalFolded(target.substr(0, base.size()), base))
        return false;
    out->volumeId.assign(old.data + li.volumeRaw.off, old.data + li.volumeRaw.off + li.volumeRaw.len);
    out->sharedBase = base;
    out->netName = net;
    out->provider = li.providerType;
    return true;
}

} // namespace

LinkInfoPlace linkInfoPlace(const Lnk_Shortcut& old, const WinPath& path, const Lnk_TargetFacts& facts)
{
    LinkInfoPlace p;
    if (path.unc) {
        p.network = true;
        p.provider = facts.networkProviderType;
        return p;
    }
    char16_t drive = TextAscii_toUpper(path.root[0]);
    bool hostKnowsLocal = facts.volumeKnown && facts.driveType != Lnk_DriveRemote;
    if (facts.driveType == Lnk_DriveRemote && !facts.netName.empty()) {
        p.network = true;
        p.netName = facts.netName;
        p.provider = facts.networkProviderType;
        return p;
    }
    if (!hostKnowsLocal && oldShareOf(old.linkInfo, drive, &p))
        return p;
    // Wine reads LinkInfo's local base alone, without its suffix: in the shared form that is the
    // share's root, not the target, so a shortcut for Wine keeps the local form only.
    if (!facts.forWine && oldSharedFolder(old, joinWinPath(path), &p))
        return p;
    const Lnk_LinkInfo& li = old.linkInfo;
    if (li.present && li.hasVolume && driveOf(li.localBase) == drive) {
        p.volumeId.assign(old.data + li.volumeRaw.off, old.data + li.volumeRaw.off + li.volumeRaw.len);
        return p;
    }
    if (facts.volumeKnown) {
        p.driveType = facts.driveType == Lnk_DriveUnknown ? uint32_t(Lnk_DriveFixed) : facts.driveType;
        p.serial = facts.serial;
        p.label = facts.label;
    }
    return p;
}

} // namespace lnk
