// pathmend-cli show: everything our reader takes from each shortcut, as one JSON object per
// file. Texts the file stores as UTF-16 are given as such; code-page texts are read in the
// active code page, as the shell would read them on this system.
#include "cli/CliCommands.h"
#include "cli/CliHost.h"
#include "cli/JsonLine.h"

#include "platform/posix/PosixFileRead.h"
#include "platform/posix/PosixFs.h"
#include "platform/posix/PosixShellLink.h"
#include "shell/lnk/LnkIdListPath.h"
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkReader.h"
#include "shell/lnk/LnkTarget.h"
#include "text/CodePage.h"

#include <cstdio>

namespace {
// Prints one JSON line for each shortcut it can read. showOne turns the operand into a Windows
// path and then a host path, reads the whole file and parses it; describe then builds the object
// from fragments that the helpers return as finished JSON, which is why they go in through raw. A
// file that cannot be opened is reported through CliHost_error and gets no JSON line, while one
// that does not parse gets a line holding its error. Either case makes the exit status incomplete.
std::string wideJson(const std::u16string& w)
{
    // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs four for its two
    // units, so two units get 7 bytes here with the spare one.
    std::string utf8(w.size() * 3 + 1, '\0');
    int n = CodePage_utf16ToUtf8(w.data(), int(w.size()), utf8.data(), int(utf8.size()));
    // A conversion that fails gives an empty JSON string, not null, so null still means that the
    // field is absent.
    return JsonLine::quote(n < 0 ? std::string() : utf8.substr(0, size_t(n)));
}

std::string stringField(const Lnk_StringField& f, bool unicode)
{
    if (!f.present)
        return "null";
    // One header flag decides the encoding of all these strings, unlike dual, where each string
    // carries its own choice.
    return unicode ? wideJson(f.unicode) : JsonLine::quoteCodePage(f.ansi);
}

std::string dual(const Lnk_DualString& s)
{
    if (!s.present)
        return "null";
    return s.hasUnicode ? wideJson(s.unicode) : JsonLine::quoteCodePage(s.ansi);
}

std::string hex(uint32_t v)
{
    // The text is 12 characters with its quotes, 13 with the NUL. It is quoted because JSON has no
    // hexadecimal numbers.
    char buf[16];
    std::snprintf(buf, sizeof buf, "\"0x%08X\"", v);
    return buf;
}

std::string linkInfo(const Lnk_LinkInfo& li)
{
    if (!li.present)
        return "null";
    JsonLine j;
    j.raw("local_base", dual(li.localBase)).raw("suffix", dual(li.suffix));
    // Without a volume these three keys are left out altogether, not written as null; the network
    // keys below behave the same way.
    if (li.hasVolume)
        j.number("drive_type", li.driveType).raw("serial", hex(li.serial)).raw("label", dual(li.label));
    if (li.hasNetwork)
        j.raw("net_name", dual(li.netName)).raw("device_name", dual(li.deviceName));
    return j.str();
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

std::string describe(const std::string& winPath, const Lnk_Shortcut& sc)
{
    bool unicode = sc.flags & lnk::kIsUnicode;
    const Lnk_Environment* env = PosixShellLink_environment();
    Lnk_Target t = Lnk_target(sc, env);
    std::u16string idPath;
    // Any result other than lnk::IdListPath counts as no path and is shown as null.
    bool hasIdPath = sc.idList.present && lnk::idListPath(sc.idList, env, &idPath) == lnk::IdListPath;
    JsonLine j;
    j.text("file", winPath)
        .raw("target", t.usable ? JsonLine::quoteCodePage(t.path) : "\"\"")
        .raw("idlist_path", hasIdPath ? wideJson(idPath) : "null")
        .raw("link_info", linkInfo(sc.linkInfo))
        .raw("environment_target", sc.env.present ? (sc.env.unicode.empty() ? JsonLine::quoteCodePage(sc.env.ansi) : wideJson(sc.env.unicode)) : "null")
        .raw("description", stringField(sc.strings[lnk::kStrName], unicode))
        .raw("relative_path", stringField(sc.strings[lnk::kStrRelativePath], unicode))
        .raw("working_dir", stringField(sc.strings[lnk::kStrWorkingDir], unicode))
        .raw("arguments", stringField(sc.strings[lnk::kStrArguments], unicode))
        .raw("icon_location", stringField(sc.strings[lnk::kStrIconLocation], unicode))
        .number("icon_index", sc.iconIndex)
        .number("show_command", sc.showCommand)
        .raw("hot_key", hex(sc.hotKey))
        .raw("flags", hex(sc.flags))
        .raw("attributes", hex(sc.attributes))
        .number("file_size", sc.fileSize)
        .raw("extra_blocks", blockNames(sc));
    // An unusable target is written above as an empty string; the reason, if there is one, goes in
    // this extra key.
    if (!t.usable && !t.why.empty())
        j.utf8("target_note", t.why);
    return j.str();
}

bool showOne(const std::string& operand)
{
    std::string winPath;
    char host[4096];
    std::vector<uint8_t> bytes;
    // Preset because either path conversion below can fail before a read has set a status, and the
    // message needs a reason in that case too.
    PosixFile_Status read = PosixFile_refusal(PosixFile_NotFound, "");
    // The order matters: each step fills what the next one uses, and the first failure skips the
    // rest.
    if (!CliHost_toWindowsPath(operand, &winPath) || !PosixFs_toHostPath(winPath.c_str(), host, sizeof host) ||
        (read = PosixFile_readWhole(host, &bytes)).result != PosixFile_Ok) {
        std::string msg = operand + CP_TEXT(" が開けません") + " (" + PosixFile_reasonText(read.reason) + ")";
        CliHost_error(msg.c_str());
        return false;
    }
    Lnk_Shortcut sc;
    Lnk_Status st = Lnk_read(bytes.data(), bytes.size(), &sc);
    if (!st.ok) {
        std::printf("%s\n", JsonLine().text("file", winPath).utf8("error", st.message).str().c_str());
        return false;
    }
    std::printf("%s\n", describe(winPath, sc).c_str());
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
