// The guess of a usage error. The words are the program's own options and commands, a dozen or
// so, so the whole table of distances is cheap; ties go to the word listed first.
#include "cli/CliNearest.h"

#include "text/TextAscii.h"

#include <algorithm>

size_t CliNearest_distance(const std::string& a, const std::string& b)
{
    const size_t n = a.size(), m = b.size();
    std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
    for (size_t i = 0; i <= n; ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= m; ++j)
        d[0][j] = j;
    auto same = [](char x, char y) { return TextAscii_toUpper(x) == TextAscii_toUpper(y); };
    for (size_t i = 1; i <= n; ++i)
        for (size_t j = 1; j <= m; ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + !same(a[i - 1], b[j - 1])});
            // A swap of neighbours ("--bfeore") is one slip of the fingers, not two.
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m];
}

std::string CliNearest_of(const std::string& word, const std::vector<std::string>& known)
{
    const size_t allowed = std::clamp<size_t>(word.size() / 3, 1, 3);
    std::string best;
    size_t bestDistance = allowed + 1;
    for (const std::string& k : known) {
        size_t d = CliNearest_distance(word, k);
        if (d < bestDistance)
            best = k, bestDistance = d;
    }
    return best;
}
