// The shortcuts a dialog listing could not list, gathered while it runs and named together once
// it ends: one message, so that a folder with many bad shortcuts asks for one OK, not one each.
// Each note is a whole line as the dialog words it ("%s が開けません", with the host's reason
// for an entry the walk passed over). The lines are in the order of their bytes, so the same
// folder gives the same message whatever order its search yields; past kShownMax lines the
// rest are counted, not named, since a box taller than the screen hides its own OK button.
#pragma once
#include <string>
#include <vector>

class Pathmend_ListingNotes {
public:
    enum { kShownMax = 20 };

    void add(std::string line) { m_lines.push_back(std::move(line)); }
    bool empty() const { return m_lines.empty(); }
    // The message: the lines, one a row, then how many more there are.
    std::string text() const;

private:
    std::vector<std::string> m_lines;
};
