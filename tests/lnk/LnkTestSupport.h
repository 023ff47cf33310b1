// Shared helpers of the codec's suites: the fixture folder and its shortcuts, file bytes, a CP932
// converter over iconv for selecting that code page on Linux, an environment from a table, and
// facts for a new target.
#pragma once
#include "shell/lnk/LnkFacts.h"
#include "shell/lnk/LnkTarget.h"
#include "text/CodePage.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lnktest {

// The fixture folder, or empty when it is not there.
std::string fixtureDir();
// Relative paths of every file in it that starts with a shell-link header, sorted.
std::vector<std::string> fixtureShortcuts();
// manifest description by relative path.
std::map<std::string, std::string> manifestDescriptions();
std::vector<uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Without the fixture folder a suite skips with one line saying so, except where
// PM_REQUIRE_FIXTURES is set (continuous integration): there it fails.
bool fixturesRequired();
#define LNK_REQUIRE_FIXTURES()                                                                   \
    do {                                                                                         \
        if (lnktest::fixtureDir().empty()) {                                                     \
            if (lnktest::fixturesRequired())                                                     \
                FAIL() << "shortcut fixtures are missing and PM_REQUIRE_FIXTURES is set";        \
            GTEST_SKIP() << "shortcut fixtures are not present (../shared/fixtures/lnk-real)"; \
        }                                                                                        \
    } while (0)

// Selects CP932 through iconv for the life of the object, then UTF-8 again.
class Cp932Scope {
public:
    Cp932Scope();
    ~Cp932Scope();
};

struct MapEnv : Lnk_Environment {
    std::map<std::u16string, std::u16string> vars;
    std::u16string desktopPath;
    bool variable(const std::u16string& name, std::u16string* value) const override;
    bool desktop(std::u16string* path) const override;
};

// Facts of an existing file (or folder) on a fixed volume.
Lnk_TargetFacts fileFacts(bool folder = false);
std::string u8(const std::u16string& s);
// A LinkInfo of header 0x1C (no UTF-16 copy) on a fixed disk, naming path as these bytes.
std::vector<uint8_t> plainLinkInfo(const std::string& path);

} // namespace lnktest
