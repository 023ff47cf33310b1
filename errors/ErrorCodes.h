// The numbers of the error framework that the world outside the source sees, each named once:
// the codes and error IDs that raised errors carry, the code of the uncatchable error, the exit
// code of the fatal end, and the few places whose unit and line a raise or a try frame gives
// as a fixed pair instead of its own source line.
//
// An error ID is the name of its code here: a raise spells it as code and ID both
// (ERRORS_RAISE(WinX_Err_AccessDenied, WinX_Err_AccessDenied, ...)), and the composed line shows
// the name. These are kept where every raiser and catcher may reach them: the error framework
// is the lowest layer that all of them include. The values are fixed; tests check them against
// numbers of their own.
//
// Resource and control IDs live in res/Resource.h, which the resource compiler reads as well.
#pragma once

enum {
    // A shell-link call failed in a way no caller expects: the service itself is unusable.
    Errors_Unofficial = 102,
    // The message pool has no free slot (ArrX_Able_getFree).
    ArrX_Err_Full = 901,
    // A system call of the shell helpers failed; the message carries the system's text.
    WinX_Err_API_Error = 991,
    // A shortcut cannot be opened or saved: the one error the listing, the selection and each
    // shortcut of a fix catch and report, leaving the rest of the run to go on.
    WinX_Err_AccessDenied = 998,
    // A shortcut's rewrite was refused because the journal did not take its note (a full disk,
    // a journal that cannot be written): the file is as it was. Caught where 998 is.
    WinX_Err_NotJournaled = 997,
    // A relative path climbs above its root; the file queries treat such a path as missing.
    StrX_Err_NoMoreParentDir = 3182,
    // Nobody can catch it: raised only by TryStack_uncaught, and it ends the program.
    TryStack_UncatchableCode = 5283,
    // A frame opened beyond the try stack's storage (our own choice of code; the text is fixed).
    TryStack_Err_Full = 5284,
    // The nested walk would enter a 50th level.
    NestFind_Err_OverNest = 9991,
    // The entries of one branch of the nested walk need more than its 3000 slots.
    NestFind_Err_OverBuf = 9992,
    // A folder of the nested walk leads back into its own branch (a link to an ancestor).
    NestFind_Err_Loop = 9993,
};

// The fatal end's exit code, after the report.
enum { Errors_ExitCode = 14 };

// A fixed source location: the unit name and line that a raise or a try frame gives in place
// of its own, so that a report's lines stay the same however the source moves.
struct Errors_Place {
    const char* unit;
    int line;
};

// The listing's frame around the whole walk.
inline constexpr Errors_Place Errors_AtListing{"pathmendDlg", 262};
// The frame of a selection change, around the read of the selected shortcut's target.
inline constexpr Errors_Place Errors_AtSelection{"pathmendDlg", 370};
// The frame around each shortcut of a fix, so one that cannot be saved does not stop the rest.
inline constexpr Errors_Place Errors_AtFixOne{"pathmendDlg", 443};
// The file query's frame that resolves a path's ".." against the current folder.
inline constexpr Errors_Place Errors_AtExistsDots{"filex", 238};
// The raise of StrX_Err_NoMoreParentDir.
inline constexpr Errors_Place Errors_AtNoMoreParentDir{"strx", 4422};
// The raise of NestFind_Err_OverNest.
inline constexpr Errors_Place Errors_AtOverNest{"NESTFIND", 154};
// The raise of NestFind_Err_OverBuf.
inline constexpr Errors_Place Errors_AtOverBuf{"NESTFIND", 433};
