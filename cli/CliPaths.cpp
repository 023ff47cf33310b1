// Splitting and folding Windows paths for check and suggest.
#include "cli/CliPaths.h"

#include "text/CodePage.h"
#include "text/TextAscii.h"

namespace {
// Takes Windows paths apart into names and folds them for comparison, going byte by byte but
// stepping over double-byte characters whole, so a trail byte is neither split on nor upper-cased.
bool isSeparator(char c) { return c == '\\' || c == '/'; }
} // namespace

std::string CliPath_folded(const std::string& s)
{
    std::string out = s;
    for (size_t i = 0; i < out.size(); ++i) {
        if (CodePage_isLeadByte((unsigned char)out[i]) && i + 1 < out.size())
            ++i;
        else
            out[i] = TextAscii_toUpper(out[i]);
    }
    return out;
}

std::vector<std::string> CliPath_split(const std::string& path, std::string* root, bool withLast)
{
    std::vector<std::string> names;
    std::string name;
    size_t i = 0, rootParts = path.size() > 1 && isSeparator(path[0]) && isSeparator(path[1]) ? 2 : 0;
    if (rootParts)
        i = 2;
    root->clear();
    for (; i <= path.size(); ++i) {
        // A lead byte that ends the path has no trail byte to take and is copied alone.
        bool lead = i < path.size() && CodePage_isLeadByte((unsigned char)path[i]) && i + 1 < path.size();
        // The extra pass at the path's end stores the last name. Doubled or trailing separators
        // add no empty names.
        if (i == path.size() || isSeparator(path[i])) {
            if (!name.empty())
                names.push_back(name);
            name.clear();
            continue;
        }
        name += path[i];
        if (lead)
            name += path[++i];
    }
    // The root: the drive, or the server and the share.
    size_t take = rootParts ? 2 : 1;
    // `\\srv\share\a\b.txt` gives four names: two make the root, and a and b.txt remain.
    if (names.size() < take)
        return {};
    *root = rootParts ? "\\\\" + names[0] + "\\" + names[1] : names[0];
    names.erase(names.begin(), names.begin() + long(take));
    if (!withLast && !names.empty())
        names.pop_back();
    return names;
}
