// The run report's writes on this host (cli/CliReport.h makes the bytes): one run's lines reach
// the disk in one write, so that a report many runs write at once holds each run's lines whole
// and together.
//
// Two forms, because one file shared by many machines is safe only where the file system makes
// every append atomic:
// - appended to one file (PosixReportFile_append): opened O_APPEND and held under a write lock on
//   the whole file (an open file description's fcntl lock, which every run of ours takes, waited
//   for up to ten seconds) while the one write is made. On a local disk the kernel already puts
//   each O_APPEND write at the end whole; the lock keeps the runs in turn where it does not (NFS,
//   whose client revalidates the file's size when the lock is granted). On an SMB share neither
//   holds across machines: the client writes at the end of file it has cached, and Windows'
//   own appends take no lock of ours, so two machines can write over each other.
// - a file of its own per run in a reports folder (PosixReportFile_create): created under a name
//   no other run has (the machine, the user, the time and a random run id), with O_EXCL, which
//   an SMB server carries out as one create that fails where the name exists. Each file has one
//   writer, so there is nothing to interleave, and a machine cut off half-way costs only its own
//   file's last line. This is the form for a share that many machines write.
//
// The file is reached as the link rule says (PosixLinkRule.h): a link planted at its name by
// another user, to a file that user does not own, is refused, so that root's report never
// appends to a file of someone else's choosing. Only a regular file is written.
#pragma once
#include <string>
#include <string_view>

// Appends bytes to the file at path (made, mode 0644 less the umask, where missing). False with
// *why naming the step and the system's reason.
bool PosixReportFile_append(const std::string& path, std::string_view bytes, std::string* why);
// Creates name in folder and writes bytes into it; false with *why where the name exists or any
// step fails.
bool PosixReportFile_create(const std::string& folder, const std::string& name, std::string_view bytes,
                            std::string* why);
// Whether path names a folder (followed through links: the administrator gave it).
bool PosixReportFile_isFolder(const std::string& path);
// This machine's name (uname's nodename) and the running user's login name (else the uid).
std::string PosixReportFile_machine();
std::string PosixReportFile_user();
