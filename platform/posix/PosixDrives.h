// The drive table behind PosixFs: which host folder each drive letter and each UNC share stands
// for, and the case-insensitive match of one name inside a host folder. Internal to PosixFs.
#pragma once
#include <string>
#include <vector>

namespace posixfs {

// The host folder (resolved, no trailing `/` except for /) of drive letter A-Z; empty when the
// drive is not mapped, or its folder lies in a network mount that did not answer (the first use
// of such a drive is a probe, PosixPlaceProbe.h). A drive is resolved on its first use alone, so
// that a drive nobody asks for is never touched.
const std::string& driveFolder(char letter);
// The drive table's entry for the letter (dosdevices/x:, or / for Z: without a table), not
// looked into; empty when there is none.
std::string driveEntry(char letter);
// The folder of the letter for comparing host paths with, touching no network place: the drive's
// folder once resolved, else its entry resolved through the local file systems as far as they go
// (PosixPlace_locate); *network says that the drive's folder lies in a network mount not yet
// asked. Empty when the drive is not mapped or its place did not answer.
std::string driveFolderUntouched(char letter, bool* network);
// Why the letter's drive has no folder, when its place was asked and did not answer: its state
// (Silent, Gone), the network mount and the errno, as PosixPlace_why takes them; false when it
// was not that.
bool driveSilence(char letter, int* state, std::string* mount, int* err);
// The host folder of \\server\share\names...: the drive table's unc/SERVER/SHARE entry (matched
// like any component) first, else a network share the host has mounted, which may stand for a
// folder below the share; used is how many of names the folder stands for.
bool shareFolder(const std::string& server, const std::string& share, const std::vector<std::string>& names,
                 std::string& folder, size_t& used);
// Where the share's root would be, before anything is asked of it: the unc/SERVER/SHARE entry
// (whatever it is), else the folder of a mount of the share (not looked into). Never opens the
// place itself, so a share that does not answer cannot hold the caller up.
bool shareRoot(const std::string& server, const std::string& share, std::string& root);
// Whether the host folder answers and is a folder: a folder on a network mount is resolved
// through the probe first; one whose mount did not answer is not touched.
bool isAnsweringFolder(const std::string& folder);
// The drive table's own unc/SERVER/SHARE entry alone.
bool uncEntryFolder(const std::string& server, const std::string& share, std::string& folder);
// The drive table's folder (dosdevices), empty when there is none and Z: is /.
const std::string& dosdevicesFolder();
// Whether the drive table belongs to a Wine prefix Wine has set up (its registry beside it),
// so that Wine answers for the drives' volumes.
bool isWinePrefix();
// Reads the table again from the environment.
void reloadDrives();

// The entry of host folder dir named name: itself when it exists, else the one entry equal to it
// with ASCII letters folded. False when there is none, or more than one.
bool matchEntry(const std::string& dir, const std::string& name, std::string& found);

std::string joinHost(const std::string& dir, const std::string& name);

} // namespace posixfs
