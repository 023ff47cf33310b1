// The word a mistyped one was most likely meant to be: "--befor" is "--before", "lsit" is
// "list". Edit distance (insertions, deletions, substitutions and swaps of neighbours, ASCII
// case ignored), and only a near one is named, so that a word of quite another kind gets no
// guess that would mislead.
#pragma once
#include <string>
#include <vector>

// Optimal string alignment distance between a and b, ASCII letters compared in any case.
size_t CliNearest_distance(const std::string& a, const std::string& b);
// The known word nearest to word when it lies within a third of its length (at least 1, at
// most 3 edits away); empty when none does.
std::string CliNearest_of(const std::string& word, const std::vector<std::string>& known);
