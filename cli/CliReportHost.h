// The host calls of the run report (CliReport.h), each host's own: the POSIX host's are in
// CliReportHostPosix.cpp, over platform/posix/PosixReportFile.h; a Windows build gives the same
// four over its own file calls. Everything else of the report is portable.
#pragma once
#include <string>
#include <string_view>

// One run's bytes appended to the file at path in one write, under the host's lock of the file.
bool CliReportHost_append(const std::string& path, std::string_view bytes, std::string* why);
// One run's bytes in a new file name of folder; false where the name exists.
bool CliReportHost_create(const std::string& folder, const std::string& name, std::string_view bytes, std::string* why);
// Whether path names a folder: the report is then a file per run inside it.
bool CliReportHost_isFolder(const std::string& path);
// The machine's name and the running user's, as the reports name them.
std::string CliReportHost_machine();
std::string CliReportHost_user();
