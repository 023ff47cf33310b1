// A folder that only the running user controls, and the files in it: where a program keeps what
// it must trust later (the journal, whose records an undo writes back over shortcuts, as root
// too). Anyone who could rename a folder on its path, or write into it, could put a file of
// their own there, so the folder is opened by a walk from / that looks at every name on the way,
// each opened relative to the one before it (openat, never a whole path again):
//   - each folder above it is owned by root or the effective user and is not writable by group
//     or others, unless it is sticky (/tmp: others may add names there, but not rename or remove
//     ours); a symbolic link on the way is followed only where root or the effective user owns
//     it, and what it leads to is walked by the same rule (/home -> /data/home keeps working);
//   - the folder itself is no symbolic link, is owned by the effective user and is not writable
//     by group or others;
//   - each file in it is opened without following a link and must be a regular file with the
//     same owner and mode rule.
// This is the rule of OpenSSH's StrictModes. A refusal names the path and says why.
//
// Folders that are missing are made when asked, mode 0700, each flushed into its parent (an
// fsync of the parent) before the walk goes on: a folder made and then lost to a power cut would
// lose whatever was written into it after it.
#pragma once
#include <sys/stat.h>

#include <string>

enum PosixSafe_Result {
    PosixSafe_Ok,
    PosixSafe_Missing, // a folder on the way is not there (and was not to be made)
    PosixSafe_Refused, // why says which name failed which check
};

struct PosixSafe_Folder {
    PosixSafe_Result result = PosixSafe_Refused;
    int fd = -1;          // when Ok: the folder, opened for reading (it can be flushed)
    std::string why;      // when Refused
    bool foreign = false; // refused because another user (not root) owns a name on the way
    // When Missing: why the missing folders could not be made by the running user, else empty.
    std::string cannotMake;

    PosixSafe_Folder() = default;
    PosixSafe_Folder(PosixSafe_Folder&& other) noexcept;
    PosixSafe_Folder& operator=(PosixSafe_Folder&& other) noexcept;
    ~PosixSafe_Folder();
};

// path: absolute. make: the missing folders are made (0700, each flushed into its parent).
PosixSafe_Folder PosixSafe_openFolder(const std::string& path, bool make);

// Opens name in the checked folder dir (shown as dirPath in messages) with flags, never through
// a link (O_NOFOLLOW and O_NONBLOCK are added). With O_CREAT a missing file is made with mode 0600
// and *created says so. -1 with why where it is refused or fails; errno ENOENT and an empty why
// where it is missing and not to be made.
int PosixSafe_openFile(int dir, const std::string& dirPath, const char* name, int flags, bool* created,
                       std::string* why);
// Why a file or folder of the given stat may not be trusted (owner, mode), empty when it may;
// path names it in the message.
std::string PosixSafe_untrusted(const struct stat& st, const std::string& path, bool* foreign = nullptr);
