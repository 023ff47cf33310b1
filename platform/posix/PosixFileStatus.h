// The outcome of a whole-file read or a durable write on a host path. Refused means the file
// was left alone on purpose (read-only, or locked by another process); shortcut access reports
// it as error 998 like any other load or save failure, and the caller can tell it apart from a
// real I/O failure (errno kept) for its own messages.
#pragma once
#include <string>

enum PosixFile_Result { PosixFile_Ok, PosixFile_Refused, PosixFile_Failed };

struct PosixFile_Status {
    PosixFile_Result result = PosixFile_Ok;
    int err = 0; // errno of the failing call, 0 when refused by our own checks
    std::string message;
};
