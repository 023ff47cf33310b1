// pathmend-cli show: everything our reader takes from each shortcut, as one JSON object per
// file. Texts the file stores as UTF-16 are given as such; code-page texts are read in the
// active code page, as the shell would read them on this system. "rewrite" says how a fix would
// rewrite the file, from the host's rewrite's own checks (CliPlatform.h): "replace", "in place
// (why)", or "refused (reason: why)"; on the POSIX host the checks take and drop the file's lock,
// and on a network place of no known kind set its mode to what it is, which only its change time
// shows.
#include "cli/CliCommands.h"
#include "cli/CliHost.h"
#include "cli/CliLanguage.h"
#include "cli/CliListing.h"
#include "cli/CliOut.h"

#include "shell/lnk/LnkIdListPath.h"
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkReader.h"
#include "shell/lnk/LnkTarget.h"
#include "text/CodePage.h"

#include <cstdio>

namespace {
// A code-page text the file stores, or its UTF-16 form where it has one.
void stringField(JsonLine* j, const char* key, const Lnk_StringField& f, bool unicode)
{
    if (!f.present)
        j->null(key);
    else if (unicode)
        j->utf16(key, f.unicode);
    else
        j->text(key, f.ansi);
}

void dual(JsonLine* j, const char* key, const Lnk_DualString& s)
{
    if (!s.present)
        j->null(key);
    else if (s.hasUnicode)
        j->utf16(key, s.unicode);
    else
        j->text(key, s.ansi);
}

std::string hex(uint32_t v)
{
    // The text is 12 characters with its quotes, 13 with the NUL. It is quoted because JSON has no
    // hexadecimal numbers.
    char buf[16];
    std::snprintf(buf, sizeof buf, "\"0x%08X\"", v);
    return buf;
}

void linkInfo(JsonLine* out, const Lnk_LinkInfo& li)
{
    if (!li.present) {
        out->null("link_info");
        return;
    }
    JsonLine j;
    dual(&j, "local_base", li.localBase);
    dual(&j, "suffix", li.suffix);
    if (li.hasVolume) {
        j.number("drive_type", li.driveType).raw("serial", hex(li.serial));
        dual(&j, "label", li.label);
    }
    if (li.hasNetwork) {
        dual(&j, "net_name", li.netName);
        dual(&j, "device_name", li.deviceName);
    }
    out->object("link_info", j);
}

std::string blockNames(const Lnk_Shortcut& sc)
{
    std::string out = "[";
    // The opening bracket alone has size 1, so only the second and later signatures get a comma
    // before them.
    for (const Lnk_Block& b : sc.blocks)
        out += (out.size() > 1 ? "," : "") + hex(b.signature);
    return out + "]";
}

JsonLine describe(const std::string& winPath, const Lnk_Shortcut& sc)
{
    bool unicode = sc.flags & lnk::kIsUnicode;
    const Lnk_Environment* env = CliPlatform_get().environment();
    Lnk_Target t = Lnk_target(sc, env);
    std::u16string idPath;
    bool hasIdPath = sc.idList.present && lnk::idListPath(sc.idList, env, &idPath) == lnk::IdListPath;
    JsonLine j;
    j.text("file", winPath).text("target", t.usable ? t.path : std::string());
    if (hasIdPath)
        j.utf16("idlist_path", idPath);
    else
        j.null("idlist_path");
    linkInfo(&j, sc.linkInfo);
    if (!sc.env.present)
        j.null("environment_target");
    else if (sc.env.unicode.empty())
        j.text("environment_target", sc.env.ansi);
    else
        j.utf16("environment_target", sc.env.unicode);
    stringField(&j, "description", sc.strings[lnk::kStrName], unicode);
    stringField(&j, "relative_path", sc.strings[lnk::kStrRelativePath], unicode);
    stringField(&j, "working_dir", sc.strings[lnk::kStrWorkingDir], unicode);
    stringField(&j, "arguments", sc.strings[lnk::kStrArguments], unicode);
    stringField(&j, "icon_location", sc.strings[lnk::kStrIconLocation], unicode);
    j.number("icon_index", sc.iconIndex)
        .number("show_command", sc.showCommand)
        .raw("hot_key", hex(sc.hotKey))
        .raw("flags", hex(sc.flags))
        .raw("attributes", hex(sc.attributes))
        .number("file_size", sc.fileSize)
        .raw("extra_blocks", blockNames(sc));
    if (!t.usable && !t.why.empty())
        j.utf8("target_note", t.why);
    return j;
}

bool showOne(const std::string& operand)
{
    std::string winPath;
    std::vector<uint8_t> bytes;
    CliRefusal read{CliPlatform_get().reasonText(CliReason_NotFound), ""};
    if (!CliHost_toWindowsPath(operand, &winPath) || !CliPlatform_get().readWhole(winPath, &bytes, &read)) {
        CliUnopenable u{operand + CP_TEXT(" が開けません"), read.reason, read.detail};
        u.path = operand;
        CliHost_error(CliListing_unopenableText(u).c_str());
        return false;
    }
    Lnk_Shortcut sc;
    Lnk_Status st = Lnk_read(bytes.data(), bytes.size(), &sc);
    if (!st.ok) {
        CliOut_json(stdout, JsonLine().text("file", winPath).utf8("error", st.message));
        return false;
    }
    JsonLine j = describe(winPath, sc);
    JsonLine form;
    CliPlatform_get().rewriteForm(&form);
    j.text("rewrite", CliPlatform_get().rewriteWay(winPath)).object("rewrite_form", form);
    CliOut_json(stdout, j);
    return true;
}
} // namespace

int Cli_show(const CliArgs& args)
{
    bool all = true;
    // showOne stands before the && so that it still runs after an earlier operand has failed.
    for (const std::string& operand : args.operands)
        all = showOne(operand) && all;
    return all ? Cli_ExitOk : Cli_ExitIncomplete;
}
