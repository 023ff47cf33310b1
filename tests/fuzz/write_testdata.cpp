// Writes the repository's generated shortcuts (tests/lnk/testdata) into a folder, one file per
// shape, so that scripts/fuzz.sh seeds its fuzzers from real shapes even where the shared
// fixtures are not present. Usage: write_testdata FOLDER
#include "tests/lnk/testdata/LnkTestdata.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_testdata FOLDER\n");
        return 2;
    }
    for (const lnktest::Testdata& t : lnktest::testdata()) {
        const std::string path = std::string(argv[1]) + "/" + t.name + ".lnk";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(t.bytes.data(), 1, t.bytes.size(), f) != t.bytes.size() || std::fclose(f) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
