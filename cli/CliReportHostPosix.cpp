// The run report's host calls on POSIX (CliReportHost.h).
#include "cli/CliReportHost.h"

#include "platform/posix/PosixReportFile.h"

// Forwards each host call of the report unchanged to its PosixReportFile counterpart, so that
// results and the reason in why come back just as that layer gives them, and no state is kept
// here.
bool CliReportHost_append(const std::string& path, std::string_view bytes, std::string* why)
{
    return PosixReportFile_append(path, bytes, why);
}

bool CliReportHost_create(const std::string& folder, const std::string& name, std::string_view bytes, std::string* why)
{
    return PosixReportFile_create(folder, name, bytes, why);
}

bool CliReportHost_isFolder(const std::string& path) { return PosixReportFile_isFolder(path); }
std::string CliReportHost_machine() { return PosixReportFile_machine(); }
std::string CliReportHost_user() { return PosixReportFile_user(); }
