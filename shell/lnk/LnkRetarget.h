// Retargeting a shortcut in memory: every structure that describes the target (IDList,
// LinkInfo, relative path, header attributes, times and size, the environment block and the
// property store's snapshot of the old target) is made to describe the new one; the blocks that
// would lead Windows back to the old target (link tracker, VistaAndAbove IDList, known- and
// special-folder offsets into the old IDList) are dropped; everything else is kept byte for
// byte and in order. The new image is read back and compared with the old one field by field
// before anyone may write it: Lnk_retarget gives the bytes only when that check passed.
//
// Shapes written: a drive path gets My Computer / volume / file entries plus a local or mapped-
// drive LinkInfo; a UNC path gets, as Windows writes it, no main IDList, an IDList rooted at the
// network in the VistaAndAbove block, the literal path in the environment block (without
// PreferEnvironmentPath) and a network LinkInfo; a link whose target lived only in the
// environment block keeps that form, re-expressed with its leading %VARIABLE% when that
// variable still names a prefix of the new target. The working folder and the icon file change
// only when the request names new ones.
#pragma once
#include "shell/lnk/LnkFacts.h"
#include "shell/lnk/LnkModel.h"
#include "shell/lnk/LnkStatus.h"
#include "shell/lnk/LnkTarget.h"
#include "shell/lnk/LnkWriter.h"

#include <string>
#include <vector>

struct Lnk_RetargetRequest {
    std::string shortcutPath; // the shortcut's own Windows path, active code page
    std::string newTarget;    // X:\... or \\server\share\..., active code page, at most 259 bytes
    Lnk_TargetFacts facts;
    const Lnk_Environment* env = nullptr;
    // Where set, the working folder and the icon file (IconLocation and the icon-environment
    // block) get these paths too (active code page); else they stay byte for byte.
    bool setWorkingDir = false;
    std::string workingDir;
    bool setIconFile = false;
    std::string iconFile;
};

// The target a retarget to req.newTarget must read back as (canonical form, active code page).
Lnk_Status Lnk_canonicalTarget(const std::string& newTarget, std::string* out);
Lnk_Status Lnk_buildRetarget(const Lnk_Shortcut& sc, const Lnk_RetargetRequest& req, Lnk_Image* out);
// Reads newBytes and compares them with old: target as requested, all else as before.
Lnk_Status Lnk_checkRetarget(const Lnk_Shortcut& old, const std::vector<uint8_t>& newBytes,
                             const Lnk_RetargetRequest& req);
// Read, build, write, check: the new bytes in *out only when every step succeeded.
Lnk_Status Lnk_retarget(const uint8_t* data, size_t size, const Lnk_RetargetRequest& req,
                        std::vector<uint8_t>* out);
// The same from a shortcut already read (Lnk_read of bytes that are still in place), for a
// caller that holds it: build, write, check.
Lnk_Status Lnk_retargetRead(const Lnk_Shortcut& sc, const Lnk_RetargetRequest& req, std::vector<uint8_t>* out);

// The working folder's text in the active code page, the field a request's setWorkingDir
// replaces; false when there is none or its text has no exact form there.
bool Lnk_workingDirOf(const Lnk_Shortcut& sc, std::string* out);
// The icon file (setIconFile's): the IconLocation string, else the icon-environment block's
// text as written.
bool Lnk_iconFileOf(const Lnk_Shortcut& sc, std::string* out);
