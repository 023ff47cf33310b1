// The installed host services of the journal, and its size limit. The limit is an environment
// variable rather than an option, so that the dialog and pathmend-cli, which share the journal,
// also share its bound.
#include "journal/JournalStore.h"

#include "text/TextAscii.h"

#include <cctype>
#include <cstdlib>

namespace {
Journal_Store* g_store;
Journal_Files* g_files;
constexpr uint64_t kDefaultLimit = uint64_t(32) << 20;
} // namespace

void Journal_install(Journal_Store* store, Journal_Files* files)
{
    g_store = store;
    g_files = files;
}

Journal_Store* Journal_store() { return g_store; }
Journal_Files* Journal_files() { return g_files; }

bool Journal_usable(std::string* why) { return !g_store || Journal_limit() == 0 || g_store->usable(why); }

bool Journal_parseLimit(const char* text, uint64_t* limit)
{
    if (!text || !*text) {
        *limit = kDefaultLimit;
        return true;
    }
    uint64_t v = 0;
    const char* p = text;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        if (v > (UINT64_MAX - 9) / 10)
            return false;
        v = v * 10 + uint64_t(*p - '0');
    }
    if (p == text)
        return false;
    int shift = 0;
    switch (TextAscii_toUpper(*p)) {
    case 0: break;
    case 'K': shift = 10; break;
    case 'M': shift = 20; break;
    case 'G': shift = 30; break;
    default: return false;
    }
    if (*p && p[1])
        return false;
    if (shift && v > (UINT64_MAX >> shift))
        return false;
    *limit = v << shift;
    return true;
}

uint64_t Journal_limit()
{
    uint64_t limit;
    return Journal_parseLimit(std::getenv("PATHMEND_JOURNAL_LIMIT"), &limit) ? limit : kDefaultLimit;
}
