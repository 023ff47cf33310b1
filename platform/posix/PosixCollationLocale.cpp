// The locale name rule of PosixCollationLocale.h. A language is two or three ASCII letters, as
// Qt's parser of locale names wants it; whether there is data for it is asked of ICU's list of
// the locales it has, since ICU, not the C library, collates here (and Qt's locale data and
// ICU's come from the same CLDR). ICU itself would quietly fall back to its root collation for
// an unknown language, where Qt compares by code point.
#include "platform/posix/PosixCollationLocale.h"

#include <unicode/uloc.h>

#include <cstdlib>
#include <cstring>

namespace {
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool icuHasLanguage(const std::string& language)
{
    for (int32_t i = 0, n = uloc_countAvailable(); i < n; ++i) {
        char have[ULOC_LANG_CAPACITY];
        UErrorCode status = U_ZERO_ERROR;
        uloc_getLanguage(uloc_getAvailable(i), have, sizeof have, &status);
        if (U_SUCCESS(status) && language == have)
            return true;
    }
    return false;
}

const char* variable(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}
} // namespace

std::string PosixCollation_localeOf(const char* name)
{
    const std::string id(name, std::strcspn(name, ".@"));
    size_t letters = 0;
    while (letters < id.size() && isLetter(id[letters]))
        ++letters;
    if (letters < 2 || letters > 3 || (letters < id.size() && id[letters] != '_' && id[letters] != '-'))
        return std::string();
    std::string language = id.substr(0, letters);
    for (char& c : language)
        c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (!icuHasLanguage(language))
        return std::string();
    std::string locale = language + id.substr(letters);
    for (char& c : locale)
        c = c == '-' ? '_' : c;
    return locale;
}

std::string PosixCollation_localeName()
{
    const char* name = variable("LC_ALL");
    if (!name)
        name = variable("LC_COLLATE");
    if (!name)
        name = variable("LANG");
    return PosixCollation_localeOf(name ? name : "C");
}
