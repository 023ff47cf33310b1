// Drives and shares asked whether they answer, all at once and within the time-out, as the POSIX
// host asks its mounts: each place's root is listed on a thread of its own, and one that has not
// answered by the deadline is silent (its thread is left to finish or to end with the process;
// Windows cannot cut a request to a server short). A drive letter with no root is not mapped; a
// share whose server or name is unknown is not mapped; a mapped drive or share whose server no
// longer answers with a network error is gone.
#pragma once
#include "cli/CliPlatform.h"

#include <string>
#include <vector>

// "X:" or "\\SERVER\SHARE" (upper case) of a Windows path; empty when it names neither.
std::string CliWin32Places_of(const std::string& winPath);
std::vector<CliPlace_Answer> CliWin32Places_probe(const std::vector<std::string>& places, int timeoutMs);
std::string CliWin32Places_why(const CliPlace_Answer& answer, const std::string& name, int timeoutMs);
