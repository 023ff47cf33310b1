// The JSON reader (see PosixJson.h): recursive descent over the text, nesting bounded so that
// no text can exhaust the stack.
#include "platform/posix/PosixJson.h"

#include <cstring>

namespace {
// Turns JSON text into a tree of PosixJson_Value that callers search by key and read unsigned
// numbers from. PosixJson_parse starts one Reader at the front of the text; value picks the reader
// for what comes next, and object and list call value again one level deeper. All of them share
// the cursor at, which only moves forward, so a false from a nested value ends the whole parse.
// Numbers stay text until PosixJson_unsigned converts them.
constexpr int kMaxDepth = 64;

struct Reader {
    const std::string& s;
    size_t at = 0;

    void blanks()
    {
        // strchr also finds the terminating zero of its list, so without the last test a zero byte
        // would pass as a blank.
        while (at < s.size() && std::strchr(" \t\r\n", s[at]) && s[at] != '\0')
            ++at;
    }
    bool take(char c)
    {
        blanks();
        if (at < s.size() && s[at] == c)
            return ++at, true;
        return false;
    }
    bool word(const char* w)
    {
        const size_t n = std::strlen(w);
        if (s.compare(at, n, w) != 0)
            return false;
        at += n;
        return true;
    }

    static void utf8(uint32_t cp, std::string* out)
    {
        if (cp < 0x80) {
            *out += char(cp);
        } else if (cp < 0x800) {
            *out += char(0xC0 | cp >> 6), *out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *out += char(0xE0 | cp >> 12), *out += char(0x80 | (cp >> 6 & 0x3F)), *out += char(0x80 | (cp & 0x3F));
        } else {
            *out += char(0xF0 | cp >> 18), *out += char(0x80 | (cp >> 12 & 0x3F));
            *out += char(0x80 | (cp >> 6 & 0x3F)), *out += char(0x80 | (cp & 0x3F));
        }
    }
    bool hex4(uint32_t* v)
    {
        if (at + 4 > s.size())
            return false;
        *v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s[at++];
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0)
                return false;
            *v = *v << 4 | uint32_t(d);
        }
        return true;
    }
    bool escape(std::string* out)
    {
        if (at >= s.size())
            return false;
        const char c = s[at++];
        static const char from[] = "\"\\/bfnrt", to[] = "\"\\/\b\f\n\r\t";
        // from and to pair up by position; a zero c must skip strchr, which would match the
        // terminator.
        if (const char* p = c ? std::strchr(from, c) : nullptr)
            return *out += to[p - from], true;
        uint32_t cp;
        if (c != 'u' || !hex4(&cp))
            return false;
        // A high surrogate needs its low half at once: D83D then DE00 gives 0x10000 + (0x3D << 10)
        // + 0x200 = 0x1F600.
        if (cp >= 0xD800 && cp < 0xDC00 && s.compare(at, 2, "\\u") == 0) {
            uint32_t low;
            at += 2;
            if (!hex4(&low) || low < 0xDC00 || low >= 0xE000)
                return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        } else if (cp >= 0xD800 && cp < 0xE000) {
            return false; // half a character: no UTF-8 spells it
        }
        utf8(cp, out);
        return true;
    }
    bool string(std::string* out)
    {
        if (!take('"'))
            return false;
        while (at < s.size()) {
            const char c = s[at++];
            if (c == '"')
                return true;
            // Both arms yield whether to fail: a plain byte is appended as it stands and yields
            // false.
            if (c == '\\' ? !escape(out) : (*out += c, false))
                return false;
        }
        return false;
    }
    // Takes the run of number characters without judging its form; an empty run, as any unknown
    // character gives, fails.
    bool number(std::string* out)
    {
        const size_t from = at;
        while (at < s.size() && std::strchr("+-0123456789.eE", s[at]) && s[at] != '\0')
            ++at;
        *out = s.substr(from, at - from);
        return at > from;
    }
    bool list(PosixJson_Value* v, int depth)
    {
        v->kind = PosixJson_Array;
        if (take(']'))
            return true;
        // After a comma another value must follow, so a trailing comma is refused.
        do {
            v->items.emplace_back();
            if (!value(&v->items.back(), depth + 1))
                return false;
        } while (take(','));
        return take(']');
    }
    bool object(PosixJson_Value* v, int depth)
    {
        v->kind = PosixJson_Object;
        if (take('}'))
            return true;
        do {
            v->members.emplace_back();
            if (!string(&v->members.back().first) || !take(':') || !value(&v->members.back().second, depth + 1))
                return false;
        } while (take(','));
        return take('}');
    }
    bool value(PosixJson_Value* v, int depth)
    {
        blanks();
        // The outermost value has depth 0, and scalars count as a level too.
        if (depth > kMaxDepth || at >= s.size())
            return false;
        const char c = s[at];
        if (c == '{')
            return ++at, object(v, depth);
        if (c == '[')
            return ++at, list(v, depth);
        if (c == '"')
            return v->kind = PosixJson_String, string(&v->text);
        if (word("true") || word("false")) {
            v->kind = PosixJson_Bool;
            v->text = c == 't' ? "true" : "false";
            return true;
        }
        // The kind is not set here: v is freshly made by the caller and keeps its default.
        if (word("null"))
            return true;
        return v->kind = PosixJson_Number, number(&v->text);
    }
};
} // namespace

// With duplicate keys the first wins; the null for a missing key may go straight to
// PosixJson_unsigned.
const PosixJson_Value* PosixJson_Value::find(const std::string& key) const
{
    for (const auto& m : members)
        if (m.first == key)
            return &m.second;
    return nullptr;
}

// On false, out may hold a partly built tree.
bool PosixJson_parse(const std::string& text, PosixJson_Value* out)
{
    Reader r{text};
    *out = {};
    if (!r.value(out, 0))
        return false;
    r.blanks();
    return r.at == text.size();
}

bool PosixJson_unsigned(const PosixJson_Value* v, uint64_t* out)
{
    if (!v || v->kind != PosixJson_Number || v->text.empty())
        return false;
    uint64_t n = 0;
    for (char c : v->text) {
        // Tests before multiplying, so n never wraps: at 1844674407370955161 a next digit 5 gives
        // exactly UINT64_MAX, while 6 is refused. Signs, fractions and exponents fail as
        // non-digits, and out stays untouched.
        if (c < '0' || c > '9' || n > (UINT64_MAX - uint64_t(c - '0')) / 10)
            return false;
        n = n * 10 + uint64_t(c - '0');
    }
    *out = n;
    return true;
}
