// The JSON line reader (JsonRead.h): a recursive descent over RFC 8259's grammar.
#include "cli/JsonRead.h"

#include <cstdlib>

namespace {
// Each method reads forward from m_at and returns false at the first breach of the grammar. After
// a failure the position may be anywhere in the text, so callers pass the false up instead of
// trying something else; only escape() rewinds, for its look at a second surrogate.
class CReader {
public:
    explicit CReader(std::string_view s) : m_s(s) {}

    // An object; its members kept in top where top is given (the outer object), else only checked.
    bool object(JsonRead_Object* top)
    {
        if (!take('{'))
            return false;
        space();
        if (take('}'))
            return true;
        do {
            std::string key;
            space();
            // The comma operator skips the spaces between key and colon once the key has been
            // read.
            if (!string(&key) || (space(), !take(':')))
                return false;
            space();
            if (!value(key, top))
                return false;
            space();
        } while (take(','));
        // After a comma the loop demands another key, so a trailing comma as in {"a":1,} is
        // refused.
        return take('}');
    }
    bool atEnd()
    {
        space();
        return m_at == m_s.size();
    }
    void space()
    {
        while (m_at < m_s.size() && (m_s[m_at] == ' ' || m_s[m_at] == '\t' || m_s[m_at] == '\r' || m_s[m_at] == '\n'))
            ++m_at;
    }

private:
    std::string_view m_s;
    // Never passes m_s.size(); word() and escape() rely on that, as substr throws for a start
    // beyond the end.
    size_t m_at = 0;
    int m_depth = 0;

    bool take(char c)
    {
        if (m_at < m_s.size() && m_s[m_at] == c)
            return ++m_at, true;
        return false;
    }
    bool word(std::string_view w)
    {
        if (m_s.substr(m_at, w.size()) != w)
            return false;
        m_at += w.size();
        return true;
    }

    // A value, kept in top under key where top is given.
    bool value(const std::string& key, JsonRead_Object* top)
    {
        if (m_at >= m_s.size())
            return false;
        const char c = m_s[m_at];
        if (c == '"') {
            std::string s;
            if (!string(&s))
                return false;
            // A repeated key overwrites the earlier value of the same type, while values of
            // different types stay side by side in their own maps.
            if (top)
                top->texts[key] = s;
            return true;
        }
        if (c == '{' || c == '[') {
            // Bounds the recursion, so that a line of endless brackets cannot exhaust the stack:
            // 64 levels inside the outer object pass, the 65th is refused.
            if (++m_depth > 64)
                return false;
            const bool ok = c == '{' ? object(nullptr) : array();
            --m_depth;
            return ok;
        }
        if (word("true") || word("false")) {
            if (top)
                top->booleans[key] = c == 't';
            return true;
        }
        // A null leaves no trace in top, so has() answers false for its key.
        if (word("null"))
            return true;
        return number(key, top);
    }
    bool array()
    {
        // value() has already seen the bracket, so the result needs no test.
        take('[');
        space();
        if (take(']'))
            return true;
        do {
            space();
            if (!value("", nullptr))
                return false;
            space();
        } while (take(','));
        return take(']');
    }
    bool digits()
    {
        const size_t from = m_at;
        while (m_at < m_s.size() && m_s[m_at] >= '0' && m_s[m_at] <= '9')
            ++m_at;
        return m_at > from;
    }
    bool number(const std::string& key, JsonRead_Object* top)
    {
        const size_t from = m_at;
        take('-');
        // A leading zero must stand alone: for 012 the 0 is taken as the whole number, and the
        // caller then finds 1 where it needs a comma or a closing bracket, and refuses the line.
        if (take('0')) {
        } else if (!digits())
            return false;
        bool integral = true;
        if (take('.')) {
            integral = false;
            if (!digits())
                return false;
        }
        if (take('e') || take('E')) {
            integral = false;
            if (!take('+'))
                take('-');
            if (!digits())
                return false;
        }
        // strtoll needs a terminated string, hence the copy of the digits. An integer outside the
        // range of long long is clamped to the nearest limit, not refused.
        if (top && integral)
            top->numbers[key] = std::strtoll(std::string(m_s.substr(from, m_at - from)).c_str(), nullptr, 10);
        return true;
    }
    bool hex4(unsigned* u)
    {
        if (m_at + 4 > m_s.size())
            return false;
        *u = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_s[m_at++];
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0)
                return false;
            *u = *u * 16 + unsigned(d);
        }
        return true;
    }
    // Spreads the code point over one to four bytes, six bits to each continuation byte: U+20AC
    // becomes E2 82 AC. Surrogates are not rejected, so a lone one comes out as three bytes.
    static void utf8(unsigned cp, std::string* out)
    {
        if (cp < 0x80)
            *out += char(cp);
        else if (cp < 0x800)
            *out += char(0xC0 | (cp >> 6)), *out += char(0x80 | (cp & 0x3F));
        else if (cp < 0x10000)
            *out += char(0xE0 | (cp >> 12)), *out += char(0x80 | ((cp >> 6) & 0x3F)), *out += char(0x80 | (cp & 0x3F));
        else
            *out += char(0xF0 | (cp >> 18)), *out += char(0x80 | ((cp >> 12) & 0x3F)),
                *out += char(0x80 | ((cp >> 6) & 0x3F)), *out += char(0x80 | (cp & 0x3F));
    }
    bool escape(std::string* out)
    {
        if (m_at >= m_s.size())
            return false;
        const char c = m_s[m_at++];
        static const std::string_view from = "\"\\/bfnrt", to = "\"\\/\b\f\n\r\t";
        // The two strings run in parallel: the letter's index in from picks the character it
        // stands for in to.
        if (const size_t i = from.find(c); i != std::string_view::npos)
            return *out += to[i], true;
        unsigned u;
        if (c != 'u' || !hex4(&u))
            return false;
        if (u >= 0xDC80 && u <= 0xDCFF) // a byte that was no character
            return *out += char(u - 0xDC00), true;
        if (u >= 0xD800 && u <= 0xDBFF && m_s.substr(m_at, 2) == "\\u") {
            const size_t back = m_at;
            m_at += 2;
            unsigned low;
            if (hex4(&low) && low >= 0xDC00 && low <= 0xDFFF)
                return utf8(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00), out), true;
            // The second escape was no low surrogate, so it is left for string() to read on its
            // own; if it was malformed, the line is refused there.
            m_at = back;
        }
        utf8(u, out); // a lone surrogate stays itself, as JsonLine wrote it
        return true;
    }
    bool string(std::string* out)
    {
        if (!take('"'))
            return false;
        while (m_at < m_s.size()) {
            // Unsigned, so that the bytes of UTF-8 characters, all above 0x7F, are not taken for
            // negative values and refused as controls below.
            const unsigned char c = static_cast<unsigned char>(m_s[m_at++]);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (!escape(out))
                    return false;
            } else
                *out += char(c);
        }
        // The text ended before the closing quote, as in a line cut short.
        return false;
    }
};
} // namespace

// A missing key and an empty text look the same here; has() tells them apart.
std::string JsonRead_Object::text(const std::string& key) const
{
    auto it = texts.find(key);
    return it == texts.end() ? "" : it->second;
}

long long JsonRead_Object::number(const std::string& key, long long otherwise) const
{
    auto it = numbers.find(key);
    return it == numbers.end() ? otherwise : it->second;
}

// out is emptied first and filled while reading, so after a false it may hold the members read
// before the error and must not be used. The atEnd() test refuses anything but white space after
// the closing brace.
bool JsonRead_object(std::string_view line, JsonRead_Object* out)
{
    *out = {};
    CReader r(line);
    r.space();
    return r.object(out) && r.atEnd();
}
