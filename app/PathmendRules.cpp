// The pair set and its lookup. A key is a text's first n bytes folded as StrX_beginsFolded
// compares them (single bytes in ASCII lower case, a double-byte character as it is), so that a
// target's key at a before's length equals the before's key whenever the before begins it; the
// shared rule then confirms the match (and the pair's whole-names option), so the key only
// narrows the search and never decides it.
#include "app/PathmendRules.h"

#include "pathfs/StrX.h"
#include "text/CodePage.h"
#include "text/TextAscii.h"

#include <algorithm>
#include <cstring>

namespace {
std::string foldedKey(const char* text, int n)
{
    std::string key(text, size_t(n));
    for (int i = 0; i < n;) {
        if (CodePage_isLeadByte((unsigned char)text[i]) && i + 1 < n && text[i + 1]) {
            i += 2;
            continue;
        }
        key[size_t(i)] = TextAscii_toLower(text[i]);
        ++i;
    }
    return key;
}
} // namespace

bool Pathmend_endsWithSeparator(const std::string& text)
{
    int last = -1;
    const int n = int(text.size());
    for (int i = 0; i < n; i += CodePage_isLeadByte((unsigned char)text[size_t(i)]) && i + 1 < n ? 2 : 1)
        last = i;
    return last == n - 1 && last >= 0 && (text[size_t(last)] == '\\' || text[size_t(last)] == '/');
}

Pathmend_PairProblem Pathmend_pairProblem(const std::string& before, const std::string& after)
{
    if (before.empty() || after.empty())
        return Pathmend_PairEmpty;
    if (Pathmend_sameTexts(before.c_str(), after.c_str()))
        return Pathmend_PairSame;
    if (before.size() >= StrX_PathMax || after.size() >= StrX_PathMax)
        return Pathmend_PairTooLong;
    if (Pathmend_endsWithSeparator(before) != Pathmend_endsWithSeparator(after))
        return Pathmend_PairSeparators;
    return Pathmend_PairOk;
}

bool CPathmendRules::add(const Pathmend_Pair& pair, size_t* twin)
{
    auto [it, fresh] = m_byKey.emplace(foldedKey(pair.before.c_str(), int(pair.before.size())), m_pairs.size());
    if (!fresh) {
        if (twin)
            *twin = it->second;
        return false;
    }
    m_pairs.push_back(pair);
    const int n = int(pair.before.size());
    auto at = std::lower_bound(m_lengths.begin(), m_lengths.end(), n, std::greater<int>());
    if (at == m_lengths.end() || *at != n)
        m_lengths.insert(at, n);
    return true;
}

int CPathmendRules::match(const char* target) const
{
    const int len = int(std::strlen(target));
    for (int n : m_lengths) {
        if (n > len)
            continue;
        auto it = m_byKey.find(foldedKey(target, n));
        if (it == m_byKey.end())
            continue;
        const Pathmend_Pair& p = m_pairs[it->second];
        if (Pathmend_beginsWith(target, p.before.c_str(), n, p.wholeNames))
            return int(it->second);
    }
    return -1;
}

Pathmend_Outcome Pathmend_retargetByRules(WinX_ShortcutLink* link, const char* shortcutPath,
                                          const CPathmendRules& rules, char* newTarget, char* oldTarget, bool write,
                                          Pathmend_RuleOptions options, Pathmend_Moved* moved, int* pair)
{
    WinX_getShortcutTarget(link, shortcutPath, oldTarget);
    *pair = rules.match(oldTarget);
    if (*pair < 0)
        return Pathmend_NoMatch;
    const Pathmend_Pair& p = rules.pairs()[size_t(*pair)];
    options.wholeNames = p.wholeNames;
    // The after text fits: every pair passed Pathmend_pairProblem, or fix refused a longer one.
    StrX_copy(newTarget, p.after.c_str(), StrX_PathMax);
    Pathmend_Request request;
    request.link = link;
    request.shortcutPath = shortcutPath;
    request.before = p.before.c_str();
    request.beforeLen = int(p.before.size());
    request.newTarget = newTarget;
    request.afterLen = int(p.after.size());
    request.oldTarget = oldTarget;
    request.write = write;
    request.options = options;
    return Pathmend_retargetRead(request, moved);
}
