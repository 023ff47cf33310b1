// Whole-text comparisons and folding over the single-unit helpers of TextAscii.h.
#include "text/TextAscii.h"

namespace {
// Compares two views unit by unit after folding ASCII case, stopping at once when the lengths
// differ. One template serves both public overloads, because TextAscii_toUpper exists for char and
// char16_t. Two empty views are equal.
template <class View>
bool equalFolded(View a, View b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (TextAscii_toUpper(a[i]) != TextAscii_toUpper(b[i]))
            return false;
    return true;
}
} // namespace

bool TextAscii_equalFolded(std::string_view a, std::string_view b) { return equalFolded(a, b); }
bool TextAscii_equalFolded(std::u16string_view a, std::u16string_view b) { return equalFolded(a, b); }

std::string TextAscii_upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = TextAscii_toUpper(c);
    return out;
}
