// The reasoning of suggest, apart from any file system: broken targets indexed by file name,
// files found under the search folders offered one at a time, and the before/after pairs that
// explain the most targets, chosen greedily.
//
// A found file is a candidate for a target when their names are equal (ASCII letters in any
// case) and, where the shortcut recorded them, the sizes are equal. A candidate whose write time
// also matches (within 2 s, FAT's step) is a strong one; a target with strong candidates uses
// only those, so a copy that kept its times beats a decoy that happens to share name and size.
// Each candidate yields one pair: the two paths with their longest common tail of names cut
// off, which is the most general prefix pair that maps this target onto this file. Pairs are
// then picked one at a time by how many targets not yet explained they explain, so a decoy
// that only explains what a better pair already explains is not offered at all.
//
// A pair needs evidence beyond one name: the targets it explains are more than one distinct
// file, or a recorded size or write time agrees for one of them. Hundreds of shortcuts to one
// %windir%\system32\calc.exe (which records no size: each PC has its own) found once in some
// tools folder are one name matched once, however many shortcuts lean on it; such a pair is
// weak, comes after every pair with evidence, and is shown so (the command offers no fix line
// for it unless asked). Support counts the shortcuts and the distinct files both.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct CliSuggest_Target {
    std::string path;       // Windows path, active code page
    uint32_t size = 0;      // 0: not recorded
    int64_t writeTime = 0;  // seconds since 1970, 0: not recorded
};

struct CliSuggest_Pair {
    std::string before, after;
    size_t explained = 0; // targets this pair explains that no better pair did
    size_t files = 0;     // the distinct files among them (shortcuts to one file count once)
    size_t of = 0;        // broken targets that begin with before (at a name's end)
    bool weak = false;    // one file, and no recorded size or time agrees: a name alone
};

class CliSuggestIndex {
public:
    // At most this many candidates are kept per target: a name found thousands of times says
    // little more than the first few dozen.
    static constexpr size_t kMaxCandidates = 64;

    explicit CliSuggestIndex(std::vector<CliSuggest_Target> targets);
    // The targets with the file name of path, null when there are none (then its facts need not
    // be asked for); valid until the next offer.
    const std::vector<uint32_t>* wanted(const char* path) const;
    // A found file with its facts, offered to the targets wanted gave for it.
    void offer(const std::vector<uint32_t>& targets, const char* path, uint32_t size, int64_t writeTime);
    // The pairs, best first, at most max of them.
    std::vector<CliSuggest_Pair> pairs(size_t max) const;
    size_t targetCount() const { return m_targets.size(); }

private:
    struct Candidate {
        std::string path;
        bool strong;   // the recorded write time agrees
        bool evidence; // the recorded size or write time agrees: more than the name
    };
    std::vector<CliSuggest_Target> m_targets;
    std::unordered_map<std::string, std::vector<uint32_t>> m_byName;
    // A bit per hash of the targets' folded names: a walk of a million files asks for each name,
    // and nearly none is wanted.
    std::vector<uint64_t> m_names = std::vector<uint64_t>((size_t(1) << 20) / 64);
    std::vector<std::vector<Candidate>> m_candidates;
    std::vector<uint32_t> m_fileOf; // each target's file: the same id for the same path, any case
};
