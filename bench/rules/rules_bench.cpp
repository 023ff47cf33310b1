// What a migration of many pairs costs in one walk: pathmend-cli fix --rules with 50 pairs over
// N shortcuts (PM_BENCH_N, default 20,000, in 100 folders), beside the one-pair fix of the same
// tree and the durable floor the fix benchmark divides by (bench/DurableFloor.h: each file read,
// written beside, flushed, renamed, its folder flushed), all three alternating round by round
// in one process. The figures are the medians of the per-round ratios, so that a noisy moment
// on a shared machine touches every side of a round alike.
//
// The shortcuts lead into C:\old\p<k>\f<j>.txt, k = 0..49. The table's pair k moves C:\old\p<k>
// to C:\new\p<k> (whole names, so that p1 never takes p10); the one-pair fix moves C:\new back to
// C:\old, so that every fix of a round rewrites every shortcut. What the table adds over one pair
// is its lookup per shortcut and its per-pair counts; the rest (listing, codec, checks, journal)
// is the same road, so the two ratios should be close. PM_BENCH_ROUNDS (default 5) rounds,
// PM_BENCH_DIR the file system to run on (default /tmp), PM_BENCH_KEEP keeps the tree.
#include "bench/DurableFloor.h"
#include "bench/RunProgram.h"
#include "bench/ShortcutTree.h"
#include "platform/posix/PosixNewShortcut.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
constexpr int kPairs = 50, kFilesPerPair = 20, kFolders = 100;

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string num(int i) { return std::to_string(i); }

// N shortcuts in kFolders folders below C:\tree, shortcut i to C:\old\p<i%50>\f<(i/50)%20>.txt;
// their host paths.
std::vector<std::string> makeTree(const fs::path& root, int n)
{
    for (int k = 0; k < kPairs; ++k)
        for (int j = 0; j < kFilesPerPair; ++j)
            for (const char* side : {"old", "new"}) {
                const fs::path dir = root / "c" / side / std::string("p").append(num(k));
                fs::create_directories(dir);
                std::ofstream(dir / std::string("f").append(num(j)).append(".txt")) << "x";
            }
    std::vector<std::string> hosts;
    for (int i = 0; i < n; ++i) {
        const std::string d = std::string("d").append(num(i % kFolders)),
                          name = std::string("s").append(num(i)) + ".lnk";
        const fs::path dir = root / "c/tree" / d;
        if (i < kFolders)
            fs::create_directories(dir);
        const std::string target =
            std::string("C:\\old\\p").append(num(i % kPairs)) + "\\f" + num((i / kPairs) % kFilesPerPair) + ".txt";
        std::vector<uint8_t> bytes;
        DurableFloor_check(PosixNewShortcut_image("C:\\tree\\" + d + "\\" + name, target, Lnk_NewStrings{}, &bytes).ok,
                           "cannot make a shortcut");
        hosts.push_back((dir / name).string());
        std::ofstream(hosts.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    return hosts;
}

// The table that moves every C:\<from>\p<k> to C:\<to>\p<k>.
fs::path writeTable(const fs::path& root, const char* from, const char* to)
{
    const fs::path p = root / (std::string(from) + "-to-" + to + ".tsv");
    std::ofstream out(p, std::ios::binary);
    out << "# " << kPairs << " pairs, as a server migration lists them\n";
    for (int k = 0; k < kPairs; ++k)
        out << "C:\\" << from << "\\p" << k << "\tC:\\" << to << "\\p" << k << "\twhole-names\n";
    return p;
}

// One fix, checked to have changed all n shortcuts.
void runFix(const fs::path& root, const std::vector<std::string>& pairArgs, int n)
{
    const fs::path out = root / "fix-out.txt";
    std::vector<std::string> args = {"fix", "-s"};
    args.insert(args.end(), pairArgs.begin(), pairArgs.end());
    args.push_back("C:\\tree");
    const int status = RunProgram_wait(PATHMEND_CLI, args, out.c_str());
    const std::string text = slurp(out), counts = num(n) + " changed, 0 missing, 0 unopenable\n";
    DurableFloor_check(
        status == 0 && text.size() >= counts.size() &&
            text.compare(text.size() - counts.size(), counts.size(), counts) == 0,
        ("the fix (exit status " + num(status) + ") did not change every shortcut: " +
         text.substr(text.size() > 300 ? text.size() - 300 : 0))
            .c_str());
}

double seconds(const std::chrono::steady_clock::time_point& since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

template <class F>
double timed(F f)
{
    const auto t = std::chrono::steady_clock::now();
    f();
    return seconds(t);
}
} // namespace

int main()
{
    const int n = ShortcutTree_envInt("PM_BENCH_N", 20000), rounds = ShortcutTree_envInt("PM_BENCH_ROUNDS", 5);
    const char* parent = std::getenv("PM_BENCH_DIR");
    const fs::path root =
        ShortcutTree_drive(std::string(parent && *parent ? parent : "/tmp") + "/pathmend-rules-bench-XXXXXX");
    setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    const std::vector<std::string> hosts = makeTree(root, n);
    const std::vector<std::string> table = {"--rules", writeTable(root, "old", "new").string()};
    const std::vector<std::string> onePair = {"--before", "C:\\new", "--after", "C:\\old"};
    std::printf("in %s, %d rounds, %d shortcuts in %d folders, %d pairs\n", root.c_str(), rounds, n, kFolders, kPairs);
    std::fflush(stdout); // before the fixes fork
    // Warm: the cache holds every shortcut, the journal has its first batches.
    runFix(root, table, n);
    runFix(root, onePair, n);
    std::vector<double> floors, rules, single, rulesRatio, singleRatio, rulesToSingle;
    for (int r = 0; r < rounds; ++r) {
        floors.push_back(timed([&] { DurableFloor_rewrite(hosts); }));
        rules.push_back(timed([&] { runFix(root, table, n); }));
        single.push_back(timed([&] { runFix(root, onePair, n); }));
        rulesRatio.push_back(rules.back() / floors.back());
        singleRatio.push_back(single.back() / floors.back());
        rulesToSingle.push_back(rules.back() / single.back());
    }
    std::printf("floor            %9.1f ms\n", median(floors) * 1e3);
    std::printf("fix, 50 pairs    %9.1f ms  ratio to the floor %.2fx  (%.1f us per shortcut)\n", median(rules) * 1e3,
                median(rulesRatio), median(rules) * 1e6 / n);
    std::printf("fix, one pair    %9.1f ms  ratio to the floor %.2fx  (%.1f us per shortcut)\n", median(single) * 1e3,
                median(singleRatio), median(single) * 1e6 / n);
    std::printf("50 pairs against one pair: %.2fx\n", median(rulesToSingle));
    if (std::getenv("PM_BENCH_KEEP")) {
        std::printf("tree kept in %s (WINEPREFIX %s, XDG_STATE_HOME %s)\n", (root / "c").c_str(),
                    (root / "prefix").c_str(), (root / "state").c_str());
        return 0;
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
