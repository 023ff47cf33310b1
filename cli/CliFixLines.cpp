// The fix's lines and their order.
#include "cli/CliFixLines.h"

#include "cli/CliLanguage.h"
#include "cli/CliOut.h"
#include "cli/CliHost.h"
#include "cli/CliReport.h"
#include "text/CodePage.h"

#include <cstdio>

namespace {
// rule: the line of the rules file whose pair the shortcut took, 0 when none was read.
void report(const CliArgs& args, int rule, const char* status, const CliEntry& e, const char* newTarget,
            const std::string& movedDir = "", const std::string& movedIcon = "", const std::string& warning = "")
{
    const char* workingDir = movedDir.empty() ? nullptr : movedDir.c_str();
    const char* iconFile = movedIcon.empty() ? nullptr : movedIcon.c_str();
    JsonLine j;
    j.utf8("status", status).text("shortcut", e.rel).text("path", e.path).text("old", e.target).text("new", newTarget);
    if (workingDir)
        j.text("working_dir", workingDir);
    if (iconFile)
        j.text("icon", iconFile);
    if (!warning.empty())
        j.text("warning", warning);
    if (rule)
        j.number("rule", rule);
    // Ahead of the JSON branch, so that the report gets the line in either output mode.
    CliReport_add(j);
    if (args.json) {
        CliOut_json(stdout, j);
        return;
    }
    std::string also;
    if (workingDir)
        also += CliTr_put(CliTr(" (working folder %s)"), {workingDir});
    if (iconFile)
        also += CliTr_put(CliTr(" (icon %s)"), {iconFile});
    if (!warning.empty())
        also += CliTr_put(CliTr(" (warning: %s)"), {warning});
    CliOut_line(stdout, "%s: %s: %s%s%s%s", CliTr(status), e.rel, e.target, CP_TEXT(" → "), newTarget, also);
}
} // namespace

// Each new line also gives the waiting ones a chance to go out, so few pile up while a group is
// open.
void CliFixLines::add(CliFixLine line)
{
    m_lines.push_back(std::move(line));
    print();
}

// Lines leave from the front only, and the first one still without its outcome holds back all
// behind it. With tickets 5, 0, 6 and only 6 settled nothing is printed; once 5 settles, all three
// are. The counts rise here too, so they are complete only after the last call, which Cli_fix
// makes once the group has ended.
void CliFixLines::print()
{
    // An outcome may come before its line reaches the front, so it is kept by ticket until then.
    for (CliSettled& s : CliPlatform_get().takeSettled())
        m_settled[s.ticket] = std::move(s);
    while (!m_lines.empty()) {
        CliFixLine& l = m_lines.front();
        // Ticket 0 means that no queued save is awaited.
        if (l.ticket && !settle(&l))
            return;
        printLine(l);
        m_lines.pop_front();
    }
}

bool CliFixLines::settle(CliFixLine* l)
{
    auto it = m_settled.find(l->ticket);
    if (it == m_settled.end())
        return false;
    // A refused save turns the line into an unopenable one before printLine counts it, so it never
    // enters changed.
    if (!it->second.ok) {
        l->kind = CliFixLine::Unopenable;
        l->unopenable = {l->entry.path + CP_TEXT(" が開けません"), it->second.refusal.reason, it->second.refusal.detail};
        l->unopenable.path = l->entry.path;
    }
    l->warning = it->second.warning;
    m_settled.erase(it);
    return true;
}

void CliFixLines::printLine(const CliFixLine& l)
{
    // Takes the counts of a line without a pair and is dropped; the run's totals still include
    // that line.
    CliRules_Count none;
    CliRules_Count& pair = l.pair >= 0 ? m_n->perPair[size_t(l.pair)] : none;
    const int rule = l.pair >= 0 ? m_rules.pairs()[size_t(l.pair)].line : 0;
    switch (l.kind) {
    case CliFixLine::Changed:
        ++m_n->changed;
        ++pair.changed;
        // A change with a warning is counted in both changed and warned, so the two must not be
        // added up.
        m_n->warned += !l.warning.empty();
        report(m_args, rule, m_args.dryRun ? TEXT_N("would change") : TEXT_N("changed"), l.entry, l.newTarget.c_str(),
               l.workingDir, l.iconFile, l.warning);
        break;
    case CliFixLine::Missing:
        ++m_n->missing;
        ++pair.missing;
        report(m_args, rule, TEXT_N("missing"), l.entry, l.newTarget.c_str());
        break;
    case CliFixLine::Unopenable:
        ++m_n->unopenable;
        ++pair.unopenable;
        CliListing_reportUnopenable(m_args.json, l.unopenable);
        break;
    }
}
