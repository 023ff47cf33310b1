// The journal as the program reads it: batches in the order they were begun, each with the
// rewrites it noted before making them. A batch is one fix (from the dialog or pathmend-cli) or
// one undo; it appears in the journal only once it noted its first rewrite.
#pragma once
#include "journal/JournalSha256.h"

#include <cstdint>
#include <string>
#include <vector>

enum Journal_Kind : uint8_t { Journal_Fix = 1, Journal_Undo = 2 };

// Texts in the active code page.
struct Journal_BatchInfo {
    Journal_Kind kind = Journal_Fix;
    uint64_t undoes = 0; // for an undo: the batch it undoes
    std::string folder, before, after;
    std::string options; // as the user gave them ("subfolders", "dialog"...)
};

struct Journal_Entry {
    std::string path;
    bool pathSpelled = true; // false: the path has no spelling in the active code page (kept in UTF-8)
    std::vector<uint8_t> oldImage;
    bool newKnown = false; // the new image's digest is known (it always is but on a shell that writes for us)
    Journal_Digest newDigest{};
};

struct Journal_Batch {
    uint64_t id = 0;
    int64_t time = 0; // seconds since 1970, UTC
    Journal_BatchInfo info;
    std::vector<Journal_Entry> entries;
    bool undone = false; // a later undo batch names it
};

struct Journal_Contents {
    std::vector<Journal_Batch> batches;
    size_t damagedBytes = 0;
};

// Reads the installed store's journal; false with why when it cannot be read.
bool Journal_load(Journal_Contents* out, std::string* why);
// The same over a journal's bytes.
void Journal_parse(const std::vector<uint8_t>& bytes, Journal_Contents* out);
