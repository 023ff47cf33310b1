// What the journal needs of a host: a place to keep one file (the user's state folder), and the
// shortcut files themselves for an undo. Each host implements both (platform/posix over the
// durable rewrite, platform/win32 over its own), and installs them at start-up; with none
// installed nothing is journaled and there is nothing to undo.
//
// Every text crossing these interfaces is in the active code page (text/CodePage.h), as are
// the program's paths; the journal itself keeps them in UTF-8, so that a run in another code
// page still reads them.
#pragma once
#include "journal/Journal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Journal_Store {
    // The journal's file, for messages.
    virtual std::string where() = 0;
    // Whether the journal can be used, asked before a batch touches anything: false with why
    // where its place fails the host's checks (another user could write it, a link leads there).
    // Nothing is made. A store without such checks answers true.
    virtual bool usable(std::string* why)
    {
        (void)why;
        return true;
    }
    // Keeps every other process of ours away from the journal until unlock (a bounded wait).
    virtual bool lock(std::string* why) = 0;
    virtual void unlock() = 0;
    // The whole journal; empty, and true, when there is none yet.
    virtual bool read(std::vector<uint8_t>* bytes, std::string* why) = 0;
    // Its size in bytes, 0 when there is none or it cannot be asked (the prune then reads it).
    virtual uint64_t size() = 0;
    // Adds bytes at the end and returns only once they are on the disk (folder and file made
    // when missing).
    virtual bool append(const std::vector<uint8_t>& bytes, std::string* why) = 0;
    // Puts bytes in the journal's place, whole or not at all.
    virtual bool replace(const std::vector<uint8_t>& bytes, std::string* why) = 0;
    // At most length of its bytes from offset (fewer at the end, none past it): a store that
    // cannot read part of its file reads it whole.
    virtual bool readPart(uint64_t offset, size_t length, std::vector<uint8_t>* bytes, std::string* why)
    {
        if (!read(bytes, why))
            return false;
        bytes->erase(bytes->begin(), bytes->begin() + std::ptrdiff_t(std::min<uint64_t>(offset, bytes->size())));
        bytes->resize(std::min(bytes->size(), length));
        return true;
    }
    // Puts in the journal's place, whole or not at all, the bytes next gives one piece after
    // another: next fills piece (empty at each call) and sets *done with the last; when it
    // returns false nothing is replaced. A store that cannot write a file piece by piece
    // gathers the pieces and replaces.
    virtual bool replaceByPieces(const std::function<bool(std::vector<uint8_t>* piece, bool* done)>& next,
                                 std::string* why)
    {
        std::vector<uint8_t> all, piece;
        for (bool done = false; !done;) {
            piece.clear();
            if (!next(&piece, &done))
                return false;
            all.insert(all.end(), piece.begin(), piece.end());
        }
        return replace(all, why);
    }

protected:
    ~Journal_Store() = default;
};

// How the undo's read of a shortcut went: read; refused, because what the path leads to now is
// not a shortcut the batch could have written there (a symbolic link the link rule does not
// follow, a folder swapped for one, something that is no regular file): nothing of the batch can
// be reached by that name, and nothing is written; or failed (the file could not be read now:
// gone, locked, denied), and the batch's image may still be there.
enum Journal_ReadResult { Journal_ReadDone, Journal_ReadRefused, Journal_ReadFailed };

struct Journal_Files {
    // A shortcut's bytes as they are now, and which file holds them (unknown where the host
    // cannot tell), reached from folder, the folder its batch was given: the host opens what
    // lies below that folder name by name from it, as its link rule allows, and refuses
    // anything else with why. The core has already checked that path lies in folder.
    virtual Journal_ReadResult read(const std::string& folder, const std::string& path, std::vector<uint8_t>* bytes,
                                    Journal_FileId* id, std::string* why) = 0;
    // Rewrites the shortcut last read through read(), that very file, durably with image,
    // through the same checks as any fix (and so journaled as one), refused when the file
    // changed since the read. *written: the file the rewrite made, where the host can tell.
    virtual bool rewrite(const std::string& path, const std::vector<uint8_t>& image, Journal_FileId* written,
                         std::string* why) = 0;

protected:
    ~Journal_Files() = default;
};

void Journal_install(Journal_Store* store, Journal_Files* files);
Journal_Store* Journal_store();
Journal_Files* Journal_files();

// Whether a fix or an undo may start: its store is usable, or there is none, or the journal is
// turned off (nothing then reads or writes it). Asked once, so that a journal that cannot be
// used stops the batch with one reason before any shortcut is read, not one refusal per shortcut.
bool Journal_usable(std::string* why);

// The journal's size limit in bytes: PATHMEND_JOURNAL_LIMIT (a number, with K, M or G for
// KiB, MiB, GiB), else 32 MiB; 0 turns the journal off. Read at each batch.
uint64_t Journal_limit();
// The same rule on a given text (null for unset); false when the text is no size.
bool Journal_parseLimit(const char* text, uint64_t* limit);
