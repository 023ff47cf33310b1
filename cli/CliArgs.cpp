// Option parsing for pathmend-cli. Options may stand anywhere after the command; "--" ends them,
// so a folder named "--dry-run" can still be given. --before and --after take the next argument
// as it is, even an empty one or one starting with a dash: prefixes are often odd strings.
// Each option may be given once (--search once per folder): a second --before would otherwise
// silently win over the first, and the user meant one of them.
#include "cli/CliArgs.h"

#include "cli/CliLanguage.h"
#include "cli/CliNearest.h"
#include "cli/CliText.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#ifndef PATHMEND_VERSION
#error "PATHMEND_VERSION comes from project() in the top-level CMakeLists.txt"
#endif
// Turns the command line into a CliArgs record, or into one translated message saying why it
// cannot. The work has two stages: CliArgs_parse walks the words once, with takeOption and its
// helpers filling fields and moving the shared index past the values they use; checkCommand then
// judges the whole record. An option may come before the command, so whether it belongs to that
// command is settled only in the second stage. Each step reports failure by setting *error and
// returning false, and the first failure ends the parse. Fields are set where an option speaks and
// never reset, so the caller's defaults stand otherwise, and a failed parse leaves the record half
// filled.
const char* const CliArgs_version = PATHMEND_VERSION;

// The help, a section a text, so that a change to one leaves the others' translations standing.
const char* const CliArgs_help[] = {
    TEXT_N("Usage:\n"
           "  pathmend-cli list [--subfolders] [--json] [--quiet] [--timeout SECONDS] [--links WHICH]\n"
           "      [--report PATH] FOLDER\n"
           "  pathmend-cli fix [--subfolders] [--dry-run] [--json] [--quiet] [--also FIELDS]\n"
           "      [--whole-names] [--timeout SECONDS] [--links WHICH] [--report PATH]\n"
           "      {--before TEXT --after TEXT | --rules FILE} FOLDER\n"
           "  pathmend-cli show [--timeout SECONDS] [--drives] FILE...\n"
           "  pathmend-cli undo [--json] [--quiet] [--timeout SECONDS] [BATCH]\n"
           "  pathmend-cli journal [--json] [--timeout SECONDS]\n"
           "  pathmend-cli check [--subfolders] [--json] [--quiet] [--timeout SECONDS] [--links WHICH]\n"
           "      [--report PATH] [--rules FILE [--whole-names]] FOLDER\n"
           "  pathmend-cli suggest [--subfolders] [--quiet] [--weak] [--timeout SECONDS]\n"
           "      [--links WHICH] [--write-rules FILE] --search DIR... FOLDER\n"
           "  pathmend-cli report [--json] FOLDER|FILE...\n"
           "\n"),
    TEXT_N("pathmend-cli --version prints the version, --help this text.\n"
           "\n"),
    TEXT_N("list   shows each shortcut in FOLDER (with --subfolders, also below it) as\n"
           "       \"relative path → target\", sorted as the dialog sorts them. Shortcuts without a\n"
           "       file-system target are left out; one that cannot be opened is reported on\n"
           "       standard error and the listing goes on.\n"),
    TEXT_N("fix    gives every listed shortcut whose target begins with TEXT of --before (ASCII\n"
           "       letters in any case) the target --after + the rest of the old target, but only\n"
           "       where that new target exists. One line per matching shortcut (changed, missing\n"
           "       or unopenable), then the three counts. --dry-run writes nothing.\n"
           "       --also working-dir,icon also moves the working folder and the icon file where\n"
           "       they begin with TEXT and the moved path exists. --whole-names lets TEXT match\n"
           "       only where a name ends (C:\\App then leaves C:\\Apps2\\... alone).\n"),
    TEXT_N("       --rules FILE applies many pairs in one walk, one batch and one undo: FILE\n"
           "       holds a line \"BEFORE<tab>AFTER\" per pair (UTF-8, # comments, a third\n"
           "       column whole-names for that pair alone), each checked as --before and\n"
           "       --after are; each shortcut takes the pair with the longest BEFORE that\n"
           "       begins its target. A bad line refuses the file with its line number.\n"),
    TEXT_N("show   prints everything read from each shortcut FILE as one JSON object per line;\n"
           "       --drives prints the drive table and the shares in use instead.\n"),
    TEXT_N("undo   gives back the old image of each shortcut that batch BATCH of the journal\n"
           "       rewrote (default: the last fix not undone yet), where the file still holds\n"
           "       what the batch wrote; one changed since is named and left alone, and so is\n"
           "       a link the link rule does not follow or a record outside the batch's folder.\n"),
    TEXT_N("journal lists the journal's batches: id, time, kind, what each changed and how it\n"
           "       ended, its size in bytes, folder, before → after.\n"),
    TEXT_N("check  names each shortcut whose target is not there: missing (its drive or share\n"
           "       answers, the file is gone) or unreachable (the drive or share is not mapped,\n"
           "       does not answer within --timeout, or is mounted but its server is gone; tried\n"
           "       once per drive or share), then a summary by shared folder. Exit status 1 when\n"
           "       any is broken.\n"),
    TEXT_N("       --rules FILE: which broken shortcuts each pair of FILE would fix (its new\n"
           "       target is there) and which would stay broken.\n"),
    TEXT_N("--timeout SECONDS (every command; 3 unless given): how long a network drive, share\n"
           "       or mount may take to answer when it is first touched. One that does not is not\n"
           "       touched again in that run: its folders and targets end with \"did not answer\n"
           "       within N s\".\n"),
    TEXT_N("suggest looks for the broken shortcuts' targets by name (and by the size and time\n"
           "       the shortcut recorded) under each --search DIR (Windows or host paths, as\n"
           "       FOLDER), and proposes the before/after pairs that explain the most of them,\n"
           "       best first, each as the fix command to run. A pair needs more than one\n"
           "       file's name: more files, or a recorded size or time that agrees.\n"),
    TEXT_N("       --write-rules FILE also writes every such pair (weak ones too with --weak)\n"
           "       into FILE as a rules file for fix --rules, each after a comment with its\n"
           "       support.\n"),
    TEXT_N("--report PATH (list, fix, check): also writes each shortcut's line, with the fields\n"
           "       of --json, and a summary of the run (its counts and exit status) to PATH,\n"
           "       every line with the run's id, the machine, the user and the start time (UTC).\n"
           "       A folder PATH (or one ending with /) gets a file of its own per run,\n"
           "       MACHINE_USER_TIME_RUN.jsonl: the form for a share many machines write. Any\n"
           "       other PATH is appended to, the run's lines in one write under a lock. The\n"
           "       report is written once the work is done; where it cannot be, a warning\n"
           "       says why and the exit status is 1 (when it would have been 0).\n"),
    TEXT_N("report sums the reports in each FOLDER (its *.jsonl files) and FILE: per machine and\n"
           "       in all, the runs, changed, missing and unopenable shortcuts and the failed\n"
           "       runs (exit status 2 or more, or cut short with no summary), each machine's\n"
           "       last run and the machines whose last run failed. A line that is not whole\n"
           "       is named and not counted. Exit status 1 when a machine's last run failed or\n"
           "       a line was damaged.\n"),
    TEXT_N("--json gives list, fix, undo, journal, check and report as one JSON object per line.\n"),
    TEXT_N("--quiet: no progress line. Without it, a command that runs past a second on a\n"
           "       terminal shows its counts, rate and current folder on standard error.\n"),
    TEXT_N("--weak (suggest): also give the fix command of a pair that only one file's name\n"
           "       supports (no second file, no recorded size or time agreeing); such a pair\n"
           "       is marked weak and shown without it otherwise.\n"),
    TEXT_N("Names are shown with controls, bytes not valid in the locale's encoding and the\n"
           "characters that reorder or hide text escaped (\\x1B, \\xFF, \\u202E); --json keeps the\n"
           "exact bytes of such a name in a \"<field>_bytes\" field (the manual page says more).\n"
           "\n"),
    TEXT_N("FOLDER and FILE are Windows paths (C:\\Users\\me\\Desktop, \\\\SERVER\\SHARE\\dir) or host\n"
           "paths (/mnt/users/me/Desktop).\n"
           "\n"),
    TEXT_N("Links and names below FOLDER\n"
           "  --links owner (the default) follows a symbolic link below FOLDER (to a folder, or\n"
           "  to a shortcut) where its owner is the user running pathmend-cli or owns what it\n"
           "  leads to, as the kernel's protected-symlinks rule reasons: a Wine prefix's\n"
           "  Desktop link into its user's home is followed, a link another user planted into\n"
           "  a folder of yours is not. --links never follows none, --links always every one.\n"
           "  FOLDER itself, and the drive table's links, are always followed. Each link not\n"
           "  followed, each name no Windows path can hold (one with \\ < > : \" | ? * or a\n"
           "  control character, or that the code page cannot spell) and, with --subfolders,\n"
           "  each folder past the 259-byte path limit is reported with the reason as a\n"
           "  shortcut that cannot be opened, and counted as one (suggest: as passed over).\n"
           "\n"),
    TEXT_N("Drives and shares\n"
           "  Paths are mapped as Wine maps them, through a drive table: the folder\n"
           "  $WINEPREFIX/dosdevices, else ~/.wine/dosdevices, holds a symlink per drive\n"
           "  (c: -> a host folder) and one per share under unc/ (unc/SERVER/SHARE -> the host\n"
           "  folder of \\\\SERVER\\SHARE). Without a drive table only Z: is mapped, to /. A host\n"
           "  path maps back through the drive or unc/ entry whose folder holds it.\n"
           "  Shares the machine has mounted are found by themselves: SMB/CIFS and NFS mounts\n"
           "  (//server/share, server:/export), FUSE SMB clients (smbnetfs's MOUNT/SERVER/SHARE,\n"
           "  others whose mount names //server/share) and GVfs's SMB mounts ($XDG_RUNTIME_DIR/gvfs,\n"
           "  else ~/.cache/gvfs; of several users' mounts of one share the caller's, under sudo\n"
           "  SUDO_UID's, and the choice is told); an entry under unc/ comes first.\n"
           "  Network places (SMB, NFS and other network file systems, FUSE mounts, automounts)\n"
           "  are first asked by a child process, given --timeout to answer; the rest of this\n"
           "  machine's file systems are used directly. Only the drives and shares a command\n"
           "  needs are touched. A drive whose symlink leads into unc/\n"
           "  (m: -> unc/FILESRV/Public) or into a mounted share is a mapped network drive:\n"
           "  shortcuts fixed to it record its share, as Windows records it.\n"
           "  When a folder or a new target cannot be mapped, the reason and the drive table\n"
           "  in use are printed on standard error.\n"
           "\n"),
    TEXT_N("Example: the file server FILESRV holds the users' desktops in its share Users,\n"
           "mounted here at /mnt/users (//filesrv/Users in the mount table). Their shortcuts\n"
           "point to \\\\FILESRV\\Public\\Tools\\...; the share Public moved to NEWSRV, reachable\n"
           "here at /srv/public. Tell the drive table, map the share as M:, look, then fix:\n"
           "  mkdir -p ~/.wine/dosdevices/unc/NEWSRV\n"
           "  ln -s /srv/public ~/.wine/dosdevices/unc/NEWSRV/Public\n"
           "  ln -s unc/NEWSRV/Public ~/.wine/dosdevices/m:\n"
           "  pathmend-cli list -s /mnt/users\n"
           "  pathmend-cli fix -s --dry-run --before '\\\\FILESRV\\Public\\' --after 'M:\\' /mnt/users\n"
           "M: is a mapped drive then: the shortcuts record its share \\\\NEWSRV\\Public, as Windows\n"
           "does. With --after '\\\\NEWSRV\\Public\\' they name the share itself. Were the share\n"
           "mounted (//newsrv/Public in the mount table), the first two lines would not be needed.\n"
           "\n"),
    TEXT_N("Journal\n"
           "  Every fix and undo notes each shortcut's old image before rewriting it, in\n"
           "  $XDG_STATE_HOME/pathmend/journal (else ~/.local/state/pathmend/journal). The\n"
           "  oldest batches go once it is larger than PATHMEND_JOURNAL_LIMIT (bytes, or with\n"
           "  K, M or G; default 512M, two fixes of 100,000 shortcuts; 0 turns the journal\n"
           "  off). A fix that will push batches out names them first. A dry run notes nothing.\n"
           "  It is used only where the running user alone controls it (owner, no write for\n"
           "  group or others, no symbolic link; the folders above root's or that user's);\n"
           "  under sudo -E or su without -, set XDG_STATE_HOME or use sudo -i or su -.\n"
           "\n"),
    TEXT_N("Exit status: 0 when everything asked for was done; 1 when some shortcut was missing\n"
           "or could not be opened; 2 for bad usage or a folder that does not exist.\n"
           "undo: 1 also when a shortcut changed since or no fix is left to undo; 2 for a BATCH\n"
           "the journal does not hold. fix, undo, journal: 3 when the journal cannot be used\n"
           "(nothing was done). fix, undo: 130 when stopped by Ctrl+C or SIGTERM (the open\n"
           "work settled, the counts printed).\n"),
};
// Counted from the array itself, so a section added to or taken from the help needs no second
// edit. This has to stay in the file that defines the array, where its size is known.
const size_t CliArgs_helpSections = sizeof CliArgs_help / sizeof CliArgs_help[0];
namespace {
// Takes the word after the option at *i and leaves *i on that word, so that the ++i of the loop in
// CliArgs_parse goes on behind it. With the words fix --before -x and *i on --before, *out becomes
// "-x" and *i moves up by one. The word is not looked at, so even "--" is taken as a value here
// and does not end the options.
bool takeValue(int argc, char** argv, int* i, std::string* out, bool* seen, std::string* error)
{
    // The option is the last word. *i has not moved yet, so the message can name the option as it
    // was typed.
    if (*i + 1 >= argc) {
        *error = CliTr_put(CliTr("%s needs a value"), {argv[*i]});
        return false;
    }
    *out = argv[++*i];
    *seen = true;
    return true;
}

// --also FIELD[,FIELD], --search DIR (again for each folder), --timeout SECONDS.
bool takeListed(int argc, char** argv, int* i, CliArgs* args, std::string* error)
{
    // The name has to be copied before takeValue moves *i on to the value. The local seen only
    // satisfies takeValue: these options leave their own marks in the record (searches, timeoutSet
    // and the two also flags).
    std::string option = argv[*i], value;
    bool seen = false;
    if (!takeValue(argc, argv, i, &value, &seen, error))
        return false;
    // The one option that may come again; takeOption leaves it out of its check for doubles, and
    // the folders gather here in the order given.
    if (option == "--search") {
        args->searches.push_back(value);
        return true;
    }
    if (option == "--timeout") {
        // strtod stops at the first character it cannot use, so end must reach the closing zero:
        // "3s" leaves end on the s and is refused. An empty value needs its own test, since end
        // then stands on the closing zero although no number was read.
        char* end = nullptr;
        double s = std::strtod(value.c_str(), &end);
        // Written as the negation of the good range so that "nan" is refused too: every comparison
        // with it is false. "inf" fails at the upper limit.
        if (value.empty() || *end || !(s > 0 && s <= 3600)) {
            *error = CliTr("--timeout needs a number of seconds from 0 to 3600");
            return false;
        }
        // Rounded to the nearest millisecond, but never down to 0, as the smallest accepted values
        // would be: 2.5 gives 2500, while 0.0001 gives int(0.6) = 0 and so becomes 1. The largest,
        // 3600000, fits an int with ease.
        args->timeoutMs = int(s * 1000 + 0.5) > 0 ? int(s * 1000 + 0.5) : 1;
        args->timeoutSet = true;
        return true;
    }
    // What is left by now is --also. The test is <= and not <, so that an empty value, or the
    // empty piece behind a last comma, still goes through the loop once and is refused as an
    // unknown field instead of being passed over.
    for (size_t at = 0; at <= value.size();) {
        size_t comma = value.find(',', at);
        std::string field = value.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        // Each piece must match exactly, without spaces around it. Naming a field twice in one
        // list does no harm, as it sets the same flag again.
        if (field == "working-dir")
            args->alsoWorkingDir = true;
        else if (field == "icon")
            args->alsoIcon = true;
        else {
            *error = CliTr_put(CliTr("--also takes working-dir and icon, not \"%s\""), {field});
            return false;
        }
        // One past the end is what stops the loop; size() itself would give one more round with an
        // empty field. For "working-dir,icon" (16 characters) the comma is at 11, so at becomes
        // 12, then 17, and the loop ends.
        at = comma == std::string::npos ? value.size() + 1 : comma + 1;
    }
    return true;
}

// The options, long forms first as a guess names them.
const std::vector<std::string> kOptions = {
    "--subfolders", "--dry-run", "--json",   "--help",    "--version", "--before", "--after", "--whole-names",
    "--drives",     "--links",   "--also",   "--search",  "--timeout", "--quiet",  "--weak",  "--report",
    "--rules",      "--write-rules"};
// Serves both the test for a known command and the guess for a mistyped one. A name added here
// gets the rules at the end of checkCommand unless it is given its own: exactly one FOLDER, and
// none of the options tied to other commands.
const std::vector<std::string> kCommands = {"list", "fix", "show", "undo", "journal", "check", "suggest", "report"};

// Wraps a finished message in a second one that adds the nearest known word. Where CliNearest_of
// returns an empty string, the message goes out unchanged.
std::string withGuess(const std::string& message, const std::string& word, const std::vector<std::string>& known)
{
    const std::string guess = CliNearest_of(word, known);
    return guess.empty() ? message : CliTr_put(CliTr("%s (did you mean %s?)"), {message, guess});
}

// The long form of a short option, so that -s after --subfolders is the same option twice.
std::string longForm(const char* a)
{
    // Whole words are compared, so short options cannot be run together: "-sn" matches none of the
    // three and is refused later as unknown.
    if (!std::strcmp(a, "-s"))
        return "--subfolders";
    if (!std::strcmp(a, "-n"))
        return "--dry-run";
    if (!std::strcmp(a, "-h"))
        return "--help";
    // Anything else passes as it is, unknown words included; takeOption looks them up.
    // "--before=X" is such a word: a value has to be a word of its own.
    return a;
}

// Handles one option in a fixed order: bring the name to its long form, look it up, note it as
// given, then set its field. *i moves only for an option that takes a value. Messages made here
// use the long form, so "-s -s" is answered with --subfolders.
bool takeOption(int argc, char** argv, int* i, CliArgs* args, std::set<std::string>* seen, std::string* error)
{
    // The pointer a looks into this string, so the string has to live, unchanged, until the
    // function returns.
    const std::string name = longForm(argv[*i]);
    const char* a = name.c_str();
    // This lookup must come before the chain below, whose last branch hands every name it does not
    // know to takeListed, and that reads whatever is neither --search nor --timeout as --also. A
    // new option therefore needs both an entry in kOptions and a branch of its own.
    if (std::find(kOptions.begin(), kOptions.end(), name) == kOptions.end()) {
        *error = withGuess(CliTr_put(CliTr("unknown option %s"), {name}), name, kOptions);
        return false;
    }
    // insert gives false in second when the name is already in the set, so one call both asks and
    // notes. --search never reaches the insert, since the && stops before it.
    if (name != "--search" && !seen->insert(name).second) {
        *error = CliTr_put(CliTr("%s is given twice; give it once"), {name});
        return false;
    }
    // Plain switches set their flag and run on to the return at the end; options with a value hand
    // back the result of takeValue directly, unless the value itself has to be checked first.
    if (!std::strcmp(a, "--subfolders"))
        args->subfolders = true;
    else if (!std::strcmp(a, "--dry-run"))
        args->dryRun = true;
    else if (!std::strcmp(a, "--json"))
        args->json = true;
    else if (!std::strcmp(a, "--help"))
        args->help = true;
    else if (!std::strcmp(a, "--version"))
        args->version = true;
    else if (!std::strcmp(a, "--quiet"))
        args->quiet = true;
    else if (!std::strcmp(a, "--weak"))
        args->weak = true;
    else if (!std::strcmp(a, "--before"))
        return takeValue(argc, argv, i, &args->before, &args->hasBefore, error);
    else if (!std::strcmp(a, "--after"))
        return takeValue(argc, argv, i, &args->after, &args->hasAfter, error);
    else if (!std::strcmp(a, "--rules"))
        return takeValue(argc, argv, i, &args->rules, &args->hasRules, error);
    else if (!std::strcmp(a, "--write-rules"))
        return takeValue(argc, argv, i, &args->writeRules, &args->hasWriteRules, error);
    else if (!std::strcmp(a, "--whole-names"))
        args->wholeNames = true;
    else if (!std::strcmp(a, "--drives"))
        args->drives = true;
    else if (!std::strcmp(a, "--report")) {
        if (!takeValue(argc, argv, i, &args->report, &args->reportSet, error))
            return false;
        // takeValue accepts an empty word, which is a sound prefix for --before but no path to
        // write to, so it is refused here.
        if (args->report.empty()) {
            *error = CliTr("--report needs a file or a folder");
            return false;
        }
    } else if (!std::strcmp(a, "--links")) {
        if (!takeValue(argc, argv, i, &args->links, &args->linksSet, error))
            return false;
        // Only these three spellings pass, in lower case. linksSet is kept beside the value so
        // that checkCommand can tell a typed --links from an untouched default, even where both
        // hold the same word.
        if (args->links != "never" && args->links != "owner" && args->links != "always") {
            *error = CliTr_put(CliTr("--links takes never, owner or always, not \"%s\""), {args->links});
            return false;
        }
    } else
        return takeListed(argc, argv, i, args, error);
    return true;
}

// Either slash counts, so 'D:/' and 'E:\' agree with each other. An empty string has no separator,
// and the test for it must come first because back() must not be called on an empty string.
bool endsWithSeparator(const std::string& s) { return !s.empty() && (s.back() == '\\' || s.back() == '/'); }

// --before 'D:\Apps\' with --after 'E:\Programs' makes E:\ProgramsPutty\..., and the other way
// round E:\Programs\\Putty\..., which no file is: both end with a separator, or neither does.
bool separatorsAgree(const CliArgs& args, std::string* error)
{
    // Only the last characters are compared, and two equal answers are enough, whether both are
    // yes or both no. This runs on a typed pair alone.
    const bool b = endsWithSeparator(args.before), a = endsWithSeparator(args.after);
    if (a == b)
        return true;
    // From here on exactly one side ends with a separator. The names are sorted by that, not by
    // before and after, so that one message serves both cases.
    const std::string& with = b ? args.before : args.after;
    const std::string& without = b ? args.after : args.before;
    const char* withName = b ? "--before" : "--after";
    const char* withoutName = b ? "--after" : "--before";
    // The two ways out that the message offers. For 'D:\Apps\' and 'E:\Programs', added is
    // 'E:\Programs\' and cut is 'D:\Apps'. The separator is copied from the side that has it, so a
    // slash is answered with a slash. That side cannot be empty, so back() and size() - 1 are
    // valid.
    const std::string added = without + with.back(), cut = with.substr(0, with.size() - 1);
    *error = CliTr_put(CliTr("%s %s ends with a separator and %s %s does not: give %s %s, or %s %s"),
                       {withName, CliText_shellWord(with), withoutName, CliText_shellWord(without), withoutName,
                        CliText_shellWord(added), withName, CliText_shellWord(cut)});
    return false;
}

// Shared by undo and journal, which work on the journal and take no FOLDER. checkCommand has
// already refused --drives, --links, --report, --rules and --write-rules for them before it calls
// this.
bool checkJournalCommand(const CliArgs& args, std::string* error)
{
    const std::string& c = args.command;
    // undo without a BATCH passes, since the operand is optional; for journal even one operand is
    // too many.
    if (args.operands.size() > (c == "undo" ? 1u : 0u)) {
        *error = c == "undo" ? CliTr("undo takes at most one BATCH") : CliTr("journal takes no operand");
        return false;
    }
    if (args.subfolders || args.hasBefore || args.hasAfter || args.dryRun) {
        *error = CliTr_put(CliTr("--subfolders, --before, --after and --dry-run do not belong to %s"), {c});
        return false;
    }
    return true;
}

// report sums reports: it takes their folders and files, and --json, --quiet alone.
bool checkReportCommand(const CliArgs& args, std::string* error)
{
    // No upper limit: folders and files may be mixed in any number. Whether they exist is not
    // asked here.
    if (args.operands.empty()) {
        *error = CliTr("report needs at least one FOLDER or FILE of reports");
        return false;
    }
    // Holds only options that checkCommand has not yet refused: --drives, --links, --report,
    // --rules and --write-rules were turned away before this call.
    if (args.subfolders || args.hasBefore || args.hasAfter || args.dryRun || args.weak || !args.searches.empty() ||
        args.alsoWorkingDir || args.alsoIcon || args.wholeNames) {
        *error = CliTr("report takes --json and --quiet, and folders or files of reports");
        return false;
    }
    return true;
}

// Judges the record as a whole and changes nothing in it. The tests run from the command's name,
// through options that belong to a few commands, to operands and pairs. The order decides which
// message a user with several mistakes sees, and later tests lean on what earlier ones have ruled
// out.
bool checkCommand(const CliArgs& args, std::string* error)
{
    const std::string& c = args.command;
    // An empty command means that no word was left for it, which gets its own message, without a
    // guess.
    if (std::find(kCommands.begin(), kCommands.end(), c) == kCommands.end()) {
        *error = c.empty() ? CliTr("no command given") : withGuess(CliTr_put(CliTr("unknown command %s"), {c}), c, kCommands);
        return false;
    }
    // One test for two mistakes, told apart by the message: "show --drives a.lnk" has a FILE too
    // many, "list --drives DIR" has the wrong command.
    if (args.drives && (c != "show" || !args.operands.empty())) {
        *error = c == "show" ? CliTr("show --drives takes no FILE") : CliTr("--drives belongs to show");
        return false;
    }
    // Asks whether the option was typed, not what it holds, so "--links owner" is refused for show
    // as well although it names the default.
    if (c != "list" && c != "fix" && c != "check" && c != "suggest" && args.linksSet) {
        *error = CliTr("--links belongs to list, fix, check and suggest");
        return false;
    }
    if (c != "list" && c != "fix" && c != "check" && args.reportSet) {
        *error = CliTr("--report belongs to list, fix and check");
        return false;
    }
    // After this test hasRules can only be true for fix or check, which the tests further down
    // rely on.
    if (args.hasRules && c != "fix" && c != "check") {
        *error = CliTr("--rules belongs to fix and check");
        return false;
    }
    if (args.hasWriteRules && c != "suggest") {
        *error = CliTr("--write-rules belongs to suggest");
        return false;
    }
    // These commands, and report below, must leave before the test for exactly one FOLDER: journal
    // has no operand, undo may have none, and report may have many.
    if (c == "undo" || c == "journal")
        return checkJournalCommand(args, error);
    if (c == "report")
        return checkReportCommand(args, error);
    // show needs a FILE unless --drives was given; list, fix, check and suggest take one operand,
    // no more and no fewer. An unquoted folder name with a space ends here too: "list /mnt/My
    // Files" arrives as two operands.
    if (c == "show" ? args.operands.empty() && !args.drives : args.operands.size() != 1) {
        *error = c == "show" ? CliTr("show needs at least one FILE") : CliTr_put(CliTr("%s needs exactly one FOLDER"), {c});
        return false;
    }
    // Either half of a typed pair is enough to clash with a rules file. Past this point a command
    // with --rules has no typed pair at all.
    if (args.hasRules && (args.hasBefore || args.hasAfter)) {
        *error = CliTr("--rules and --before/--after do not go together: the pairs are the file's, or the one typed");
        return false;
    }
    // Asks the flags and not the texts, because an empty --before or --after is a value the user
    // may well have meant.
    if (c == "fix" && !args.hasRules && !(args.hasBefore && args.hasAfter)) {
        *error = CliTr("fix needs --before TEXT and --after TEXT, or --rules FILE");
        return false;
    }
    // Needs the test above, which makes sure that both halves were given. With --rules there is no
    // typed pair to compare, so it is left out.
    if (c == "fix" && !args.hasRules && !separatorsAgree(args, error))
        return false;
    if (c != "suggest" && args.weak) {
        *error = CliTr("--weak belongs to suggest");
        return false;
    }
    // check --rules takes --whole-names for the file's pairs as fix does.
    if (c != "fix" && (args.hasBefore || args.hasAfter || args.dryRun || args.alsoWorkingDir || args.alsoIcon ||
                       (args.wholeNames && !(c == "check" && args.hasRules)))) {
        *error = CliTr("--before, --after, --dry-run, --also and --whole-names belong to fix");
        return false;
    }
    // True when exactly one side holds: suggest without a folder to search, or a folder to search
    // with another command. For list with --search it reads false != true, and the second message
    // is chosen.
    if ((c == "suggest") != !args.searches.empty()) {
        *error = c == "suggest" ? CliTr("suggest needs at least one --search DIR") : CliTr("--search belongs to suggest");
        return false;
    }
    return true;
}
} // namespace

// Returns true with the record filled, or false with *error set. Words that are not options fill
// the command first and the operands after it, in the order typed, wherever options stand between
// them.
bool CliArgs_parse(int argc, char** argv, CliArgs* args, std::string* error)
{
    bool optionsEnded = false;
    // Holds the long names of the options met so far. It lives for one call, so no parse sees
    // another's options.
    std::set<std::string> seen;
    // Starts at 1 because argv[0] is the program's name. takeOption gets the index by address and
    // may move it one further, over a value.
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // Only the first "--" is swallowed. Once the options have ended, a second one is a plain
        // word like any other, and so is everything that starts with a dash.
        if (!optionsEnded && !std::strcmp(a, "--"))
            optionsEnded = true;
        else if (!optionsEnded && a[0] == '-' && a[1] != 0) {
            // A lone "-" and an empty word do not come here, since an option needs a dash and at
            // least one more character; they go on as the command or as an operand.
            if (!takeOption(argc, argv, &i, args, &seen, error))
                return false;
        } else if (args->command.empty())
            args->command = a;
        else
            args->operands.push_back(a);
    }
    // --help and --version skip checkCommand, so they work without a command and beside a
    // combination that would be refused. They do not excuse mistakes found in the loop: "--help
    // --bogus" has already failed there.
    return args->help || args->version || checkCommand(*args, error);
}
