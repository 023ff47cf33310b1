// Pairs from candidates. The greedy choice uses lazy evaluation: a pair's count of targets not
// yet explained can only fall as others are chosen, so a pair popped with an up-to-date count
// is the best one left and the others need not be recounted. A pair's evidence can only fall
// too (fewer files left, fewer targets whose size or time agreed), so the key (evidence, count)
// keeps that property.
#include "cli/CliSuggestPairs.h"

#include "app/PathmendRule.h"
#include "cli/CliPaths.h"
#include "text/CodePage.h"
#include "text/TextAscii.h"

#include <cstdlib>

#include <map>
#include <queue>
#include <set>
#include <tuple>

namespace {
// The file name of a Windows path, folded: the key of the name index.
const char* nameOf(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (CodePage_isLeadByte((unsigned char)*p) && p[1])
            ++p;
        else if (*p == '\\' || *p == '/')
            name = p + 1;
    }
    return name;
}

std::string nameKey(const char* path) { return CliPath_folded(nameOf(path)); }

// The bit of the name filter for the file name of path: a hash of its folded bytes, made as it
// is read (folded as CliPath_folded folds, a CP932 character kept whole), so that a name no
// target has costs no key of its own.
size_t filterBit(const char* path)
{
    uint64_t h = 1469598103934665603ull;
    for (const char* p = nameOf(path); *p; ++p) {
        const bool pair = CodePage_isLeadByte((unsigned char)*p) && p[1];
        h = (h ^ (unsigned char)(pair ? *p : TextAscii_toUpper(*p))) * 1099511628211ull;
        if (pair)
            h = (h ^ (unsigned char)*++p) * 1099511628211ull;
    }
    return size_t(h >> 44); // the top 20 bits
}

std::string joined(const std::string& root, const std::vector<std::string>& names, size_t n)
{
    std::string out = root;
    for (size_t i = 0; i < n; ++i)
        out += "\\" + names[i];
    return out;
}

// The pair that maps from onto to: both paths less their longest common tail of names.
bool pairOf(const std::string& from, const std::string& to, std::string* before, std::string* after)
{
    std::string rootFrom, rootTo;
    std::vector<std::string> a = CliPath_split(from, &rootFrom, true), b = CliPath_split(to, &rootTo, true);
    size_t tail = 0;
    while (tail < a.size() && tail < b.size() &&
           CliPath_folded(a[a.size() - 1 - tail]) == CliPath_folded(b[b.size() - 1 - tail]))
        ++tail;
    if (tail == 0 || rootFrom.empty() || rootTo.empty())
        return false;
    // A folder moved into another (C:\Apps to C:\Programs\Apps) would give the bare drive
    // (C: to C:\Programs), which reaches far beyond what moved: keep the moved folder's name.
    // A change of drive or share alone (D: to E:) keeps the bare roots.
    if (tail == a.size() && tail > 1 && tail < b.size())
        --tail;
    *before = joined(rootFrom, a, a.size() - tail);
    *after = joined(rootTo, b, b.size() - tail);
    return CliPath_folded(*before) != CliPath_folded(*after);
}
} // namespace

CliSuggestIndex::CliSuggestIndex(std::vector<CliSuggest_Target> targets)
    : m_targets(std::move(targets)), m_candidates(m_targets.size()), m_fileOf(m_targets.size())
{
    std::map<std::string, uint32_t> files;
    for (size_t i = 0; i < m_targets.size(); ++i) {
        m_byName[nameKey(m_targets[i].path.c_str())].push_back(uint32_t(i));
        const size_t bit = filterBit(m_targets[i].path.c_str());
        m_names[bit / 64] |= uint64_t(1) << (bit % 64);
        m_fileOf[i] = files.try_emplace(CliPath_folded(m_targets[i].path), uint32_t(files.size())).first->second;
    }
}

const std::vector<uint32_t>* CliSuggestIndex::wanted(const char* path) const
{
    const size_t bit = filterBit(path);
    if (!(m_names[bit / 64] >> (bit % 64) & 1))
        return nullptr;
    auto it = m_byName.find(nameKey(path));
    return it == m_byName.end() ? nullptr : &it->second;
}

void CliSuggestIndex::offer(const std::vector<uint32_t>& targets, const char* path, uint32_t size, int64_t writeTime)
{
    for (uint32_t t : targets) {
        const CliSuggest_Target& target = m_targets[t];
        if (target.size && target.size != size)
            continue;
        bool strong = target.writeTime && writeTime && std::llabs(target.writeTime - writeTime) <= 2;
        auto& list = m_candidates[t];
        bool seen = false;
        for (const Candidate& c : list)
            seen = seen || c.path == path;
        if (seen)
            continue;
        const bool evidence = strong || target.size != 0;
        if (list.size() < kMaxCandidates)
            list.push_back({path, strong, evidence});
        else if (strong)
            for (Candidate& c : list)
                if (!c.strong) {
                    c = {path, true, true};
                    break;
                }
    }
}

std::vector<CliSuggest_Pair> CliSuggestIndex::pairs(size_t max) const
{
    std::map<std::pair<std::string, std::string>, size_t> ids; // folded pair -> index
    std::vector<CliSuggest_Pair> all;
    std::vector<std::set<uint32_t>> explains, evidenced;
    for (size_t t = 0; t < m_candidates.size(); ++t) {
        bool anyStrong = false;
        for (const Candidate& c : m_candidates[t])
            anyStrong = anyStrong || c.strong;
        for (const Candidate& c : m_candidates[t]) {
            std::string before, after;
            if ((anyStrong && !c.strong) || !pairOf(m_targets[t].path, c.path, &before, &after))
                continue;
            auto [it, fresh] = ids.try_emplace({CliPath_folded(before), CliPath_folded(after)}, all.size());
            if (fresh) {
                all.push_back({before, after});
                explains.emplace_back();
                evidenced.emplace_back();
            }
            explains[it->second].insert(uint32_t(t));
            if (c.evidence)
                evidenced[it->second].insert(uint32_t(t));
        }
    }
    // (has evidence, targets not yet explained, order found): the best pair on top.
    using Key = std::tuple<bool, size_t, size_t>;
    std::vector<bool> done(m_targets.size());
    auto keyOf = [&](size_t i, size_t* files) {
        std::set<uint32_t> distinct;
        size_t now = 0;
        bool evidence = false;
        for (uint32_t t : explains[i])
            if (!done[t]) {
                ++now;
                distinct.insert(m_fileOf[t]);
                evidence = evidence || evidenced[i].count(t);
            }
        *files = distinct.size();
        return Key{evidence || distinct.size() > 1, now, all.size() - i};
    };
    std::priority_queue<Key> heap;
    for (size_t i = 0; i < all.size(); ++i) {
        size_t files;
        heap.push(keyOf(i, &files));
    }
    std::vector<CliSuggest_Pair> out;
    while (!heap.empty() && out.size() < max) {
        const Key top = heap.top();
        heap.pop();
        const size_t i = all.size() - std::get<2>(top);
        size_t files;
        const Key now = keyOf(i, &files);
        if (std::get<1>(now) == 0)
            continue;
        if (now < top) {
            heap.push(now);
            continue;
        }
        for (uint32_t t : explains[i])
            done[t] = true;
        CliSuggest_Pair p = all[i];
        p.explained = std::get<1>(now);
        p.files = files;
        p.weak = !std::get<0>(now);
        for (const CliSuggest_Target& t : m_targets)
            p.of += Pathmend_beginsWith(t.path.c_str(), p.before.c_str(), int(p.before.size()), true);
        out.push_back(p);
    }
    return out;
}
