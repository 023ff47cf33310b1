// The journal's host services in memory, for the portable suites: a store whose journal is a
// byte vector (its appends can be made to fail), and shortcut files in a map, rewritten through
// the journal's note as a host's rewrite is.
#pragma once
#include "journal/JournalStore.h"
#include "journal/JournalWrite.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

struct MemoryStore final : Journal_Store {
    std::vector<uint8_t> bytes;
    int replaces = 0, reads = 0, partReads = 0; // reads: of the whole journal
    bool failAppends = false;

    std::string where() override { return "memory"; }
    bool lock(std::string*) override { return true; }
    void unlock() override {}
    bool read(std::vector<uint8_t>* out, std::string*) override
    {
        *out = bytes;
        ++reads;
        return true;
    }
    uint64_t size() override { return bytes.size(); }
    bool readPart(uint64_t offset, size_t length, std::vector<uint8_t>* out, std::string*) override
    {
        const size_t from = size_t(std::min<uint64_t>(offset, bytes.size()));
        out->assign(bytes.begin() + std::ptrdiff_t(from), bytes.begin() + std::ptrdiff_t(from + std::min(length, bytes.size() - from)));
        ++partReads;
        return true;
    }
    bool append(const std::vector<uint8_t>& b, std::string* why) override
    {
        if (failAppends) {
            *why = "disk full";
            return false;
        }
        bytes.insert(bytes.end(), b.begin(), b.end());
        return true;
    }
    bool replace(const std::vector<uint8_t>& b, std::string*) override
    {
        bytes = b;
        ++replaces;
        return true;
    }
};

struct MemoryFiles final : Journal_Files {
    std::map<std::string, std::vector<uint8_t>> files;

    bool read(const std::string& path, std::vector<uint8_t>* out, std::string* why) override
    {
        auto it = files.find(path);
        if (it == files.end()) {
            *why = "not found";
            return false;
        }
        *out = it->second;
        return true;
    }
    bool rewrite(const std::string& path, const std::vector<uint8_t>& image, std::string* why) override
    {
        if (!Journal_noteRewrite(path, files[path], image.data(), image.size(), why))
            return false;
        files[path] = image;
        return true;
    }
    // A fix's rewrite of path, as a host makes it.
    bool fix(const std::string& path, const std::string& image)
    {
        std::string why;
        return rewrite(path, std::vector<uint8_t>(image.begin(), image.end()), &why);
    }
    std::string text(const std::string& path) { return std::string(files[path].begin(), files[path].end()); }
};
