// The lookup of TextCatalogue.h over a .mo file as msgfmt writes it: a header (magic, revision,
// count, the offsets of the originals' and the translations' tables), then per table one
// (length, offset) pair of 32-bit numbers per string, each string NUL-terminated. msgfmt sorts
// the originals by their bytes, so a lookup is a binary search of them; the hash table the file
// also holds is not needed for a few hundred texts. Numbers are read in the file's byte order,
// which its magic tells.
#include "text/TextCatalogue.h"

#include <cstdint>
#include <cstring>

namespace {
constexpr uint32_t kMagic = 0x950412de;

const TextCatalogue_Mo* g_selected;

uint32_t word(const TextCatalogue_Mo& mo, size_t at)
{
    const unsigned char* b = mo.bytes + at;
    const bool little = mo.bytes[0] == (kMagic & 0xff);
    return little ? uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24
                  : uint32_t(b[3]) | uint32_t(b[2]) << 8 | uint32_t(b[1]) << 16 | uint32_t(b[0]) << 24;
}

// String i of the table at offset table, or null when it does not lie whole in the bytes.
const char* entry(const TextCatalogue_Mo& mo, uint32_t table, uint32_t i, uint32_t* length)
{
    const size_t at = size_t(table) + size_t(i) * 8;
    if (at + 8 > mo.size)
        return nullptr;
    *length = word(mo, at);
    const size_t offset = word(mo, at + 4);
    if (offset >= mo.size || *length >= mo.size - offset || mo.bytes[offset + *length] != 0)
        return nullptr;
    return reinterpret_cast<const char*>(mo.bytes + offset);
}
} // namespace

bool TextCatalogue_isValid(const TextCatalogue_Mo& mo)
{
    if (!mo.bytes || mo.size < 28 || (word(mo, 0) != kMagic))
        return false;
    const uint32_t count = word(mo, 8), originals = word(mo, 12), translations = word(mo, 16);
    uint32_t length;
    for (uint32_t i = 0; i < count; ++i)
        if (!entry(mo, originals, i, &length) || !entry(mo, translations, i, &length))
            return false;
    return true;
}

void TextCatalogue_languageOf(const char* tag, char* out, size_t cap)
{
    if (cap == 0)
        return;
    size_t n = 0;
    for (; tag && tag[n] && !std::strchr("_-.@", tag[n]) && n + 1 < cap; ++n)
        out[n] = tag[n];
    out[n] = 0;
}

bool TextCatalogue_select(const char* tag, const TextCatalogue_Mo* const* catalogues, size_t count)
{
    char language[16];
    TextCatalogue_languageOf(tag, language, sizeof language);
    g_selected = nullptr;
    for (size_t i = 0; i < count; ++i)
        if (*language && !std::strcmp(catalogues[i]->language, language) && TextCatalogue_isValid(*catalogues[i]))
            g_selected = catalogues[i];
    return g_selected != nullptr;
}

const char* TextCatalogue_text(const char* msgid)
{
    if (!g_selected || !msgid || !*msgid)
        return msgid;
    const TextCatalogue_Mo& mo = *g_selected;
    const uint32_t originals = word(mo, 12), translations = word(mo, 16);
    uint32_t low = 0, high = word(mo, 8), length;
    while (low < high) {
        const uint32_t mid = low + (high - low) / 2;
        const int order = std::strcmp(msgid, entry(mo, originals, mid, &length));
        if (order == 0) {
            const char* text = entry(mo, translations, mid, &length);
            return length ? text : msgid;
        }
        if (order < 0)
            high = mid;
        else
            low = mid + 1;
    }
    return msgid;
}

std::string TextCatalogue_fill(const char* text, std::initializer_list<std::string_view> args)
{
    std::string out;
    auto arg = args.begin();
    for (const char* c = text; *c; ++c) {
        if (c[0] == '%' && c[1] == '%')
            out += *++c;
        else if (c[0] == '%' && c[1] == 's' && arg != args.end())
            out += *arg++, ++c;
        else
            out += *c;
    }
    return out;
}
