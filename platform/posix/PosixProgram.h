// Running another program of this host and reading what it prints, never waited on for longer
// than a deadline: the Samba tools we ask (PosixSambaShares.h, PosixSambaOpens.h) read the
// server's databases under its locks, and a server stuck while it holds one would hold us too.
//
// The program is started with posix_spawnp (the caller may be any of the work pool's threads, and
// a fork of a threaded process may only call what is safe after it), found on PATH as a shell
// would find it, with standard input from /dev/null, standard output and error on pipes read
// until both close, and killed at the deadline.
#pragma once
#include <string>
#include <vector>

struct PosixProgram_Result {
    int spawnError = 0;   // why it could not be started (ENOENT: no such program on PATH)
    bool ran = false;     // started, and ended on its own before the deadline
    int exitCode = -1;    // its exit status when it ran and exited
    std::string out, err; // what it printed; err also says why it did not run
};

PosixProgram_Result PosixProgram_run(const std::vector<std::string>& argv, int timeoutMs);
