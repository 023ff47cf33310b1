// How pathmend-cli shows a text it did not write: the escaped text form in both code pages, the
// JSON form with its recoverable bytes, and the shell words of the suggested commands. Besides
// the exact forms, each escaped text is read back by a reader of the documented rule, which must
// give the original bytes (so no two texts look alike) and must find no byte a terminal would act
// on.
#include "cli/CliText.h"
#include "cli/JsonLine.h"
#include "platform/posix/PosixCodePage.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <sys/wait.h>

namespace {
int hexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

bool hexDigits(const std::string& s, size_t at, size_t n)
{
    if (at + n > s.size())
        return false;
    for (size_t k = 0; k < n; ++k)
        if (!std::isxdigit((unsigned char)s[at + k]))
            return false;
    return true;
}

// The manual page's rule read back: \xHH a byte, \uHHHH and \UHHHHHHHH a character (in UTF-8,
// or CP932 through the host), every other byte itself.
std::string unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size();) {
        const size_t digits = s[i] != '\\' || i + 1 >= s.size() ? 0
                              : s[i + 1] == 'x'                 ? 2
                              : s[i + 1] == 'u'                 ? 4
                              : s[i + 1] == 'U'                 ? 8
                                                                : 0;
        if (!digits || !hexDigits(s, i + 2, digits)) {
            out += s[i++];
            continue;
        }
        char32_t v = 0;
        for (size_t k = 0; k < digits; ++k)
            v = v * 16 + hexValue(s[i + 2 + k]);
        if (digits == 2)
            out += char(v);
        else
            CliText_appendUtf8(v, &out);
        i += 2 + digits;
    }
    return out;
}

// Whether a terminal reading s in the active code page meets only characters it shows.
void expectShowable(const std::string& s, CliText_Encoding encoding = CliText_CodePage)
{
    CliText_Chars chars(s, encoding);
    CliText_Char c;
    while (chars.next(&c)) {
        ASSERT_TRUE(c.valid) << "a byte that is no character in: " << s;
        ASSERT_FALSE(CliText_isHidden(c.code)) << "U+" << std::hex << unsigned(c.code) << " in: " << s;
    }
}

struct EscapeCase {
    const char* what;
    std::string text, shown;
};

// Python's json module, which refuses a raw control character in a string, as a script sees it:
// prints the value's UTF-8 bytes with surrogateescape, in hexadecimal.
std::string pythonReads(const std::string& line)
{
    FILE* f = std::fopen("/tmp/pm_cli_text_line.json", "wb");
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
    FILE* p = popen("python3 -c \"import json,sys; b=open('/tmp/pm_cli_text_line.json','rb').read(); "
                    "v=json.loads(b.decode('utf-8', 'strict'))['v']; "
                    "print(v.encode('utf-8', 'surrogateescape').hex())\" 2>&1",
                    "r");
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p))
        out += buf;
    pclose(p);
    return out.empty() ? out : out.substr(0, out.size() - 1);
}

std::string hex(const std::string& s)
{
    static const char d[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : s)
        out += d[b >> 4], out += d[b & 15];
    return out;
}
} // namespace

TEST(CliText, EscapesWhatATerminalWouldActOnAndNothingElse)
{
    CodePage_select(CodePage_UTF8);
    const EscapeCase cases[] = {
        {"a Windows path", "C:\\Users\\me\\x.lnk", "C:\\Users\\me\\x.lnk"},
        {"a UNC path", "\\\\SERVER\\Share\\new\\temp", "\\\\SERVER\\Share\\new\\temp"},
        {"Japanese", "C:\\ソフト\\表.lnk", "C:\\ソフト\\表.lnk"},
        {"an ESC sequence", "a\x1b[2J\x1b[Hb", "a\\x1B[2J\\x1B[Hb"},
        {"a line break forging a line", "x\nchanged: y", "x\\x0Achanged: y"},
        {"CR, BEL, tab", "a\rb\ac\td", "a\\x0Db\\x07c\\x09d"},
        {"DEL", "a\x7f", "a\\x7F"},
        {"C1 CSI",
         "a\xc2\x9b"
         "2J",
         "a\\u009B2J"},
        {"a lone continuation byte", "a\x80z", "a\\x80z"},
        {"a cut sequence", "a\xe3\x81", "a\\xE3\\x81"},
        {"an overlong slash", "a\xc0\xaf", "a\\xC0\\xAF"},
        {"an encoded surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"0xFF", "\xff\xfe", "\\xFF\\xFE"},
        {"a look-alike of an escape", "a\\x1B", "a\\x5Cx1B"},
        {"a look-alike in lower case", "C:\\x64\\u00e9", "C:\\x5Cx64\\x5Cu00e9"},
        {"a look-alike of a long escape", "\\UDEADBEEF", "\\x5CUDEADBEEF"},
        {"too short to read as one", "\\x4\\u12\\x", "\\x4\\u12\\x"},
        {"a backslash before an escape", "\\\x1b", "\\\\x1B"},
        {"right-to-left override", "exe.\xe2\x80\xaetxt", "exe.\\u202Etxt"},
        {"isolates and marks",
         "\xe2\x81\xa6"
         "a\xe2\x81\xa9\xe2\x80\x8f",
         "\\u2066a\\u2069\\u200F"},
        {"zero-width space, BOM",
         "a\xe2\x80\x8b"
         "b\xef\xbb\xbf",
         "a\\u200Bb\\uFEFF"},
        {"line separator",
         "a\xe2\x80\xa8"
         "b",
         "a\\u2028b"},
        {"a tag character", "\xf3\xa0\x80\x81", "\\U000E0001"},
        {"an emoji stays", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
    };
    for (const EscapeCase& c : cases) {
        const std::string shown = CliText_escape(c.text);
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(unescape(shown), c.text) << c.what;
        expectShowable(shown);
    }
}

// Any bytes at all: what is shown reads back as them, and holds nothing a terminal acts on.
TEST(CliText, AnyBytesReadBackExactlyAndShowOnlyCharacters)
{
    CodePage_select(CodePage_UTF8);
    std::mt19937 random(20240611);
    const char alphabet[] = "\\xuU0aF9\x1b\n\x7f\x80\xc2\x9b\xe2\x80\xae\xed\xf0\xff";
    for (int round = 0; round < 20000; ++round) {
        std::string text(random() % 12, ' ');
        for (char& ch : text)
            ch = alphabet[random() % (sizeof alphabet - 1)];
        const std::string shown = CliText_escape(text);
        ASSERT_EQ(unescape(shown), text) << hex(text) << " shown as " << shown;
        expectShowable(shown);
    }
}

TEST(CliText, Cp932EscapesInvalidBytesAndKeepsItsCharacters)
{
    CodePage_setConverter(PosixCodePage_converter());
    CodePage_select(CodePage_CP932);
    const EscapeCase cases[] = {
        {"a trail byte that is a backslash", "C:\\\x95\x5C\\x", "C:\\\x95\x5C\\x"},
        {"half-width katakana", "\xb1\xb2", "\xb1\xb2"},
        {"ESC", "\x83\x5C\x1b[2J", "\x83\x5C\\x1B[2J"},
        {"a lead byte and a backslash are one character", "a\x83\\x41", "a\x83\\x41"},
        {"a lone lead byte before ESC", "a\x83\x1b", "a\\x83\\x1B"},
        {"a lead byte at the end", "a\x83", "a\\x83"},
        {"bytes CP932 has no character for", "\x80\xa0\xfd\xff", "\\x80\\xA0\\xFD\\xFF"},
        {"a look-alike after a character", "\x95\x5C\\x41", "\x95\x5C\\x5Cx41"},
    };
    for (const EscapeCase& c : cases) {
        const std::string shown = CliText_escape(c.text);
        EXPECT_EQ(shown, c.shown) << c.what;
        expectShowable(shown);
    }
    // JSON leaves as UTF-8 whatever the code page; a byte CP932 does not hold is kept.
    bool valid = true;
    EXPECT_EQ(JsonLine::quoteCodePage("\x95\x5C\x80", &valid), "\"表\\udc80\"");
    EXPECT_FALSE(valid);
    EXPECT_EQ(JsonLine().text("v", "\x83\x5C\x83\x74\x83\x67").str(), "{\"v\":\"ソフト\"}");
    CodePage_select(CodePage_UTF8);
}

// Each line is JSON that Python's strict reader takes, and gives back the text's exact bytes.
TEST(CliText, JsonIsValidForEveryTextAndItsBytesComeBack)
{
    CodePage_select(CodePage_UTF8);
    struct JsonCase {
        std::string text, json; // the field's encoded value as written
        bool withBytes;
    } cases[] = {
        {"C:\\a\"b", "\"C:\\\\a\\\"b\"", false},
        {"x\ny\x1b[2J\x7f", "\"x\\ny\\u001b[2J\\u007f\"", false},
        {"\xc2\x9b\xe2\x80\xae\xe2\x80\xa8", "\"\\u009b\\u202e\\u2028\"", false},
        {"\xf3\xa0\x80\x81", "\"\\udb40\\udc01\"", false},
        {"bad\xff\xfe.lnk", "\"bad\\udcff\\udcfe.lnk\"", true},
        {"\xd1\xea\xeb\xe0\xe4 #0", "\"\\udcd1\\udcea\\udceb\\udce0\\udce4 #0\"", true},
        {"\xed\xb3\x80", "\"\\udced\\udcb3\\udc80\"", true},
        {"表", "\"表\"", false},
    };
    for (const JsonCase& c : cases) {
        const std::string line = JsonLine().text("v", c.text).str();
        const std::string expected =
            "{\"v\":" + c.json + (c.withBytes ? ",\"v_bytes\":\"" + hex(c.text) + "\"" : std::string()) + "}";
        EXPECT_EQ(line, expected);
        expectShowable(line, CliText_Utf8);
        EXPECT_EQ(pythonReads(line), hex(c.text)) << line;
    }
    // A UTF-16 text from a shortcut: a lone surrogate stays one.
    EXPECT_EQ(JsonLine()
                  .utf16("v", u"a\xD800"
                              "b\x202E")
                  .str(),
              "{\"v\":\"a\\ud800b\\u202e\"}");
    EXPECT_EQ(JsonLine().utf16("v", u"\xD83D\xDE00").str(), "{\"v\":\"\xf0\x9f\x98\x80\"}");
}

// The suggested command: bash reads each word back as the exact bytes.
TEST(CliText, ShellWordsGiveBackTheirBytes)
{
    CodePage_select(CodePage_UTF8);
    const std::string texts[] = {"C:\\Users\\it's", "\\\\SRV\\x41\\", "a\x1b[2J\nb", "\xff\\'\xe2\x80\xae"};
    EXPECT_EQ(CliText_shellWord("C:\\Users\\it's"), "'C:\\Users\\it'\\''s'");
    EXPECT_EQ(CliText_shellWord("a\x1b"
                                "b\\"),
              "$'a\\x1Bb\\\\'");
    for (const std::string& text : texts) {
        const std::string word = CliText_shellWord(text);
        expectShowable(word);
        // bash itself reads the word ($'...' is not POSIX sh): the script goes to it quoted.
        std::string script = "printf %s " + word + " | od -An -tx1 -v | tr -d ' \\n'", quoted = "'";
        for (char ch : script)
            quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
        FILE* p = popen(("bash -c " + quoted + "'").c_str(), "r");
        char buf[256] = "";
        ASSERT_NE(std::fgets(buf, sizeof buf, p), nullptr);
        pclose(p);
        EXPECT_EQ(std::string(buf), hex(text)) << word;
    }
}
