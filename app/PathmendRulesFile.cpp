// Parsing and writing the rules file's lines. Each line is checked as UTF-8 on its own, so that
// a bad byte is reported at its line, then its fields are turned into the active code page, in
// which the pairs are matched against targets.
#include "app/PathmendRulesFile.h"

#include "pathfs/StrX.h"
#include "text/CodePage.h"

#include <vector>

const char* const PathmendRules_WholeNames = "whole-names";

namespace {
bool isUtf8(std::string_view s)
{
    if (s.find('\0') != std::string_view::npos)
        return false;
    std::vector<char16_t> wide(s.size() + 1);
    return CodePage_utf8ToUtf16(s.data(), int(s.size()), wide.data(), int(wide.size())) >= 0;
}

// A UTF-8 field in the active code page; false when it has no spelling there. A field longer
// than any path is kept as it is, so that the pair check calls it too long.
bool spelt(std::string_view utf8, std::string* out)
{
    if (utf8.size() >= 4 * StrX_PathMax) {
        *out = std::string(utf8);
        return true;
    }
    std::vector<char> buf(utf8.size() + 1);
    const std::string in(utf8);
    if (CodePage_fromUtf8(in.c_str(), buf.data(), int(buf.size())) == 0)
        return false;
    *out = buf.data();
    return true;
}

bool blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

std::vector<std::string_view> splitTabs(std::string_view s)
{
    std::vector<std::string_view> fields;
    for (size_t at = 0;;) {
        size_t tab = s.find('\t', at);
        fields.push_back(s.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
        if (tab == std::string_view::npos)
            return fields;
        at = tab + 1;
    }
}

// One line's pair, or its problem (fault left at NoTab and false returned with *p filled).
bool readLine(std::string_view text, int line, bool allWholeNames, Pathmend_Pair* pair, PathmendRules_Problem* p)
{
    p->line = line;
    if (!isUtf8(text)) {
        p->fault = PathmendRules_NotUtf8;
        return false;
    }
    const std::vector<std::string_view> f = splitTabs(text);
    if (f.size() < 2) {
        p->fault = PathmendRules_NoTab;
        return false;
    }
    const bool wholeColumn = f.size() == 3 && f[2] == PathmendRules_WholeNames;
    if (f.size() > 3 || (f.size() == 3 && !wholeColumn)) {
        p->fault = PathmendRules_BadOption;
        p->option = std::string(f.size() > 3 ? f[3] : f[2]);
        return false;
    }
    if (f[0].empty() || f[1].empty()) {
        p->fault = PathmendRules_EmptyField;
        return false;
    }
    if (!spelt(f[0], &p->before) || !spelt(f[1], &p->after)) {
        p->fault = PathmendRules_NotSpelt;
        return false;
    }
    p->pairProblem = Pathmend_pairProblem(p->before, p->after);
    if (p->pairProblem != Pathmend_PairOk) {
        p->fault = PathmendRules_Refused;
        return false;
    }
    *pair = {p->before, p->after, allWholeNames || wholeColumn, line};
    return true;
}
} // namespace

bool PathmendRules_parse(std::string_view bytes, bool allWholeNames, CPathmendRules* rules,
                         std::vector<PathmendRules_Problem>* problems)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    int line = 0;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\n', at);
        std::string_view text = bytes.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        at = end == std::string_view::npos ? bytes.size() : end + 1;
        ++line;
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        if (blank(text) || text[0] == '#')
            continue;
        Pathmend_Pair pair;
        PathmendRules_Problem p;
        size_t twin = 0;
        if (!readLine(text, line, allWholeNames, &pair, &p))
            problems->push_back(p);
        else if (!rules->add(pair, &twin)) {
            p.fault = PathmendRules_Twice;
            p.firstLine = rules->pairs()[twin].line;
            problems->push_back(p);
        }
    }
    if (problems->empty() && rules->size() == 0)
        problems->push_back({0, PathmendRules_NoPairs, Pathmend_PairOk, 0, {}, {}, {}});
    return problems->empty();
}

bool PathmendRules_line(const Pathmend_Pair& pair, std::string* line)
{
    std::vector<char> before(pair.before.size() * 3 + 1), after(pair.after.size() * 3 + 1);
    if (!CodePage_toUtf8(pair.before.c_str(), before.data(), int(before.size())) ||
        !CodePage_toUtf8(pair.after.c_str(), after.data(), int(after.size())))
        return false;
    *line = std::string(before.data()) + "\t" + after.data();
    if (line->find_first_of("\r\n") != std::string::npos || line->find('\t') != std::string(before.data()).size() ||
        line->find('\t', line->find('\t') + 1) != std::string::npos)
        return false;
    if (pair.wholeNames)
        *line += std::string("\t") + PathmendRules_WholeNames;
    return true;
}
