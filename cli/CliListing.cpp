// Collecting a listing. Each shortcut is read in a guarded block of its own, so that error 998
// is reported for that shortcut alone; every other error travels on and ends the program.
#include "cli/CliListing.h"

#include "app/ShortcutScan.h"
#include "cli/CliHost.h"
#include "cli/JsonLine.h"
#include "pathfs/CodePage.h"
#include "platform/posix/PosixShellLink.h"
#include "platform/qt/EntryOrder.h"
#include "shell/WINX-P.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstring>

#define ERRORS_UNIT "CliListing"

namespace {
void addEntry(const char* path, const std::string& folder, CliListing* out)
{
    TryStack_guardCatch(
        &Errors_tryStack, ERRORS_UNIT, __LINE__,
        [&] {
            char entry[Pathmend_EntryMax];
            char* target = Pathmend_beginEntry(entry, path, folder.c_str());
            WinX_readShortcutTarget(path, target);
            if (*target == 0)
                return;
            // The relative path ends where the separator before the target begins.
            std::string rel(entry, target - std::strlen(CP_TEXT(" → ")));
            out->entries.push_back({path, entry, rel, target});
        },
        [&](Errors_Msg& m) {
            if (m.code != 998)
                TryStack_throw(&Errors_tryStack, &m);
            out->unopenable.push_back(CliListing_unopenable(m.body));
        });
}

void addTooLong(const char* whole, CliListing* out)
{
    CliUnopenable u;
    u.message = std::string(whole) + CP_TEXT(" が開けません");
    u.reason = PosixFile_reasonText(PosixFile_NameTooLong);
    u.detail = "the path is " + std::to_string(std::strlen(whole)) + " bytes; Windows paths end at 259";
    out->unopenable.push_back(u);
}

QString toQString(const std::string& s)
{
    std::u16string wide(s.size() + 1, u'\0');
    if (CodePage_toUtf16(s.c_str(), wide.data(), int(wide.size())) == 0)
        return QString::fromLatin1(s.c_str());
    return QString::fromUtf16(wide.c_str());
}
} // namespace

void CliListing_collect(const std::string& folder, bool subtree, CliListing* out)
{
    CliProgress progress("reading", 0);
    auto visit = [&](const char* path) {
        addEntry(path, folder, out);
        progress.step();
    };
    auto tooLong = [&](const char* whole) { addTooLong(whole, out); };
    // The dialog's walk stops at its pool's limits; a script needs the whole tree.
    if (subtree)
        Pathmend_forEachCandidateInTree(folder.c_str(), visit, tooLong, [](const char* loop) { CliHost_noteLoop(loop); });
    else
        Pathmend_forEachCandidate(folder.c_str(), false, visit, tooLong);
}

CliUnopenable CliListing_unopenable(const char* message)
{
    PosixFile_Status st = PosixShellLink_takeLastStatus();
    return {message, PosixFile_reasonText(st.reason), st.message};
}

std::string CliListing_unopenableText(const CliUnopenable& u)
{
    return u.reason.empty() ? u.message : u.message + " (" + u.reason + ")";
}

std::string CliListing_unopenableJson(const CliUnopenable& u)
{
    return JsonLine().utf8("status", "unopenable").text("message", u.message).utf8("reason", u.reason)
        .utf8("detail", u.detail).str();
}

std::vector<size_t> CliListing_sorted(const CliListing& listing)
{
    std::vector<QString> keys;
    for (const auto& e : listing.entries)
        keys.push_back(toQString(e.entry));
    std::vector<size_t> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    QCollator collator = PmQt_entryCollator();
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return collator.compare(keys[a], keys[b]) < 0; });
    return order;
}
