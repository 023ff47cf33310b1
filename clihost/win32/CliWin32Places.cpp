// The probe's threads share each answer with the caller through a reference-counted record, so
// that a thread still waiting on a silent server after the caller has moved on writes into its
// own record and nothing else.
#include "clihost/win32/CliWin32Places.h"

#include "platform/win32/Win32Text.h"
#include "text/TextAscii.h"
#include "text/TextCatalogue.h"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {
// Owned jointly by the prober and one listing thread, so whichever lets go last frees it. m guards
// answered and err.
struct Asked {
    std::mutex m;
    std::condition_variable done;
    bool answered = false;
    DWORD err = 0;
};

// Splits failed listings in two: a code in this list makes the place Gone, and any other failure
// makes it NotMapped.
bool networkError(DWORD err)
{
    switch (err) {
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_NETWORK_UNREACHABLE:
    case ERROR_HOST_UNREACHABLE:
    case ERROR_CONNECTION_REFUSED:
    case ERROR_SEM_TIMEOUT:
    case ERROR_REM_NOT_LIST:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_CONNECTION_ABORTED: return true;
    default: return false;
    }
}

// Both parameters are taken by value because the thread is detached and may outlive the probe's
// own vectors.
void list(std::wstring root, std::shared_ptr<Asked> asked)
{
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW((root + L"*").c_str(), &data);
    DWORD err = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (h != INVALID_HANDLE_VALUE)
        FindClose(h);
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_NO_MORE_FILES)
        err = 0; // an empty root answered
    // Locked only once the listing is over. Held during FindFirstFileW, the mutex would keep the
    // waiting caller blocked past its deadline.
    std::lock_guard<std::mutex> lock(asked->m);
    asked->answered = true;
    asked->err = err;
    asked->done.notify_all();
}
} // namespace

std::string CliWin32Places_of(const std::string& p)
{
    if (p.size() >= 2 && p[1] == ':' && TextAscii_isLetter(p[0]))
        return std::string(1, TextAscii_toUpper(p[0])) + ":";
    // The shortest share, \\a\b, has five characters.
    if (p.size() < 5 || p[0] != '\\' || p[1] != '\\')
        return {};
    const size_t server = p.find('\\', 2);
    if (server == std::string::npos || server == 2)
        return {};
    // With no further backslash this is npos, and substr then takes the whole rest: \\srv\data is
    // its own key.
    const size_t share = p.find('\\', server + 1);
    const std::string key = p.substr(0, share);
    return key.size() > server + 1 ? TextAscii_upper(key) : std::string();
}

std::vector<CliPlace_Answer> CliWin32Places_probe(const std::vector<std::string>& places, int timeoutMs)
{
    std::vector<CliPlace_Answer> answers(places.size());
    std::vector<std::shared_ptr<Asked>> asked(places.size());
    for (size_t i = 0; i < places.size(); ++i) {
        std::wstring root;
        // A place skipped here has no record, so the second loop passes over it and its answer
        // stays as constructed.
        if (places[i].empty() || !Win32Text_path((places[i] + "\\").c_str(), &root))
            continue;
        if (places[i].size() == 2 && GetDriveTypeW(root.c_str()) == DRIVE_NO_ROOT_DIR)
            continue; // no such drive: not mapped, nothing to ask
        asked[i] = std::make_shared<Asked>();
        std::thread(list, root, asked[i]).detach();
    }
    // One deadline serves all places: four silent ones at 3000 ms cost about 3 seconds together,
    // not 12.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (size_t i = 0; i < places.size(); ++i) {
        if (!asked[i])
            continue;
        std::unique_lock<std::mutex> lock(asked[i]->m);
        // The predicate is tested even when the deadline has passed, so an answer that came in
        // while an earlier place was waited for still counts.
        if (!asked[i]->done.wait_until(lock, deadline, [&] { return asked[i]->answered; })) {
            answers[i].state = CliPlace_Silent;
            continue;
        }
        const DWORD err = asked[i]->err;
        answers[i].err = int(err);
        answers[i].state = err == 0             ? CliPlace_Answers
                           : networkError(err) ? CliPlace_Gone
                                               : CliPlace_NotMapped;
    }
    return answers;
}

std::string CliWin32Places_why(const CliPlace_Answer& a, const std::string& name, int timeoutMs)
{
    char secs[32];
    // %g drops trailing zeros: 3000 gives "3", 1500 gives "1.5".
    std::snprintf(secs, sizeof secs, "%g", timeoutMs / 1000.0);
    switch (a.state) {
    case CliPlace_Silent: return TextCatalogue_fill(TEXT_T("%s did not answer within %s s%s"), {name, secs, ""});
    case CliPlace_Gone:
        return TextCatalogue_fill(TEXT_T("%s is mapped but its server is gone (error %s)"), {name, std::to_string(a.err)});
    case CliPlace_NotMapped: return TextCatalogue_fill(TEXT_T("%s is not mapped here"), {name});
    default: return {};
    }
}
