// What a --before text that begins no target, or fewer than a near form of it, was probably meant
// to be. The rule compares bytes
// (ASCII letters in any case), so the slips people make when they type a Windows path on Linux
// match nothing and change nothing, silently: slashes for backslashes, a full-width letter,
// colon, yen sign or backslash from a Japanese input method, a trailing separator on a text
// that names the target itself, and a name whose non-ASCII letters differ in case. Each near
// form is tried against the listing's targets and offered with the number it would match, so
// that the user sees the fix and how much it takes before running it. Pure: no file system.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct CliHint {
    std::string form; // the --before text that would match, active code page
    const char* what; // the slip it mends, for the message
    size_t count = 0; // targets it begins
};

// The near forms of before that begin at least one of targets (as fix matches: wholeNames as
// given), each once, in the order of the slips above, then their combination where it differs.
// A caller where before itself begins some targets shows only those forms that begin more.
// `what` is a text marked for the catalogue (cli/CliLanguage.h).
std::vector<CliHint> CliHints_nearForms(const std::string& before, bool wholeNames,
                                        const std::vector<std::string_view>& targets);
