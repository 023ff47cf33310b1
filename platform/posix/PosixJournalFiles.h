// Shortcut rewrites on the POSIX host with the journal written ahead: the one road every save of
// a shortcut takes (the shell-link service's and the undo's), and the undo's access to the
// shortcut files, confined to each batch's folder (PosixJournalReach.h). The note is made between the durable rewrite's two steps, once every check
// has passed and the old file is locked, and its old image is read from that locked file, so
// the journal holds exactly the bytes the rename replaces.
//
// A rewrite made into a group (PosixJournalQueue.h, PosixFileRewriteGroup.h) is taken step by step: its
// checks and old image, its new image beside the old file, its note held in memory; the group's
// commit appends the notes of all its members in one flush after their images are flushed and
// before the first rename.
#pragma once
#include "journal/JournalStore.h"
#include "platform/posix/PosixFileRewriteGroup.h"
#include "platform/posix/PosixFileIdentity.h"
#include "platform/posix/PosixFileStatus.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// winPath names the shortcut in the journal; hostPath is where it is. With checkOnly the
// rewrite stops after its checks: nothing is noted or written. The image beside is created
// before the note, so that the note names the file the rename will put in place (*written,
// when given, receives it once it is there).
PosixFile_Status PosixJournal_rewrite(const std::string& winPath, const char* hostPath,
                                      const PosixFile_Identity* expected, const uint8_t* data, size_t size,
                                      bool checkOnly, Journal_FileId* written = nullptr);
// The rewrite's steps apart, for a group (PosixJournalQueue.h). prepareWithOld: every check,
// then the old image read from the locked file; it makes system calls only, so that several can
// run at once on other threads. note: the journal's note of it (held for the group's one append
// when held), on the thread that owns the journal, with made, the image beside as created; a
// note refused refuses the rewrite.
PosixFile_Status PosixJournal_prepareWithOld(const char* hostPath, const PosixFile_Identity* expected,
                                             PosixFile_Rewrite* rw, std::vector<uint8_t>* old);
PosixFile_Status PosixJournal_note(const std::string& winPath, const std::vector<uint8_t>& old, const uint8_t* data,
                                   size_t size, bool held, const struct stat& made);
// Commits the group, its notes written ahead of its renames: each member's outcome, in order.
std::vector<PosixFile_Status> PosixJournal_commitGroup(PosixFile_RewriteGroup* group);

Journal_Files* PosixJournal_files();
// Installs this host's journal store and shortcut files; says on standard error when
// PATHMEND_JOURNAL_LIMIT is set to something that is no size.
void PosixJournal_install();
