// The shortcuts a listing finds, as pathmend-cli reports them: the same candidates and the same
// rule as the dialog (a shortcut without a file-system target is left out), but a shortcut that
// cannot be opened is reported and the listing goes on, as a script wants.
#pragma once
#include <string>
#include <vector>

struct CliEntry {
    std::string path;   // full Windows path
    std::string entry;  // "relative path → target", as the dialog shows it
    std::string rel;
    std::string target;
};

struct CliListing {
    std::vector<CliEntry> entries; // in the order the search found them
    std::vector<std::string> unopenable; // the "%s が開けません" messages
};

void CliListing_collect(const std::string& folder, bool subtree, CliListing* out);
// Indexes of entries in the dialog's sort order.
std::vector<size_t> CliListing_sorted(const CliListing& listing);
