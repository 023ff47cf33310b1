// The shortcuts a listing finds, as pathmend-cli reports them: the same candidates and the same
// rule as the dialog (a shortcut without a file-system target is left out), but a shortcut that
// cannot be opened, or whose path is too long to open, is reported with the reason and the
// listing goes on, as a script wants.
#pragma once
#include <string>
#include <vector>

struct CliEntry {
    std::string path;   // full Windows path
    std::string entry;  // "relative path → target", as the dialog shows it
    std::string rel;
    std::string target;
};

// A shortcut that cannot be opened: the message every host shows, and why on this one.
struct CliUnopenable {
    std::string message; // "%s が開けません" with the shortcut's whole path
    std::string reason;  // "read-only", "name too long"... (empty when the host does not know)
    std::string detail;  // the failing step and the system's error text, UTF-8
};

struct CliListing {
    std::vector<CliEntry> entries; // in the order the search found them
    std::vector<CliUnopenable> unopenable;
};

// The unopenable record of the shortcut whose error 998 was just caught, with the host's reason.
CliUnopenable CliListing_unopenable(const char* message);
// "message (reason)", the line a person reads.
std::string CliListing_unopenableText(const CliUnopenable& u);
// The same as one JSON object ("status":"unopenable", message, reason, detail).
std::string CliListing_unopenableJson(const CliUnopenable& u);

void CliListing_collect(const std::string& folder, bool subtree, CliListing* out);
// Indexes of entries in the dialog's sort order.
std::vector<size_t> CliListing_sorted(const CliListing& listing);
