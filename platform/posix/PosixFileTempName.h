// The names of our temporary files, and the proof a name carries that the file is ours.
//
// A temporary file must be known for ours after any crash, whoever owns it by then: root's
// rewrite gives the file the shortcut's owner before it is flushed, so a leftover in a user's
// folder belongs to that user. Its name proves it: ".pathmend-" + six random letters or digits
// (the salt) + sixteen more, an HMAC-SHA-256 under a secret key of the salt, the folder's inode,
// the file's inode and its birth time, where the file system keeps one. Nobody without the key
// can make a name fit a file, and a name copied to another file or folder does not fit, nor to a
// file made later that got the same inode number (ext4 gives a freed one out again at once). A proof in the name, not in an attribute, needs no
// taking off once the file is the shortcut: the rename that makes it the shortcut drops the
// name. So no state a power cut can leave has a shortcut carrying anything of ours, or a
// temporary file without its proof. Inodes, not device numbers: a FUSE or network mount gets a
// new device number at each mount, a local disk may after a reboot, and the folder's inode
// already ties the name to its place.
//
// The key is 32 bytes kept in the state folder (PosixJournalStore.h), given here by the source
// the journal installs and asked once per process, on first use. Without it (no usable state
// folder, the journal turned off, a suite without the journal) the names are the older form
// ".pathmend-" + six random characters, and those files carry the attribute user.pathmend.temp
// instead (PosixFileTemp.h), which tells ours only where the file is still the running user's.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <string>

using PosixFile_TempKey = std::array<uint8_t, 32>;

// What a keyed name is the proof for.
struct PosixFile_TempPlace {
    ino_t folder = 0, file = 0;
    uint64_t bornSec = 0, bornNsec = 0; // 0 where the file system keeps no birth time
};

// The key's source: true with the key, false where there is none to be had. Setting one (null
// for none) makes the next use ask it: the host sets it once, at start-up; the suites, per test.
using PosixFile_TempKeySource = bool (*)(PosixFile_TempKey* key);
void PosixFile_setTempKeySource(PosixFile_TempKeySource source);
// The key, asked of the source on the first call (of any thread); null where there is none.
const PosixFile_TempKey* PosixFile_tempKey();

// A name of either form.
bool PosixFile_isTempName(const char* name);
// A name of the keyed form.
bool PosixFile_isKeyedTempName(const char* name);
// The older form's name: six random characters.
std::string PosixFile_randomTempName();
// A keyed name with a fresh salt, for that file in that folder.
std::string PosixFile_keyedTempName(const PosixFile_TempKey& key, const PosixFile_TempPlace& place);
// Whether a keyed name fits that file in that folder.
bool PosixFile_keyedNameFits(const PosixFile_TempKey& key, const char* name, const PosixFile_TempPlace& place);
// The place of name in the folder dir (null: of the descriptor dir itself), folderIno the folder's
// inode, looked at without following a link, as stat looks; false where the look fails.
bool PosixFile_tempPlaceOf(int dir, const char* name, ino_t folderIno, PosixFile_TempPlace* place);
// The place a statx answer gives (asked with STATX_INO and STATX_BTIME, as stat asks).
PosixFile_TempPlace PosixFile_tempPlaceOfStatx(const struct statx& sx, ino_t folderIno);
