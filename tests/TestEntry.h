// A row of the dialog's shortcut list as every host shows it, and as the suites that compare a
// listing with the dialog's write it: the shortcut's name relative to the listed folder, an
// arrow, its target. Written once, so that a change of the row's form is one change here, not
// a hunt through each host's suites for a copy that would still pass against an old form.
// UTF-8 by default, as the dialog suite's texts are; a suite comparing texts of the active code
// page passes the arrow in that page (tests/qt/MainDialogHarness.h has the QString form).
#pragma once
#include <string>

inline constexpr const char* TestEntry_arrow = " → ";

inline std::string entry(const std::string& rel, const std::string& target, const std::string& arrow = TestEntry_arrow)
{
    return rel + arrow + target;
}
