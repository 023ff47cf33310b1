// The listing every host must give of one folder of real-world shortcuts: the shared corpus
// copied flat under names of our own, each with the target pathmend-cli lists for it (empty:
// not listed). corpus-listing.tsv beside this header holds it, one shortcut a line, "flat name
// TAB corpus path TAB target", UTF-8; the Linux suite checks that the CLI and the Qt dialog give
// it (and writes it afresh with PM_WRITE_CROSS_HOST=1), the Windows suite that the dialog
// under Wine does, reading the same file through Z:. A file, not a live run, because the two
// builds run on their own: the Linux side keeps it true.
//
// The flat names are ASCII: a name the Windows host's code page cannot spell is given by its
// short name or left out there (see docs/one-listing.md), which is a difference of names, not of the
// listing this compares.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct CorpusRow {
    std::string name, source, target;
};

inline std::string CorpusListing_flatName(size_t index, const std::string& source)
{
    std::string base = source.substr(source.find_last_of('/') + 1), name;
    for (char c : base)
        name += (static_cast<unsigned char>(c) < 0x80 && c != '\\') ? c : '_';
    std::string ext = name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
    for (char& c : ext)
        c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (ext != ".lnk")
        name += ".lnk";
    char num[16];
    std::snprintf(num, sizeof num, "%03zu-", index);
    return num + name;
}

inline std::vector<CorpusRow> CorpusListing_parse(const std::string& text)
{
    std::vector<CorpusRow> rows;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? end : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        size_t t1 = line.find('\t'), t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string::npos)
            continue;
        rows.push_back({line.substr(0, t1), line.substr(t1 + 1, t2 - t1 - 1), line.substr(t2 + 1)});
    }
    return rows;
}

inline std::string CorpusListing_format(const std::vector<CorpusRow>& rows)
{
    std::string out;
    for (const CorpusRow& r : rows)
        out += r.name + '\t' + r.source + '\t' + r.target + '\n';
    return out;
}
