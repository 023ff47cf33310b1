// The rules file: a table of before → after pairs as a person or suggest writes it, read from
// bytes the host has read (no file access here, so every host parses it alike).
//
//   # comment                      (a line whose first character is #)
//   BEFORE<TAB>AFTER               (one pair)
//   BEFORE<TAB>AFTER<TAB>whole-names
//
// UTF-8, with or without a byte-order mark; LF or CRLF line ends; blank lines (nothing, or only
// spaces and tabs) skipped. BEFORE and AFTER are taken byte for byte, spaces included, since a
// prefix may end inside a name; only the line end's CR is not theirs. The third column, where
// there is one, is the word whole-names and nothing else. A line that holds a pair the usual
// checks refuse, a before given before (in any ASCII case), no tab, an empty field, bytes that
// are not UTF-8 or text the active code page cannot spell is a problem with its line number, and
// a table with any problem is refused whole: a migration half read would be half applied.
#pragma once
#include "app/PathmendRules.h"

#include <string>
#include <string_view>
#include <vector>

enum PathmendRules_Fault {
    PathmendRules_NoTab,      // no tab between before and after
    PathmendRules_EmptyField, // before or after is empty
    PathmendRules_BadOption,  // a third column that is not whole-names, or a fourth
    PathmendRules_NotUtf8,    // bytes that are not UTF-8 (or a NUL)
    PathmendRules_NotSpelt,   // text the active code page cannot spell
    PathmendRules_Twice,      // the before of an earlier line, in any ASCII case
    PathmendRules_Refused,    // a pair the checks of --before/--after refuse (pairProblem)
    PathmendRules_NoPairs,    // the file holds no pair at all (line 0)
};

struct PathmendRules_Problem {
    int line = 0;
    PathmendRules_Fault fault = PathmendRules_NoTab;
    Pathmend_PairProblem pairProblem = Pathmend_PairOk; // with PathmendRules_Refused
    int firstLine = 0;                                  // with PathmendRules_Twice: the earlier line
    std::string before, after;                          // the line's fields, active code page, where spelt
    std::string option;                                 // with PathmendRules_BadOption, UTF-8
};

extern const char* const PathmendRules_WholeNames; // "whole-names", the third column's word

// Reads the table into rules (every pair whole-names where allWholeNames); false with every
// problem in order of their lines.
bool PathmendRules_parse(std::string_view bytes, bool allWholeNames, CPathmendRules* rules,
                         std::vector<PathmendRules_Problem>* problems);

// A pair as a file line: before TAB after [TAB whole-names], in UTF-8, without the line end;
// false when a text has no UTF-8 form or holds a tab or a line end, which no line can carry.
bool PathmendRules_line(const Pathmend_Pair& pair, std::string* line);
