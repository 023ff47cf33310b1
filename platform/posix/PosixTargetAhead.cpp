// The answers ahead, kept in the order asked. Only the caller's thread touches the table; a
// worker writes its own answer, which the caller reads after the answer's future is ready.
#include "platform/posix/PosixTargetAhead.h"

#include "platform/posix/PosixFs.h"
#include "platform/posix/PosixTargetFacts.h"
#include "platform/posix/PosixWorkPool.h"

#include <fcntl.h>

#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <unordered_map>

namespace {
constexpr size_t kWindow = 512;

struct Answer {
    std::string host;
    std::vector<std::string> folderHosts;
    PosixTargetAhead_Stats stats;
    bool found = false;
    uint64_t asked = 0; // its place in the order asked
    int wanted = 0;     // shortcuts ahead that will take it: many lead to one target
    std::future<void> done;

    ~Answer()
    {
        if (done.valid())
            done.wait(); // the worker writes into it until then
    }

    void OnAsk()
    {
        const unsigned mask = PosixTargetFacts_statxMask;
        if (statx(AT_FDCWD, host.c_str(), 0, mask, &stats.target) != 0)
            return;
        stats.folders.resize(folderHosts.size());
        for (size_t i = 0; i < folderHosts.size(); ++i)
            if (statx(AT_FDCWD, folderHosts[i].c_str(), 0, mask, &stats.folders[i]) != 0)
                return;
        found = true;
    }
};

std::unordered_map<std::string, std::unique_ptr<Answer>> g_answers;
std::deque<std::pair<uint64_t, std::string>> g_asked; // oldest first
uint64_t g_lastAsked = 0;

bool mapped(const std::string& winPath, std::string* host)
{
    char out[4096];
    if (!PosixFs_toHostPathAsWritten(winPath.c_str(), out, sizeof out))
        return false;
    *host = out;
    return true;
}

Answer* answered(const std::string& target)
{
    auto it = g_answers.find(target);
    if (it == g_answers.end())
        return nullptr;
    it->second->done.wait();
    return it->second->found ? it->second.get() : nullptr;
}
} // namespace

void PosixTargetAhead_want(const std::string& target)
{
    auto known = g_answers.find(target);
    if (known != g_answers.end()) {
        ++known->second->wanted; // asked once: a second request would wait behind the queue
        return;
    }
    auto a = std::make_unique<Answer>();
    a->wanted = 1;
    if (!mapped(target, &a->host))
        return;
    for (const std::string& folder : PosixTargetFacts_folders(target)) {
        a->folderHosts.emplace_back();
        if (!mapped(folder, &a->folderHosts.back()))
            return;
    }
    Answer* asked = a.get();
    a->asked = ++g_lastAsked;
    a->done = PosixWorkPool_submit([asked] { asked->OnAsk(); });
    g_answers.emplace(target, std::move(a));
    g_asked.emplace_back(g_lastAsked, target);
    while (g_asked.size() > kWindow) {
        auto old = g_answers.find(g_asked.front().second);
        if (old != g_answers.end() && old->second->asked == g_asked.front().first)
            g_answers.erase(old);
        g_asked.pop_front();
    }
}

bool PosixTargetAhead_found(const std::string& target) { return answered(target) != nullptr; }

bool PosixTargetAhead_take(const std::string& target, PosixTargetAhead_Stats* out)
{
    Answer* a = answered(target);
    if (a)
        *out = a->stats;
    auto it = g_answers.find(target);
    // A refused or missing answer is asked afresh by the caller too; a found one stays for the
    // other shortcuts ahead that lead to the same target.
    if (it != g_answers.end() && (!a || --it->second->wanted <= 0))
        g_answers.erase(it);
    return a != nullptr;
}

void PosixTargetAhead_clear()
{
    g_answers.clear();
    g_asked.clear();
}
