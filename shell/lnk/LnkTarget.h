// The target of a shortcut as the shell-link service reports it (IShellLinkA::GetPath with
// SLGP_UNCPRIORITY): in the active code page, at most 259 bytes, or nothing when the shortcut
// has no file-system target (Control Panel items, store apps, installer-advertised links).
//
// Precedence, after what Windows documents and does: an installer link has no path; a link whose
// target lives in the environment block (PreferEnvironmentPath, or no IDList at all) takes its
// expanded path; otherwise the IDList (the VistaAndAbove block's if present, as Vista and later
// use it instead of the main one) decides; LinkInfo is the fallback for IDLists from namespaces
// we cannot resolve, and for links without one. A mapped drive therefore reads as its drive
// letter, which is what a service that ignores SLGP_UNCPRIORITY returns. On a UTF-8 host, a
// target read from ANSI text without a UTF-16 copy is reported only when a UTF-16 name in the
// same file confirms it (Lnk_setForeignCodePage in LnkReader.h).
#pragma once
#include "shell/lnk/LnkModel.h"

#include <string>

// What the host knows of the user's environment; the codec itself asks the system nothing.
struct Lnk_Environment {
    // The value of %name%; false when the variable is not defined (it then stays as written,
    // as ExpandEnvironmentStrings leaves it).
    virtual bool variable(const std::u16string& name, std::u16string* value) const = 0;
    // The Desktop folder, which IDLists without a root item are relative to.
    virtual bool desktop(std::u16string* path) const = 0;

protected:
    ~Lnk_Environment() = default;
};

enum Lnk_TargetSource { Lnk_FromNothing, Lnk_FromEnvironment, Lnk_FromIdList, Lnk_FromLinkInfo };

struct Lnk_Target {
    Lnk_TargetSource source = Lnk_FromNothing;
    std::u16string wide; // the path as the file gives it, expanded
    std::string path;    // the same in the active code page; empty when there is none
    bool usable = false; // path is exact and fits; only then may a rewrite start from it
    std::string why;     // when wide is not empty but path is: what was wrong with it
};

Lnk_Target Lnk_target(const Lnk_Shortcut& sc, const Lnk_Environment* env);

// ExpandEnvironmentStrings' rule: %NAME% replaced when defined, left as written otherwise.
std::u16string Lnk_expand(const std::u16string& s, const Lnk_Environment* env);
