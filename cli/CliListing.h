// The shortcuts a listing finds, as pathmend-cli reports them: the same candidates and the same
// rule as the dialog (a shortcut without a file-system target is left out), but a shortcut that
// cannot be opened, or whose path is too long to open, is reported with the reason and the
// listing goes on, as a script wants. So is each entry the walk passed over that would have been
// a candidate, or under --subfolders a folder (a link the link rule does not follow, a name no
// Windows path can hold, a folder past the path limit): an unopenable entry of its own, named
// once with the reason, so that every listing, fix and check counts it where it counts what it
// could not open, in the lines and words scripts already read.
//
// A listing may hold hundreds of thousands of entries, so they are kept packed (CliEntries): each
// shortcut's path and entry text once, in large blocks, with the relative path and the target
// as spans of the entry text. A CliEntry with its own strings is made only when one is asked for.
#pragma once
#include "cli/JsonLine.h"
#include "pathfs/FileSys.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct CliEntry {
    std::string path;   // full Windows path
    std::string entry;  // "relative path → target", as the dialog shows it
    std::string rel;
    std::string target;
};

class CliEntries {
public:
    // entry holds the relative path in its first relLen bytes and the target from targetAt on.
    void add(std::string_view path, std::string_view entry, size_t relLen, size_t targetAt);
    size_t size() const { return m_spans.size(); }
    bool empty() const { return m_spans.empty(); }
    std::string_view path(size_t i) const { return {m_spans[i].text, m_spans[i].pathLen}; }
    std::string_view entry(size_t i) const { return {m_spans[i].text + m_spans[i].pathLen + 1, m_spans[i].entryLen}; }
    std::string_view rel(size_t i) const { return entry(i).substr(0, m_spans[i].relLen); }
    std::string_view target(size_t i) const { return entry(i).substr(m_spans[i].targetAt); }
    CliEntry operator[](size_t i) const;

    class Iterator {
    public:
        Iterator(const CliEntries* all, size_t i) : m_all(all), m_i(i) {}
        CliEntry operator*() const { return (*m_all)[m_i]; }
        Iterator& operator++() { return ++m_i, *this; }
        bool operator!=(const Iterator& o) const { return m_i != o.m_i; }

    private:
        const CliEntries* m_all;
        size_t m_i;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

private:
    // A path has fewer than 260 bytes and an entry text fewer than 530, so 16 bits hold each length.
    struct Span {
        const char* text; // path, NUL, entry text, NUL
        uint16_t pathLen, entryLen, relLen, targetAt;
    };
    enum { BlockSize = 64 * 1024 };
    std::deque<Span> m_spans; // grows by small blocks: no copy and little spare room
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_free = 0; // bytes left in the last block
};

// A shortcut that cannot be opened: the message every host shows, and why on this one.
struct CliUnopenable {
    std::string message; // "%s が開けません" with the shortcut's whole path
    std::string reason;  // "read-only", "name too long"... (empty when the host does not know)
    std::string detail;  // the failing step and the system's error text, UTF-8
    bool passedOver = false; // an entry the walk did not take, not a shortcut that failed to open
    std::string path = {};   // the shortcut's whole path, which the line in the user's language names
};

struct CliListing {
    CliEntries entries; // in the order the search found them
    std::vector<CliUnopenable> unopenable;
};

// The unopenable record of the shortcut at path whose error 998 was just caught, with the host's
// reason; where the host gave none (the shortcut service refused the path before any host step),
// the reason found from the path, never an empty one.
CliUnopenable CliListing_unopenable(const char* message, const std::string& path);
// The unopenable record of an entry a walk passed over (FileSys_passOver).
CliUnopenable CliListing_passedOver(const FileSys_PassedOver& p);
// "path cannot be opened (reason)" in the user's language, the line a person reads: a read-only
// or immutable file "cannot be changed", a permission refusal "cannot be accessed".
std::string CliListing_unopenableText(const CliUnopenable& u);
// The same as one JSON object ("status":"unopenable", message, reason, detail).
JsonLine CliListing_unopenableJson(const CliUnopenable& u);
// Its line on standard output, as JSON or as "unopenable: " and the text.
void CliListing_reportUnopenable(bool json, const CliUnopenable& u);

// Called with each shortcut's path as it joins the listing, right after its read, while what
// the read found of it is still at hand (CCliPlatform::lastRead).
using CliListing_Listed = std::function<void(const char* path)>;
void CliListing_collect(const std::string& folder, bool subtree, CliListing* out, const CliListing_Listed& listed = {});
// Indexes of entries in the dialog's sort order.
std::vector<size_t> CliListing_sorted(const CliListing& listing);
