// The choice of the user's language from gettext's variables (TextLanguage.h). Each value is cut
// to its language part with TextCatalogue_languageOf, the same rule the Windows host's UI
// language tag goes through.
#include "text/TextLanguage.h"

#include "text/TextCatalogue.h"

#include <algorithm>
#include <cstring>

namespace {
bool set(const char* value) { return value && *value; }

std::string languageOf(const std::string& tag)
{
    char language[32];
    TextCatalogue_languageOf(tag.c_str(), language, sizeof language);
    return language;
}
} // namespace

std::string TextLanguage_choose(const char* language, const char* lcAll, const char* lcMessages, const char* lang,
                                const std::vector<std::string>& available)
{
    const char* locale = set(lcAll) ? lcAll : set(lcMessages) ? lcMessages : set(lang) ? lang : nullptr;
    const bool untranslated =
        locale && (!std::strcmp(locale, "C") || !std::strcmp(locale, "POSIX") || !std::strncmp(locale, "C.", 2));
    auto have = [&](const std::string& l) {
        return std::find(available.begin(), available.end(), l) != available.end();
    };
    if (set(language) && !untranslated) {
        const std::string list = language;
        for (size_t at = 0; at <= list.size();) {
            const size_t colon = std::min(list.find(':', at), list.size());
            const std::string l = languageOf(list.substr(at, colon - at));
            // gettext's English is the untranslated texts: "en:ja" asks for English first.
            if (l == "en" || l == "C")
                return "";
            if (have(l))
                return l;
            at = colon + 1;
        }
    }
    const std::string l = locale && !untranslated ? languageOf(locale) : "";
    return have(l) ? l : "";
}

bool TextLanguage_localeSet(const char* lcAll, const char* lcMessages, const char* lang)
{
    return set(lcAll) || set(lcMessages) || set(lang);
}
