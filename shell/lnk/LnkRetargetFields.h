// The working folder and the icon file beside the target: what a shortcut names as each, and
// the new image's fields when a retarget is asked to move them too. Internal to the codec; the
// readers of both fields are the codec's interface, Lnk_workingDirOf and Lnk_iconFileOf
// (LnkRetarget.h).
//
// The icon file lives in two places: the IconLocation string and, when the link was made with
// an environment-variable icon path (HasExpIcon), the icon-environment block, which Windows
// prefers. Both are given the one new path, so that neither leads back to the old place.
#pragma once
#include "shell/lnk/LnkModel.h"
#include "shell/lnk/LnkRetarget.h"
#include "shell/lnk/LnkWriter.h"

#include <string>

namespace lnk {

// Puts the fields req asks for into im (built from sc); a failure says why the link cannot hold them.
Lnk_Status retargetFields(const Lnk_Shortcut& sc, const Lnk_RetargetRequest& req, Lnk_Image* im);
// For the self-check: null when now holds every field req asked for, else what differs.
const char* requestedFieldsDiffer(const Lnk_Shortcut& now, const Lnk_RetargetRequest& req);

} // namespace lnk
