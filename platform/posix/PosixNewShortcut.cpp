// New shortcut images with the facts of the host's drive table.
#include "platform/posix/PosixNewShortcut.h"

#include "platform/posix/PosixTargetFacts.h"

Lnk_Status PosixNewShortcut_image(const std::string& shortcutPath, const std::string& target,
                                  const Lnk_NewStrings& strings, std::vector<uint8_t>* out)
{
    Lnk_RetargetRequest req;
    req.shortcutPath = shortcutPath;
    req.newTarget = target;
    req.facts = PosixTargetFacts_gather(target);
    return Lnk_create(req, strings, out);
}
