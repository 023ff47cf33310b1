// Host set-up and shared helpers of pathmend-cli. The error framework is set up exactly as the
// dialog sets it up (five saved records, ten frames, every error thrown into the innermost
// frame), so that the shared rules behave the same in both programs; an error nobody catches
// ends in the fatal report on standard error with exit code 14.
#include "cli/CliHost.h"
#include "cli/CliLanguage.h"
#include "cli/CliOut.h"

#include "errors/ErrorsSetUp.h"
#include "journal/JournalStore.h"
#include "text/CodePage.h"

#include <cstdio>
#include <cstring>
#include <set>

namespace {
Errors_Storage g_errors;
CCliPlatform* g_platform = nullptr;
} // namespace

void CliPlatform_install(CCliPlatform* platform) { g_platform = platform; }

CCliPlatform& CliPlatform_get() { return *g_platform; }

CCliPlatform* CliPlatform_current() { return g_platform; }

void CliHost_startOn(CCliPlatform* platform, const CliArgs* args)
{
    CliPlatform_install(platform);
    if (args)
        CliProgress_setQuiet(args->quiet);
    platform->compose(args); // the time-out first, before anything could touch a place
    Errors_setUp(&g_errors, TryStack_throwingCallback);
}

void CliHost_startLanguage()
{
    CliLanguage_select(CliPlatform_get().startLanguage(CliLanguage_available()).c_str());
}

void CliHost_noteTyped(const std::string& text) { CliPlatform_get().noteTyped(text); }

bool CliHost_toWindowsPath(const std::string& operand, std::string* winPath)
{
    const std::string& s = operand;
    bool windowsForm = (s.size() >= 2 && s[1] == ':') || (!s.empty() && s[0] == '\\');
    if (windowsForm) {
        *winPath = s;
        return s.size() < 260;
    }
    return CliPlatform_get().toWindowsPath(s, winPath);
}

void CliHost_error(const char* text) { CliOut_line(stderr, "%s", text); }

bool CliHost_journalUsable()
{
    std::string why;
    if (Journal_usable(&why))
        return true;
    CliHost_error(
        CliTr_put(CliTr("pathmend-cli: the journal cannot be used, nothing was done: %s"), {CliTr(why.c_str())})
            .c_str());
    return false;
}

namespace {
std::set<std::string> g_noted;

void note(const std::string& utf8)
{
    std::string text(utf8.size() * 2 + 1, '\0');
    if (CodePage_fromUtf8(utf8.c_str(), text.data(), int(text.size())) == 0)
        text = utf8; // a host name the code page cannot spell is still better shown than dropped
    else
        text.resize(std::strlen(text.c_str()));
    CliOut_line(stderr, CliTr("pathmend-cli: %s"), text);
}

void noteTable()
{
    if (g_noted.insert("").second)
        note(CliPlatform_get().tableDescription());
}
} // namespace

void CliHost_explainFolder(const std::string& operand)
{
    std::string win;
    bool windowsForm = (operand.size() >= 2 && operand[1] == ':') || (!operand.empty() && operand[0] == '\\');
    if (!windowsForm && !CliHost_toWindowsPath(operand, &win)) {
        char utf8[4096];
        note(CliPlatform_get().unmappedHostReason(CodePage_toUtf8(operand.c_str(), utf8, sizeof utf8) ? utf8 : operand));
    } else {
        if (win.empty())
            win = operand;
        std::string reason = CliPlatform_get().unmappedReason(win);
        char utf8[1024];
        note(!reason.empty() ? reason
                             : TextCatalogue_fill(TEXT_T("%s is not an existing folder"),
                                                  {CodePage_toUtf8(win.c_str(), utf8, sizeof utf8) ? utf8 : TEXT_T("the folder")}));
    }
    noteTable();
}

void CliHost_noteMissingTarget(const char* target)
{
    std::string reason = CliPlatform_get().unmappedReason(target);
    if (reason.empty() || !g_noted.insert(reason).second)
        return;
    note(reason);
    noteTable();
}

void CliHost_tellShareChoices()
{
    for (const std::string& choice : CliPlatform_get().takeShareChoices())
        note(choice);
}

void CliHost_printTable()
{
    for (const std::string& line : CliPlatform_get().tableLines()) {
        std::string text(line.size() * 2 + 1, '\0');
        CliOut_line(stdout, "%s", CodePage_fromUtf8(line.c_str(), text.data(), int(text.size())) ? text.c_str() : line.c_str());
    }
}

void CliHost_noteLoop(const char* folder)
{
    CliHost_error(CliTr_put(CliTr("%s leads back to a folder above it, so it is not followed."), {folder}).c_str());
}
