// The run report's writes on Windows (cli/CliReport.h makes the bytes): one run's lines reach
// the file in one write, in the same two forms as on POSIX (platform/posix/PosixReportFile.h):
// - a file of its own per run in a reports folder: created with CREATE_NEW, which an SMB server
//   carries out as one create that fails where the name exists, then one write and a flush. The
//   form for a share many machines write: each file has one writer.
// - appended to one file: opened for FILE_APPEND_DATA alone, so that every write goes to the end
//   of file as the file system knows it, with LockFileEx on the whole range around the one write,
//   waited for in short steps up to ten seconds. The whole range is what the POSIX host locks
//   (fcntl on the whole file), so that on a Samba share, which maps a Windows byte-range lock to
//   a POSIX one, Linux and Windows runs keep their turns too. A reader on Windows meets the lock
//   for as long as the write takes.
//
// Reparse points: the folder is the administrator's and is followed, as a share's folders are.
// The run's own file is a name no one had (CREATE_NEW fails on anything already there, a link
// too), so nothing planted is written through. The appended file is opened without following a
// reparse point (FILE_FLAG_OPEN_REPARSE_POINT) and refused if it is one, a folder, not a disk
// file, or has other hard links: on Windows any user who can write a folder may make a junction
// or a hard link in it (a symbolic link wants a privilege, a hard link only the target's name),
// and an administrator's run must not append to a file of that user's choosing. Who made a link
// is not asked, unlike the POSIX link rule: an owner on Windows is a SID any administrator can
// set, and a report's path has no reason to be a link.
#pragma once
#include <string>
#include <string_view>

// path, folder and name in the active code page; false with *why naming the step and the error.
bool CliWin32Report_append(const std::string& path, std::string_view bytes, std::string* why);
bool CliWin32Report_create(const std::string& folder, const std::string& name, std::string_view bytes,
                           std::string* why);
bool CliWin32Report_isFolder(const std::string& path);
// The computer's name and the user's (GetComputerNameW, GetUserNameW), UTF-8.
std::string CliWin32Report_machine();
std::string CliWin32Report_user();
