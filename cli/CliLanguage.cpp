// The choice of the catalogue and the lookup of CliLanguage.h. A translation is UTF-8 in the
// catalogue; in CP932 it is converted once per text and kept, so that a line printed for every
// shortcut costs a lookup and no conversion.
#include "cli/CliLanguage.h"

#include "text/CodePage.h"
#include "text/TextCatalogue.h"

#include <map>
#include <mutex>

extern const TextCatalogue_Mo CliCatalogue_ja;

namespace {
const TextCatalogue_Mo* const kCatalogues[] = {&CliCatalogue_ja};
bool g_japanese;
} // namespace

void CliLanguage_select(const char* tag)
{
    g_japanese = TextCatalogue_select(tag, kCatalogues, sizeof kCatalogues / sizeof *kCatalogues);
}

std::vector<std::string> CliLanguage_available() { return {"ja"}; }

bool CliLanguage_isJapanese() { return g_japanese; }

const char* CliTr(const char* msgid)
{
    const char* text = TextCatalogue_text(msgid);
    if (CodePage_active() == CodePage_UTF8)
        return text;
    // Guarded: a text may be asked for on any thread.
    static std::mutex guard;
    static std::map<std::pair<std::string, unsigned>, std::string> converted; // by text: a reason may be a copy
    const std::lock_guard<std::mutex> lock(guard);
    auto [it, made] = converted.try_emplace({text, CodePage_generation()});
    if (made) {
        std::string out(std::char_traits<char>::length(text) * 2 + 1, '\0');
        if (CodePage_fromUtf8(text, out.data(), int(out.size())) > 0)
            out.resize(std::char_traits<char>::length(out.c_str()));
        else
            out = text; // not expected: every catalogue text is one CP932 spells
        it->second = out;
    }
    return it->second.c_str();
}

std::string CliTr_put(const char* text, std::initializer_list<std::string_view> args)
{
    return TextCatalogue_fill(text, args);
}
