// The outcome of a codec operation: success, or a failure with a message for the user's log.
//
// The codec is portable and is also run over hostile input inside fuzzers, so it reports instead
// of raising: the caller (shortcut access, the tests) decides whether a failure becomes a raised
// error. Messages are English ASCII and name the structure and offset involved.
#pragma once
#include <string>

struct Lnk_Status {
    bool ok = true;
    std::string message;

    static Lnk_Status success() { return {}; }
    static Lnk_Status failure(std::string why) { return {false, std::move(why)}; }
};
