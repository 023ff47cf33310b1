// Reading and writing rules files, and the words for their problems. The host reads the file as
// it reads a shortcut (a regular file, without blocking, up to a cap): a FIFO or a device named
// by mistake is refused, not waited on. A suggested table is written through the host's durable
// rewrite, so that a table is never left half written and an existing file keeps its owner and
// mode (CCliPlatform::writeFile).
#include "cli/CliRules.h"

#include "app/PathmendRulesFile.h"
#include "cli/CliHost.h"
#include "cli/CliLanguage.h"
#include "cli/CliOut.h"
#include "cli/CliPlatform.h"
#include "text/CodePage.h"

namespace {
// A table of thousands of pairs is a few hundred kilobytes.
constexpr size_t kRulesCap = 16u << 20;

std::string word(const std::string& s) { return CliText_shellWord(s); }

// The separators' mismatch with both ways out spelt, as --before/--after's is.
std::string separatorsFix(const PathmendRules_Problem& p)
{
    const bool b = Pathmend_endsWithSeparator(p.before);
    const std::string& with = b ? p.before : p.after;
    const std::string& without = b ? p.after : p.before;
    const char* withName = b ? "before" : "after";
    const char* withoutName = b ? "after" : "before";
    return CliTr_put(CliTr("%s %s ends with a separator and %s %s does not: write %s as %s, or %s as %s"),
                     {withName, word(with), withoutName, word(without), withoutName, word(without + with.back()),
                      withName, word(with.substr(0, with.size() - 1))});
}

std::string why(const PathmendRules_Problem& p)
{
    switch (p.fault) {
    case PathmendRules_NoTab:
        return CliTr("no tab between before and after");
    case PathmendRules_EmptyField:
        return CliTr("before or after is empty");
    case PathmendRules_BadOption:
        return CliTr_put(CliTr("only whole-names may follow before and after, not \"%s\""), {p.option});
    case PathmendRules_NotUtf8:
        return CliTr("not UTF-8 (or holds a NUL byte)");
    case PathmendRules_NotSpelt:
        return CliTr("a text the locale's encoding cannot spell");
    case PathmendRules_Twice:
        return CliTr_put(CliTr("before %s is given twice (first on line %s; ASCII case does not tell befores apart)"),
                         {word(p.before), std::to_string(p.firstLine)});
    case PathmendRules_NoPairs:
        return CliTr("no before and after pair in the file");
    case PathmendRules_Refused:
        break;
    }
    switch (p.pairProblem) {
    case Pathmend_PairSame:
        return CliTr("before and after are the same");
    case Pathmend_PairTooLong:
        return CliTr("before or after is longer than a path");
    case Pathmend_PairSeparators:
        return separatorsFix(p);
    default:
        return CliTr("before or after is empty");
    }
}
} // namespace

bool CliRules_load(const CliArgs& args, CPathmendRules* rules)
{
    if (!args.hasRules) {
        rules->add({args.before, args.after, args.wholeNames, 0});
        return true;
    }
    std::vector<uint8_t> bytes;
    CCliPlatform& host = CliPlatform_get();
    CliRefusal st;
    if (!host.readFile(args.rules, kRulesCap, &bytes, &st)) {
        const std::string reason = st.detail.empty() ? st.reason : st.detail;
        CliOut_line(stderr, CliTr("pathmend-cli: cannot read the rules file %s: %s"), args.rules,
                    st.reason == host.reasonText(CliReason_TooLarge) ? std::string(CliTr("larger than 16 MiB")) : reason);
        return false;
    }
    std::vector<PathmendRules_Problem> problems;
    if (!PathmendRules_parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                             args.wholeNames, rules, &problems)) {
        for (const PathmendRules_Problem& p : problems)
            CliOut_line(stderr, "pathmend-cli: %s:%d: %s", args.rules, p.line, why(p));
        CliOut_line(stderr, CliTr("pathmend-cli: the rules file %s was refused; nothing was done"), args.rules);
        return false;
    }
    for (const Pathmend_Pair& p : rules->pairs()) {
        CliHost_noteTyped(p.before);
        CliHost_noteTyped(p.after);
    }
    return true;
}

std::string CliRules_name(const Pathmend_Pair& pair)
{
    const std::string texts = pair.before + CP_TEXT(" → ") + pair.after;
    return pair.line ? CliTr_put(CliTr("line %s (%s)"), {std::to_string(pair.line), texts}) : texts;
}

bool CliRules_write(const std::string& path, const std::string& heading, const std::vector<CliRules_Written>& pairs,
                    std::string* why)
{
    std::string text = "# " + heading + "\n";
    for (const CliRules_Written& w : pairs) {
        std::string line;
        if (!PathmendRules_line(w.pair, &line)) {
            *why = TEXT_N("a pair has no line of its own in a rules file (a tab, a line end, or no UTF-8 form)");
            return false;
        }
        text += "# " + w.support + "\n" + line + "\n";
    }
    return CliPlatform_get().writeFile(path, text, why);
}
