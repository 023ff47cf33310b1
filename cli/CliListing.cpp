// Collecting a listing. Each shortcut is read in a guarded block of its own, so that error 998
// is reported for that shortcut alone; every other error travels on and ends the program.
#include "cli/CliListing.h"

#include "app/EntryOrder.h"
#include "app/PathmendReadWindow.h"
#include "app/PathmendScan.h"
#include "cli/CliHost.h"
#include "cli/CliLanguage.h"
#include "cli/CliOut.h"
#include "cli/CliReport.h"
#include "shell/WinXShortcut.h"
#include "text/CodePage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#define ERRORS_UNIT "CliListing"

namespace {
// The relative path, separator and target share one buffer. Pathmend_beginEntry returns the place
// in entry where the target belongs, and the read writes it there, so no second copy is needed. A
// target that EntryOrder_isListed refuses leaves the block without an entry and without an
// unopenable record.
void addEntry(const char* path, const std::string& folder, CliListing* out, const CliListing_Listed& listed)
{
    TryStack_guardCatch(
        &Errors_tryStack, ERRORS_UNIT, __LINE__,
        [&] {
            char entry[Pathmend_EntryMax];
            char* target = Pathmend_beginEntry(entry, path, folder.c_str());
            WinX_readShortcutTarget(path, target);
            if (!EntryOrder_isListed(target))
                return;
            // The relative path ends where the separator before the target begins.
            const size_t targetAt = size_t(target - entry);
            // Both lengths count bytes. With "a.lnk" in UTF-8 the separator takes 5 bytes, so
            // targetAt is 10 and relLen is 10 - 5 = 5.
            out->entries.add(path, std::string_view(entry, targetAt + std::strlen(target)),
                             targetAt - std::strlen(CP_TEXT(" → ")), targetAt);
            if (listed)
                listed(path);
        },
        [&](Errors_Msg& m) {
            // Any other code is thrown on to the enclosing frame, so only a denied access reaches
            // the record below.
            if (m.code != WinX_Err_AccessDenied)
                TryStack_throw(&Errors_tryStack, &m);
            out->unopenable.push_back(CliListing_unopenable(m.body, path));
        });
}

// No read was tried for this path, so the host has no refusal to take. The reason is therefore set
// here instead of through unopenableWhy.
void addTooLong(const char* whole, CliListing* out)
{
    CliUnopenable u;
    u.message = std::string(whole) + CP_TEXT(" が開けません");
    u.reason = CliPlatform_get().reasonText(CliReason_NameTooLong);
    u.detail = TextCatalogue_fill(TEXT_T("the path is %s bytes; Windows paths end at 259"),
                                  {std::to_string(std::strlen(whole))});
    u.path = whole;
    out->unopenable.push_back(u);
}

// The host's refusal comes first. Only without one is the path itself tested, and a path that
// converts well gets the general reason, so the reason is filled in on each way out.
CliUnopenable unopenableWhy(const char* message, const std::string& path)
{
    CliRefusal st = CliPlatform_get().takeLastRefusal();
    if (!st.reason.empty())
        return {message, st.reason, st.detail};
    // The service takes a path it can turn into UTF-16 (shell/WinXCodecShellLink.cpp) and
    // refuses any other before the host reads it, so the host has no reason to give.
    std::vector<char16_t> wide(path.size() + 1);
    // One unit per byte plus the NUL is always enough: a three-byte UTF-8 character becomes one
    // unit, a four-byte one two.
    if (CodePage_toUtf16(path.c_str(), wide.data(), int(wide.size())) == 0)
        return {message, CliPlatform_get().reasonText(CliReason_NotEncoded),
                TextCatalogue_fill(TEXT_T("the path holds bytes that are not %s"),
                                   {CodePage_active() == CodePage_CP932 ? "CP932" : "UTF-8"})};
    return {message, TEXT_N("refused by the shortcut service"), TEXT_T("the service gave no reason of its own")};
}
} // namespace

void CliEntries::add(std::string_view path, std::string_view entry, size_t relLen, size_t targetAt)
{
    // The 2 is for the two NULs: a 20-byte path and a 40-byte entry need 62 bytes.
    const size_t need = path.size() + entry.size() + 2;
    // m_free starts at 0, so the first add makes a block. What is left of the old block stays
    // unused. Spans point into the blocks, which never move when m_blocks grows.
    if (need > m_free) {
        m_blocks.push_back(std::make_unique<char[]>(BlockSize));
        m_free = BlockSize;
    }
    // The start is computed before m_free shrinks. After a first entry of 62 bytes, the next one
    // begins at offset 62.
    char* text = m_blocks.back().get() + (BlockSize - m_free);
    m_free -= need;
    path.copy(text, path.size());
    text[path.size()] = 0;
    entry.copy(text + path.size() + 1, entry.size());
    text[need - 1] = 0;
    m_spans.push_back({text, uint16_t(path.size()), uint16_t(entry.size()), uint16_t(relLen), uint16_t(targetAt)});
}

CliEntry CliEntries::operator[](size_t i) const
{
    return {std::string(path(i)), std::string(entry(i)), std::string(rel(i)), std::string(target(i))};
}

void CliListing_collect(const std::string& folder, bool subtree, CliListing* out, const CliListing_Listed& listed)
{
    // A listing reads the shortcuts of one folder in a row: each read finds its name in the
    // folder the one before it opened.
    const WinX_ListingHold hold;
    // This must be in place before the walk starts, and it lasts until the function returns.
    const FileSys_PassOverScope passed([&](const FileSys_PassedOver& p) {
        if (Pathmend_isReported(p, subtree))
            out->unopenable.push_back(CliListing_passedOver(p));
    });
    CliProgress progress(TEXT_N("reading"), 0);
    auto visit = [&](const char* path) {
        addEntry(path, folder, out, listed);
        progress.step(path);
    };
    auto tooLong = [&](const char* whole) { addTooLong(whole, out); };
    Pathmend_ReadWindow window(visit, tooLong);
    auto found = [&](const char* path) { window.found(path); };
    auto foundTooLong = [&](const char* whole) { window.foundTooLong(whole); };
    // The dialog's walk stops at its pool's limits; a script needs the whole tree.
    if (subtree)
        Pathmend_forEachCandidateInTree(folder.c_str(), found, foundTooLong, [](const char* loop) { CliHost_noteLoop(loop); });
    else
        Pathmend_forEachCandidate(folder.c_str(), false, found, foundTooLong, true); // each read looks itself
    // The walk only hands paths to the window, which does the visits. Draining here finishes them
    // while the hold, the progress and the callbacks still exist.
    window.drain();
}

CliUnopenable CliListing_unopenable(const char* message, const std::string& path)
{
    CliUnopenable u = unopenableWhy(message, path);
    u.path = path;
    return u;
}

// The walk supplies reason and detail itself, so the host's last refusal is left alone.
CliUnopenable CliListing_passedOver(const FileSys_PassedOver& p)
{
    CliUnopenable u{std::string(p.path) + CP_TEXT(" が開けません"), p.reason, p.detail};
    u.passedOver = true;
    u.path = p.path;
    return u;
}

std::string CliListing_unopenableText(const CliUnopenable& u)
{
    // Reasons are compared in their untranslated form, so u.reason must not go through CliTr
    // before this point; it is translated only as it is put into the line.
    const std::string& r = u.reason;
    CCliPlatform& host = CliPlatform_get();
    const bool readOnly = r == host.reasonText(CliReason_ReadOnly) || r == host.reasonText(CliReason_Immutable);
    const bool denied = r == host.reasonText(CliReason_Permission);
    if (r.empty())
        return CliTr_put(CliTr("%s cannot be opened"), {u.path});
    return CliTr_put(readOnly ? CliTr("%s cannot be changed (%s)")
                     : denied ? CliTr("%s cannot be accessed (%s)")
                              : CliTr("%s cannot be opened (%s)"),
                     {u.path, CliTr(r.c_str())});
}

// The message contains a path in the active code page and goes in through text, while reason and
// detail are already UTF-8. The reason stays untranslated, so scripts read the same word in any
// language.
JsonLine CliListing_unopenableJson(const CliUnopenable& u)
{
    return JsonLine()
        .utf8("status", "unopenable")
        .text("message", u.message)
        .utf8("reason", u.reason)
        .utf8("detail", u.detail);
}

// The report gets the record in either mode; json decides only the form on standard output.
void CliListing_reportUnopenable(bool json, const CliUnopenable& u)
{
    CliReport_add(CliListing_unopenableJson(u));
    if (json)
        CliOut_json(stdout, CliListing_unopenableJson(u));
    else
        CliOut_line(stdout, CliTr("unopenable: %s"), CliListing_unopenableText(u));
}
