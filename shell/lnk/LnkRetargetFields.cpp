// Reading and rewriting the working folder and the icon file. A string field of an ANSI-only link
// is taken only where its code page is known to be the reader's own (ASCII text, or a CP932
// host): a misread folder name would be rewritten under another folder's name. A field the
// request leaves alone is not rebuilt at all, so it stays byte for byte.
#include "shell/lnk/LnkRetargetFields.h"

#include "shell/lnk/LnkAnsi.h"
#include "shell/lnk/LnkBuild.h"
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkText.h"

namespace lnk {
namespace {

bool fieldText(const Lnk_StringField& f, bool unicode, std::string* out)
{
    if (!f.present)
        return false;
    if (unicode)
        return wideToCp(f.unicode, out);
    std::u16string wide;
    bool knownPage = isAscii(f.ansi) || ansiVouched();
    return knownPage && fromAnsi(f.ansi, readerCodePage(), &wide) && wideToCp(wide, out);
}

bool envText(const Lnk_EnvBlock& b, std::string* out)
{
    if (!b.present)
        return false;
    if (!b.unicode.empty())
        return wideToCp(b.unicode, out);
    std::u16string wide;
    // Stricter than fieldText: non-ASCII ANSI text is refused here even when the reader's code
    // page is the active one.
    return isAscii(b.ansi) && fromAnsi(b.ansi, kCodePageAscii, &wide) && wideToCp(wide, out);
}

uint32_t blockSignature(const std::vector<uint8_t>& b)
{
    // The signature follows the block's four-byte size, low byte first. A block under 8 bytes has
    // no room for one and gives 0.
    return b.size() < 8 ? 0 : uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 | uint32_t(b[7]) << 24;
}

Lnk_Status setString(const Lnk_Shortcut& sc, int which, const std::string& text, Lnk_Image* im)
{
    std::u16string wide;
    if (!cpToWide(text, &wide) || !buildString(wide, sc.flags & kIsUnicode, &im->strings[which]))
        return Lnk_Status::failure("the new path does not fit the shortcut's text fields");
    // Set only after the text was built; this also adds the field to a link that had none.
    im->hasString[which] = true;
    return Lnk_Status::success();
}

Lnk_Status setIcon(const Lnk_Shortcut& sc, const std::string& text, Lnk_Image* im)
{
    // A link that names its icon only in the icon-environment block gets no new string; a link
    // with neither gets the string.
    if (sc.strings[kStrIconLocation].present || !sc.iconEnv.present) {
        Lnk_Status st = setString(sc, kStrIconLocation, text, im);
        if (!st.ok)
            return st;
    }
    if (!sc.iconEnv.present)
        return Lnk_Status::success();
    std::u16string wide;
    std::vector<uint8_t> block;
    if (!cpToWide(text, &wide) || !buildEnvBlock(wide, &block, kSigIconEnvironment))
        return Lnk_Status::failure("the new icon path does not fit the icon-environment block");
    for (auto& b : im->blocks)
        if (blockSignature(b) == kSigIconEnvironment) {
            // Replacing in place keeps the order of the blocks. The loop must stop here, because
            // block has been moved from and has nothing left for a second match.
            b = std::move(block);
            break;
        }
    return Lnk_Status::success();
}

} // namespace

Lnk_Status retargetFields(const Lnk_Shortcut& sc, const Lnk_RetargetRequest& req, Lnk_Image* im)
{
    // If the icon step fails afterwards, the new working folder is already in im, so a failed
    // image must be discarded.
    if (req.setWorkingDir) {
        Lnk_Status st = setString(sc, kStrWorkingDir, req.workingDir, im);
        if (!st.ok)
            return st;
    }
    return req.setIconFile ? setIcon(sc, req.iconFile, im) : Lnk_Status::success();
}

const char* requestedFieldsDiffer(const Lnk_Shortcut& now, const Lnk_RetargetRequest& req)
{
    std::string text;
    if (req.setWorkingDir && !(Lnk_workingDirOf(now, &text) && text == req.workingDir))
        return "the working folder does not read back as requested";
    if (req.setIconFile && !(Lnk_iconFileOf(now, &text) && text == req.iconFile))
        return "the icon location does not read back as requested";
    if (req.setIconFile && now.iconEnv.present && !(envText(now.iconEnv, &text) && text == req.iconFile))
        return "the icon-environment block does not read back as requested";
    return nullptr;
}

} // namespace lnk

bool Lnk_workingDirOf(const Lnk_Shortcut& sc, std::string* out)
{
    return lnk::fieldText(sc.strings[lnk::kStrWorkingDir], sc.flags & lnk::kIsUnicode, out);
}

bool Lnk_iconFileOf(const Lnk_Shortcut& sc, std::string* out)
{
    if (sc.strings[lnk::kStrIconLocation].present)
        return lnk::fieldText(sc.strings[lnk::kStrIconLocation], sc.flags & lnk::kIsUnicode, out);
    return lnk::envText(sc.iconEnv, out);
}
