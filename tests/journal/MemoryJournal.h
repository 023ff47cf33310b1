// The journal's host services in memory, for the portable suites: a store whose journal is a
// byte vector (its appends can be made to fail, before or after their bytes went in), and
// shortcut files in a map, each with the identity of the file it is (a new one at each rewrite,
// as a rename over makes), rewritten through the journal's note as a host's rewrite is. A path
// can be marked as one the host refuses to reach (a link its rule does not follow).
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
    bool failAfterWriting = false; // the bytes reach the journal, the append still fails (a flush)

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
        if (failAfterWriting)
            *why = "flush failed";
        return !failAfterWriting;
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
    std::map<std::string, uint64_t> ids;        // each file's identity; 0 for none known
    std::map<std::string, std::string> refused; // path -> the host's reason
    uint64_t nextId = 1;
    uint64_t volume = 9;                  // the volume's number now: a mount may change it
    std::vector<std::string> readFolders; // the folder each read was given

    Journal_ReadResult read(const std::string& folder, const std::string& path, std::vector<uint8_t>* out,
                            Journal_FileId* id, std::string* why) override
    {
        readFolders.push_back(folder);
        if (refused.count(path)) {
            *why = refused[path];
            return Journal_ReadRefused;
        }
        auto it = files.find(path);
        if (it == files.end()) {
            *why = "not found";
            return Journal_ReadFailed;
        }
        *out = it->second;
        if (ids[path])
            *id = {true, volume, ids[path]};
        return Journal_ReadDone;
    }
    bool rewrite(const std::string& path, const std::vector<uint8_t>& image, Journal_FileId* written,
                 std::string* why) override
    {
        const Journal_FileId made{true, volume, nextId};
        if (!Journal_noteRewrite(path, files[path], image.data(), image.size(), why, made))
            return false;
        files[path] = image;
        ids[path] = nextId++;
        *written = made;
        return true;
    }
    // A fix's rewrite of path, as a host makes it.
    bool fix(const std::string& path, const std::string& image)
    {
        std::string why;
        Journal_FileId written;
        return rewrite(path, std::vector<uint8_t>(image.begin(), image.end()), &written, &why);
    }
    // Another program's file put at path: another identity.
    void replace(const std::string& path, const std::string& image)
    {
        files[path] = std::vector<uint8_t>(image.begin(), image.end());
        ids[path] = nextId++;
    }
    std::string text(const std::string& path) { return std::string(files[path].begin(), files[path].end()); }
};
