// Creating a shortcut by retargeting a seed. A retarget starts only from a shortcut that has a
// file-system target, so the seed carries the new target in a bare LinkInfo (the structure
// Windows falls back on when there is no IDList); the retarget then builds every structure
// from the real facts and replaces that LinkInfo. The seed itself is never written anywhere.
#include "shell/lnk/LnkCreate.h"

#include "shell/lnk/LnkBuild.h"
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkPath.h"
#include "shell/lnk/LnkReader.h"
#include "shell/lnk/LnkRetargetPlace.h"
#include "shell/lnk/LnkText.h"
#include "shell/lnk/LnkWriter.h"

#include <cstring>

namespace {
void putU32(uint8_t* at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(v >> (8 * i));
}

// The seed's LinkInfo is already the one the host's facts give, since a retarget on the same
// drive keeps the volume it finds.
bool seedLinkInfo(const std::string& target, const Lnk_TargetFacts& facts, std::vector<uint8_t>* out)
{
    std::u16string wide;
    lnk::WinPath path;
    if (!lnk::cpToWide(target, &wide) || !lnk::parseWinPath(wide, &path))
        return false;
    return lnk::buildLinkInfo(path, lnk::linkInfoPlace(Lnk_Shortcut(), path, facts), out);
}

bool seedShortcut(const Lnk_RetargetRequest& req, const Lnk_NewStrings& strings, std::vector<uint8_t>* out)
{
    Lnk_Image image;
    if (!seedLinkInfo(req.newTarget, req.facts, &image.linkInfo))
        return false;
    putU32(image.header, lnk::kHeaderSize);
    std::memcpy(image.header + 4, lnk::kLinkClsid, 16);
    putU32(image.header + lnk::kOffFlags, lnk::kIsUnicode);
    putU32(image.header + 0x3C, 1); // SW_SHOWNORMAL
    const std::u16string* fields[] = {&strings.description, nullptr, &strings.workingDir, &strings.arguments,
                                      &strings.iconLocation};
    for (int i = 0; i < lnk::kStrCount; ++i) {
        if (fields[i] && !fields[i]->empty())
            image.hasString[i] = lnk::buildString(*fields[i], true, &image.strings[i]);
    }
    *out = Lnk_write(image);
    return true;
}
} // namespace

Lnk_Status Lnk_create(const Lnk_RetargetRequest& req, const Lnk_NewStrings& strings, std::vector<uint8_t>* out)
{
    std::vector<uint8_t> seed;
    if (!seedShortcut(req, strings, &seed))
        return Lnk_Status::failure("the new target is not an absolute drive or UNC path");
    return Lnk_retarget(seed.data(), seed.size(), req, out);
}
