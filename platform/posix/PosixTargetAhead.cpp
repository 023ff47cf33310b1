// The answers ahead, kept in the order asked. Only the caller's thread touches the table; a
// worker writes its own answer, which the caller reads after the answer's future is ready.
#include "platform/posix/PosixTargetAhead.h"

#include "platform/posix/PosixFs.h"
#include "platform/posix/PosixTargetFacts.h"
#include "platform/posix/PosixWorkPool.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <unordered_map>

namespace {
constexpr size_t kWindow = 512;

// One stat asked on the workers, urgent (PosixWorkPool.h): the caller waits for it soon.
struct StatAsked {
    std::string host;
    struct statx stats = {};
    bool found = false;
    std::future<void> done;

    ~StatAsked()
    {
        if (done.valid())
            done.wait(); // the worker writes into it until then
    }
    void ask() { done = PosixWorkPool_submitUrgent([this] { OnAsk(); }); }
    void OnAsk() { found = statx(AT_FDCWD, host.c_str(), 0, PosixTargetFacts_statxMask, &stats) == 0; }
    bool foundOnceAnswered()
    {
        done.wait();
        return found;
    }
};

// The stat of one folder above the targets asked: many targets lie in one folder, and each
// answer that needs it shares the one asked while any of them is kept.
struct FolderAnswer {
    StatAsked stat;
    uint64_t asked = 0; // g_lastAsked when it was asked
};

struct Answer {
    StatAsked target;
    std::vector<std::shared_ptr<FolderAnswer>> folders;
    uint64_t asked = 0; // its place in the order asked
    int wanted = 0;     // shortcuts ahead that will take it: many lead to one target

    // Found once the target and every folder above it are.
    bool complete()
    {
        bool all = target.foundOnceAnswered();
        for (const auto& f : folders)
            all = f->stat.foundOnceAnswered() && all;
        return all;
    }
};

std::unordered_map<std::string, std::weak_ptr<FolderAnswer>> g_folders; // by host path
size_t g_foldersSwept = 0;                                               // its size after the last sweep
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
    return it != g_answers.end() && it->second->complete() ? it->second.get() : nullptr;
}

// The folder's answer, asked unless an answer still kept has asked it within the window: no
// answer is older than the asking of the last few hundred targets. The slots of folders no
// answer holds any more are swept whenever the table has doubled since the last sweep.
std::shared_ptr<FolderAnswer> folderAnswer(const std::string& host)
{
    std::weak_ptr<FolderAnswer>& slot = g_folders[host];
    std::shared_ptr<FolderAnswer> f = slot.lock();
    if (f && g_lastAsked - f->asked < kWindow)
        return f;
    f = std::make_shared<FolderAnswer>();
    f->stat.host = host;
    f->asked = g_lastAsked;
    f->stat.ask();
    slot = f;
    if (g_folders.size() > std::max<size_t>(kWindow, 2 * g_foldersSwept)) {
        for (auto it = g_folders.begin(); it != g_folders.end();)
            it = it->second.expired() ? g_folders.erase(it) : std::next(it);
        g_foldersSwept = g_folders.size();
    }
    return f;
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
    if (!mapped(target, &a->target.host))
        return;
    std::vector<std::string> folderHosts;
    for (const std::string& folder : PosixTargetFacts_folders(target)) {
        folderHosts.emplace_back();
        if (!mapped(folder, &folderHosts.back()))
            return;
    }
    for (const std::string& host : folderHosts)
        a->folders.push_back(folderAnswer(host));
    a->asked = ++g_lastAsked;
    a->target.ask();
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
    if (a) {
        out->target = a->target.stats;
        out->folders.clear();
        for (const auto& f : a->folders)
            out->folders.push_back(f->stat.stats);
    }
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
    g_folders.clear();
    g_foldersSwept = 0;
}
