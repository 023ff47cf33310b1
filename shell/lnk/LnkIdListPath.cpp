// Resolves a decoded IDList to a path. Roots we know to have no file-system path (Control Panel,
// the Applications folder of store apps) give "no path", which is what GetPath returns for them;
// any item we cannot follow gives "unknown", so the caller can fall back to LinkInfo. File-entry
// names come from the 0xBEEF0004 long name when there is one, because the primary name is the
// 8.3 alias on every Windows since XP.
#include "shell/lnk/LnkIdListPath.h"

#include "shell/lnk/LnkAnsi.h"
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkText.h"

#include <cstring>

namespace lnk {
namespace {

bool isRoot(const Lnk_Item& item, const Guid& g)
{
    return item.kind == Lnk_ItemRoot && std::memcmp(item.clsid, g.b, 16) == 0;
}

// A name without a UTF-16 form is taken only when the host vouches for the file's code page
// (CP932) or the name is ASCII: nothing in an item could confirm a guessed decoding, and
// LinkInfo, where it can be confirmed, is the fallback.
bool itemName(const Lnk_Item& item, std::u16string* out)
{
    if (item.hasLongName) {
        *out = item.longName;
        return true;
    }
    if (!ansiVouched() && !isAscii(item.name))
        return false;
    return fromAnsi(item.name, readerCodePage(), out);
}

// Appends the file entries from index i on to *path.
IdListResult appendFiles(const std::vector<Lnk_Item>& items, size_t i, std::u16string* path)
{
    for (; i < items.size(); ++i) {
        std::u16string name;
        if (items[i].kind != Lnk_ItemFile || !itemName(items[i], &name) || name.empty())
            return IdListUnknown;
        if (path->empty() || path->back() != u'\\')
            path->push_back(u'\\');
        *path += name;
    }
    return IdListPath;
}

IdListResult volumePath(const std::vector<Lnk_Item>& items, std::u16string* out)
{
    if (items.size() < 2)
        return IdListNoPath; // My Computer itself
    if (items[1].kind != Lnk_ItemVolume)
        return IdListUnknown;
    std::u16string root = ascii(items[1].name.substr(0, 2).c_str());
    root += u'\\';
    *out = root;
    return appendFiles(items, 2, out);
}

// Network places: the last location of the form \\server[\share] is the base. Under the
// Network root Windows puts a server item holding a property store before the share; the share
// names the server as well, so such items before the first location are passed over.
IdListResult networkPath(const std::vector<Lnk_Item>& items, size_t first, std::u16string* out)
{
    size_t i = first;
    while (first > 0 && isRoot(items[0], kNetwork) && i < items.size() && items[i].kind == Lnk_ItemOther)
        ++i;
    size_t base = items.size();
    for (; i < items.size() && items[i].kind == Lnk_ItemNetwork; ++i)
        if (items[i].name.size() > 2 && items[i].name[0] == '\\' && items[i].name[1] == '\\')
            base = i;
    if (base == items.size() || !itemName(items[base], out))
        return IdListUnknown;
    return appendFiles(items, i, out);
}

// The user's files folder (C:\Users\name), as %USERPROFILE% names it.
IdListResult profilePath(const std::vector<Lnk_Item>& items, const Lnk_Environment* env, std::u16string* out)
{
    if (!env || !env->variable(u"USERPROFILE", out) || out->size() < 3)
        return IdListUnknown;
    return appendFiles(items, 1, out);
}

IdListResult desktopPath(const std::vector<Lnk_Item>& items, const Lnk_Environment* env, std::u16string* out)
{
    if (!env || !env->desktop(out))
        return IdListUnknown;
    return appendFiles(items, 0, out);
}

} // namespace

IdListResult idListPath(const Lnk_IdList& list, const Lnk_Environment* env, std::u16string* out)
{
    const std::vector<Lnk_Item>& items = list.items;
    out->clear();
    if (items.empty() || items[0].kind == Lnk_ItemFile)
        return desktopPath(items, env, out);
    const Lnk_Item& root = items[0];
    if (isRoot(root, kMyComputer))
        return volumePath(items, out);
    if (isRoot(root, kNetworkPlaces) || isRoot(root, kNetwork))
        return networkPath(items, 1, out);
    if (root.kind == Lnk_ItemNetwork)
        return networkPath(items, 0, out);
    if (isRoot(root, kUsersFiles))
        return profilePath(items, env, out);
    if (isRoot(root, kControlPanel) || isRoot(root, kControlPanelAll) || isRoot(root, kApplications))
        return IdListNoPath;
    return IdListUnknown;
}

} // namespace lnk
