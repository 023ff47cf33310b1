// Ctrl+C and SIGTERM during a fix or an undo: the handler only notes the request, and the
// command stops taking new shortcuts at its next one, settles what is open (a fix commits its
// open group whole, the host's endGroup, so no temporary file of ours is left and every
// shortcut is its old image or its new one, in the journal), prints its lines and its summary,
// and exits with Cli_ExitStopped. Killing the process instead would leave the group's images
// beside for the next run to sweep, and no summary.
#pragma once

// 128 + SIGINT, as a shell reports a run stopped by Ctrl+C.
enum { Cli_ExitStopped = 130 };

// Installs the handlers for SIGINT and SIGTERM (restarting interrupted system calls, so the
// work in flight is not failed by them); the scope puts the old ones back.
class CliStopScope {
public:
    CliStopScope();
    ~CliStopScope();
    CliStopScope(const CliStopScope&) = delete;
    CliStopScope& operator=(const CliStopScope&) = delete;
};

// Whether a stop was asked for since the scope began.
bool CliStop_requested();
// The signal's name, for the message ("SIGINT").
const char* CliStop_signalName();
