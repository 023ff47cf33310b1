// Path strings under CP932, with characters whose trail byte is 0x5C (ソ 83 5C, 表 95 5C) so
// that every scan that should step over trail bytes is caught when it does not. One table holds
// every operation's cases; a case that must raise StrX_Err_NoMoreParentDir expects kRaises.
#include "tests/errors/Recorder.h"

#include "pathfs/StrX.h"
#include "platform/posix/PosixCodePage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Each character is a literal of its own, joined to its neighbours by the compiler. Inside one
// literal, a following a or b would be read as one more digit of \x5C.
#define SO "\x83\x5C"  // ソ
#define FU "\x83\x74"  // フ
#define TO "\x83\x67"  // ト
#define HYO "\x95\x5C" // 表
// 0x41 and 0x61 differ as A and a do, so a comparison that folds case byte by byte would take
// these two characters for the same.
#define A_ "\x83\x41"  // ア, whose trail byte is 'A'
#define DI "\x83\x61"  // ヂ, the same lead byte and 'a'

namespace {
// Recognised by its address, not its text, so a case has to name this constant itself.
const char* const kRaises = "<raises StrX_Err_NoMoreParentDir>";

struct Case {
    const char* op;
    const char* in;
    const char* base; // also the character argument's text for the *Char operations
    // The capacity with its terminator for the operations that write, the number of bytes compared
    // for beginsFolded, and 0 where it is not read.
    int size;
    const char* want;
};

// Gives the text from the place found, so the expected value shows which occurrence was hit. Null
// gets a text of its own because a std::string cannot be made from it.
std::string position(const char* p) { return p ? std::string(p) : std::string("(null)"); }

// Runs one case and returns its result as text. The operations that rewrite their argument work on
// buf, since the case's own text is a constant. A raise passes straight through to the guarded
// block of the caller.
std::string run(const Case& c)
{
    char buf[600];
    std::strcpy(buf, c.in);
    const std::string op = c.op;
    if (op == "copy") {
        // The mark shows whether the destination was touched at all: with size 0 it has to be
        // still there.
        char dst[16] = "~";
        return StrX_copy(dst, c.in, c.size);
    }
    // Stops before a character that would be cut. With size 3 there is room for two bytes after
    // "a" is counted in, but ソ needs both of its own, so "aソx" gives "a"; size 4 gives "aソ".
    if (op == "copyWhole") {
        char dst[16] = "~";
        return StrX_copyWhole(dst, c.in, c.size);
    }
    if (op == "addLastChar")
        return StrX_addLastChar(buf, c.base[0]);
    // Takes off one character at most, so "C:\a\\" keeps one backslash. The last byte of "C:\ソ" is
    // 0x5C but belongs to the character, so nothing is cut.
    if (op == "cutLastChar")
        return StrX_cutLastChar(buf, c.base[0]);
    // Unlike cutLastChar this cuts a byte, not a character: "C:\ソ" is left ending in the lone lead
    // byte 83.
    if (op == "cutLast")
        return StrX_cutLast(buf);
    if (op == "getLast")
        return std::string(1, StrX_getLast(c.in));
    if (op == "findChar")
        return position(StrX_findChar(c.in, c.base[0]));
    // In "C:\ソ" the last byte equals the one sought but is a trail byte, so the result is the
    // backslash after the colon.
    if (op == "findLastChar")
        return position(StrX_findLastChar(c.in, c.base[0]));
    if (op == "isAbsPath")
        return StrX_isAbsPath(c.in) ? "true" : "false";
    // Not the opposite of isAbsPath: "\a" is absolute and still has no volume. A leading pair of
    // separators counts as a volume, in either slash.
    if (op == "hasNoVolume")
        return StrX_hasNoVolume(c.in) ? "true" : "false";
    // Parent steps at the front stay, as there is nothing to take them from: "..\..\x\..\b"
    // becomes "..\..\b". Elsewhere a step removes the name before it, and raises if no separator
    // stands in front of that name, as in "a\..\b". The dots are not required to stand alone:
    // "C:\a..\b" gives "C:\b" and "C:\a.\b" gives "C:\ab".
    if (op == "resolveDots")
        return StrX_resolveDots(buf);
    // Joins the path to the base and resolves the dots. A path that is absolute or has a drive,
    // such as "C:y", is returned as it came, its dots included, and an empty one stays empty. A
    // result too long is cut: size 9 leaves the eight bytes "C:\a\b\x".
    if (op == "toAbsPath")
        return StrX_toAbsPath(buf, c.size, c.base);
    // Drops the folders both paths share and puts one parent step for each folder left in the
    // base. Only whole names are shared: "C:\a\bc" against "C:\a\b" gives "..\bc". Paths with no
    // common volume stay as they are. When space runs out, a step is written whole or not at all,
    // so size 5 gives "..\" and not "..\.", while the name after the steps may be cut.
    if (op == "toRelPath")
        return StrX_toRelPath(buf, c.size, c.base);
    // size counts bytes: 5 covers "C:\" and one double-byte character. A text that ends sooner
    // does not match.
    if (op == "beginsFolded")
        return StrX_beginsFolded(c.in, c.base, c.size) ? "true" : "false";
    // A final separator stays with the name, so "C:\a\" gives "a\", but a drive root has no name
    // and gives an empty text.
    if (op == "getFileName")
        return StrX_getFileName(c.in);
    // Takes what follows the last dot of the name, and only a backslash ends the search:
    // "C:\a.b\c" has no extension, while "a.b/c" gives "b/c". A name that is all extension, such
    // as ".lnk", gives "lnk".
    if (op == "getExt")
        return StrX_getExt(c.in);
    // A final separator is passed over first, so "C:\a\b\" and "C:\a\b" both give "C:\a". The
    // parent of "C:\a" keeps its backslash, because "C:" alone would not be the root. Where there
    // is no parent, as for "C:\" or "a", the text becomes empty.
    if (op == "toParentPath")
        return StrX_toParentPath(buf);
    if (op == "copyParentPath") {
        // The call takes no size, so dst is made as large as the longest input run can hold.
        char dst[600];
        return StrX_copyParentPath(dst, c.in);
    }
    // A misspelt name in the table fails its case instead of passing unnoticed.
    ADD_FAILURE() << "unknown operation " << op;
    return {};
}

// One row per case: operation, input, second argument, size and expected text. Fields an operation
// does not read are "" and 0; base must not be null even then, because the test prints it for
// every row.
const Case kCases[] = {
    // Copy with a capacity: whole at size - 1 bytes, cut one byte later, nothing at 0.
    {"copy", "abc", "", 4, "abc"},
    {"copy", "abcd", "", 4, "abc"},
    {"copy", "abcd", "", 0, "~"},
    {"copy", SO "x", "", 2, "\x83"}, // may cut a double-byte character
    {"copyWhole", SO "x", "", 2, ""},
    {"copyWhole", "a" SO "x", "", 3, "a"},
    {"copyWhole", "a" SO "x", "", 4, "a" SO},
    {"copyWhole", "a" SO, "", 4, "a" SO},
    // The final character, asked as a character.
    {"addLastChar", "C:\\a\\", "\\", 0, "C:\\a\\"},
    {"addLastChar", "C:\\a", "\\", 0, "C:\\a\\"},
    {"addLastChar", "C:\\" SO, "\\", 0, "C:\\" SO "\\"},
    {"cutLastChar", "C:\\" SO, "\\", 0, "C:\\" SO},
    {"cutLastChar", "C:\\a\\\\", "\\", 0, "C:\\a\\"},
    {"cutLastChar", "C:\\a/", "/", 0, "C:\\a"},
    {"cutLastChar", "", "\\", 0, ""},
    {"cutLast", "C:\\" SO, "", 0, "C:\\\x83"},
    {"cutLast", "", "", 0, ""},
    {"getLast", "C:\\a", "", 0, "a"},
    {"findChar", HYO "\\x", "\\", 0, "\\x"},
    {"findChar", SO, "\\", 0, "(null)"},
    {"findLastChar", "C:\\" HYO "\\x", "\\", 0, "\\x"},
    {"findLastChar", "C:\\" SO, "\\", 0, "\\" SO},
    {"findLastChar", "abc", "\\", 0, "(null)"},
    // Absolute paths and volumes.
    {"isAbsPath", "\\a", "", 0, "true"},
    {"isAbsPath", "C:\\a", "", 0, "true"},
    {"isAbsPath", "\\\\srv\\x", "", 0, "true"},
    {"isAbsPath", "C:/a", "", 0, "true"},
    {"isAbsPath", "a\\b", "", 0, "false"},
    {"isAbsPath", "C:a\\b", "", 0, "false"},
    {"isAbsPath", "a", "", 0, "false"},
    {"hasNoVolume", "\\a", "", 0, "true"},
    {"hasNoVolume", "C:\\a", "", 0, "false"},
    {"hasNoVolume", "\\\\srv\\x", "", 0, "false"},
    {"hasNoVolume", "//srv/x", "", 0, "false"},
    {"hasNoVolume", "", "", 0, "true"},
    // Parent and current-folder steps.
    {"resolveDots", "..\\..\\x\\..\\b", "", 0, "..\\..\\b"},
    {"resolveDots", "C:\\a\\.\\.\\b", "", 0, "C:\\a\\b"},
    {"resolveDots", "C:\\a\\" SO FU TO "\\..\\x", "", 0, "C:\\a\\x"},
    {"resolveDots", "C:\\a\\" HYO "\\..\\x", "", 0, "C:\\a\\x"},
    {"resolveDots", "C:\\" SO "\\..\\x", "", 0, "C:\\x"},
    {"resolveDots", "C:\\a\\b\\..\\..\\x", "", 0, "C:\\x"},
    {"resolveDots", "C:\\a..\\b", "", 0, "C:\\b"},
    {"resolveDots", "C:\\a.\\b", "", 0, "C:\\ab"},
    {"resolveDots", "..\\x\\..\\..\\b", "", 0, kRaises},
    {"resolveDots", "a\\..\\b", "", 0, kRaises},
    // Absolute against a base.
    {"toAbsPath", "x.lnk", "C:\\a\\b", 260, "C:\\a\\b\\x.lnk"},
    {"toAbsPath", "x.lnk", "C:\\a\\b\\", 260, "C:\\a\\b\\x.lnk"},
    {"toAbsPath", "..\\c\\x.lnk", "C:\\a\\b", 260, "C:\\a\\c\\x.lnk"},
    {"toAbsPath", ".\\x.lnk", "C:\\a\\b", 260, "C:\\a\\b\\x.lnk"},
    {"toAbsPath", ".", "C:\\a\\b", 260, "C:\\a\\b\\"},
    {"toAbsPath", "..\\..\\x", "C:\\a", 260, kRaises},
    {"toAbsPath", "..\\x", "C:\\" SO FU TO, 260, "C:\\x"},
    {"toAbsPath", "x", "C:\\" SO, 260, "C:\\" SO "\\x"},
    {"toAbsPath", "D:\\y", "C:\\a", 260, "D:\\y"},
    {"toAbsPath", "\\y", "C:\\a", 260, "\\y"},
    {"toAbsPath", "C:y", "C:\\a", 260, "C:y"},
    {"toAbsPath", "x", "C:\\a/", 260, "C:\\a/x"},
    {"toAbsPath", "x.lnk", "C:\\a\\b", 9, "C:\\a\\b\\x"},
    {"toAbsPath", "C:\\a\\..\\b", "C:\\z", 260, "C:\\a\\..\\b"},
    {"toAbsPath", "", "C:\\a", 260, ""},
    // Relative to a base.
    {"toRelPath", "C:\\a\\b\\x.lnk", "C:\\a\\b", 530, "x.lnk"},
    {"toRelPath", "C:\\a\\b\\s\\x.lnk", "C:\\a\\b", 530, "s\\x.lnk"},
    {"toRelPath", "c:\\A\\B\\x", "C:\\a\\b", 530, "x"},
    {"toRelPath", "C:\\a\\c\\d", "C:\\a\\b", 530, "..\\c\\d"},
    {"toRelPath", "C:\\a\\c", "C:\\a\\b\\", 530, "..\\c"},
    {"toRelPath", "C:\\a\\bc", "C:\\a\\b", 530, "..\\bc"},
    {"toRelPath", "C:\\ab", "C:\\a\\b\\c", 530, "..\\..\\..\\ab"},
    {"toRelPath", "C:\\a", "C:\\a\\b", 530, ".."},
    {"toRelPath", "C:\\a", "C:\\a\\", 530, "."},
    {"toRelPath", "C:\\a\\", "C:\\a", 530, ".\\"},
    {"toRelPath", "C:\\x\\y", "C:", 530, "x\\y"},
    {"toRelPath", "C:/a/c", "C:/a/b", 530, "../c"},
    {"toRelPath", "\\\\srv\\sh\\x", "\\\\srv\\sh", 530, "x"},
    {"toRelPath", "D:\\x", "C:\\a", 530, "D:\\x"},
    {"toRelPath", "\\\\srv\\sh\\x", "C:\\a", 530, "\\\\srv\\sh\\x"},
    {"toRelPath", "a\\b", "C:\\a", 530, "a\\b"},
    {"toRelPath", "\\a\\b", "C:\\a", 530, "\\a\\b"},
    {"toRelPath", "C:\\x\\y", "C:\\a\\b\\c\\d", 5, "..\\"},
    {"toRelPath", "C:\\a\\b", "C:\\a\\b", 530, "."},
    {"toRelPath", "C:\\a\\b\\", "C:\\a\\b\\", 530, ".\\"},
    {"toRelPath", "C:\\" SO FU TO "\\" HYO ".lnk", "C:\\" SO FU TO, 530, HYO ".lnk"},
    {"toRelPath", "C:\\a\\b\\long.lnk", "C:\\a\\b", 5, "long"},
    {"toRelPath", "C:\\a", "C:x", 530, "C:\\a"}, // nothing to anchor on: left as it is
    // A double-byte character is only itself: ヂ is not ア, a trail 0x5C is no separator.
    {"toRelPath", "C:\\" DI "\\x.lnk", "C:\\" A_, 530, "..\\" DI "\\x.lnk"},
    {"toRelPath", "C:\\" HYO "y\\z", "C:\\" HYO "x", 530, "..\\" HYO "y\\z"},
    {"toRelPath", "C:\\w\\" HYO "\\z", "C:\\w\\" SO "\\q", 530, "..\\..\\" HYO "\\z"},
    // Prefix match: ASCII letters in any case, double-byte characters exactly.
    {"beginsFolded", "c:\\PROG\\x", "C:\\prog", 7, "true"},
    {"beginsFolded", "C:\\" DI "\\a.txt", "C:\\" A_, 5, "false"},
    {"beginsFolded", "C:\\" A_ "\\a.txt", "C:\\" A_, 5, "true"},
    {"beginsFolded", "C:\\" "\x83\x43", "C:\\" "\x83\x63", 5, "false"}, // イ / ツ
    {"beginsFolded", "C:\\" "\x83\x4A", "C:\\" "\x83\x6A", 5, "false"}, // カ / ニ
    {"beginsFolded", "C:\\a", "C:\\ab", 5, "false"}, // a shorter text differs at its end
    // Name, extension and parent.
    {"getFileName", "C:\\a\\b.lnk", "", 0, "b.lnk"},
    {"getFileName", "C:\\a\\", "", 0, "a\\"},
    {"getFileName", "C:\\", "", 0, ""},
    {"getFileName", "C:\\a\\" HYO, "", 0, HYO},
    {"getFileName", "C:\\" SO "\\", "", 0, SO "\\"},
    {"getFileName", "", "", 0, ""},
    {"getExt", "C:\\a.b\\c", "", 0, ""},
    {"getExt", ".lnk", "", 0, "lnk"},
    {"getExt", "a.", "", 0, ""},
    {"getExt", "a.b/c", "", 0, "b/c"},
    {"getExt", "Readme", "", 0, ""},
    {"getExt", "C:\\dir.x\\file", "", 0, ""},
    {"getExt", "C:\\" HYO "\\x.LNK", "", 0, "LNK"},
    {"toParentPath", "C:\\a\\b", "", 0, "C:\\a"},
    {"toParentPath", "C:\\a\\b\\", "", 0, "C:\\a"},
    {"toParentPath", "C:\\a", "", 0, "C:\\"},
    {"toParentPath", "C:\\", "", 0, ""},
    {"toParentPath", "C:", "", 0, ""},
    {"toParentPath", "a", "", 0, ""},
    {"toParentPath", "\\a", "", 0, ""},
    {"toParentPath", "\\\\srv\\sh", "", 0, "\\\\srv"},
    {"toParentPath", "C:\\" SO FU TO "\\x", "", 0, "C:\\" SO FU TO},
    {"toParentPath", "C:\\a\\" SO, "", 0, "C:\\a"},
    {"toParentPath", "C:/a/b/", "", 0, "C:/a"},
    {"toParentPath", "", "", 0, ""},
    {"copyParentPath", "C:\\a\\" HYO "\\b.lnk", "", 0, "C:\\a\\" HYO},
};

// Makes bytes outside printable ASCII visible, so that a failure can be read whatever the
// terminal's encoding. ソ shows as "<83>\", its trail byte being printable.
std::string show(const std::string& s)
{
    std::string out;
    // Unsigned, because as a negative char 0x83 would print as FFFFFF83.
    for (unsigned char c : s) {
        char hex[8];
        if (c >= 0x20 && c < 0x7F)
            out += char(c);
        else
            std::snprintf(hex, sizeof hex, "<%02X>", c), out += hex;
    }
    return out;
}

// Holds CP932 for a scope and puts UTF-8 back at its end, also when an ASSERT leaves the test
// early, so later tests do not inherit the code page.
struct Cp932 {
    Cp932()
    {
        CodePage_setConverter(PosixCodePage_converter());
        CodePage_select(CodePage_CP932);
    }
    ~Cp932() { CodePage_select(CodePage_UTF8); }
};
} // namespace

TEST(StrX, EveryCaseUnderCp932)
{
    Cp932 cp;
    Framework fw;
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.op) + " " + show(c.in) + " | " + show(c.base));
        std::string got;
        int caught = 0;
        // Each case has its own guarded block, so one that raises does not end the loop. got and
        // caught lie outside it and are new for each case: after a raise got is still empty and
        // caught holds the code.
        TryStack_guardCatch(
            &Errors_tryStack, "strx_test", __LINE__, [&] { got = run(c); },
            [&](Errors_Msg& m) { caught = m.code; });
        // Compares pointers on purpose; see kRaises.
        if (c.want == kRaises) {
            EXPECT_EQ(caught, 3182);
        } else {
            EXPECT_EQ(caught, 0);
            EXPECT_EQ(show(got), show(c.want));
        }
        // Checked within the loop so that a block left open is blamed on the case that left it.
        EXPECT_EQ(Errors_tryStack.top, 0);
    }
}

TEST(StrX, NoMoreParentDirCarriesItsLocationAndText)
{
    Framework fw;
    for (int cp : {CodePage_UTF8, CodePage_CP932}) {
        Cp932 setup;
        // setup has just selected CP932; this puts the code page under test in its place, and
        // setup's end restores UTF-8.
        CodePage_select(cp);
        char path[32] = "..\\..\\x";
        Errors_Msg seen{};
        TryStack_guardCatch(
            &Errors_tryStack, "strx_test", __LINE__, [&] { StrX_toAbsPath(path, sizeof path, "C:\\a"); },
            [&](Errors_Msg& m) { seen = m; });
        EXPECT_EQ(seen.code, 3182);
        EXPECT_STREQ(seen.file, "strx");
        EXPECT_EQ(seen.line, 4422);
        EXPECT_NE(std::strstr(seen.text, "StrX_Err_NoMoreParentDir"), nullptr);
        char expected[128];
        // The message is expected in the selected code page, so the UTF-8 text is converted first.
        // A result of 0 means that this failed and there is nothing to compare.
        ASSERT_NE(CodePage_fromUtf8("親ディレクトリ指定\"..\\\"が多すぎます。", expected, sizeof expected), 0);
        EXPECT_STREQ(seen.text + (seen.body - seen.text), expected) << "code page " << cp;
    }
}

// The returned pointer is what lets calls be nested, as in the toAbsPath call below. Adding and
// cutting the backslash cancel out, toParentPath leaves "C:\a", and the copy then replaces that
// with "x", which goes to "C:\a\x" and back to "x".
TEST(StrX, RewritingOperationsReturnTheirBuffer)
{
    char buf[64] = "C:\\a\\b";
    EXPECT_EQ(StrX_addLastChar(buf, '\\'), buf);
    EXPECT_EQ(StrX_cutLastChar(buf, '\\'), buf);
    EXPECT_EQ(StrX_toParentPath(buf), buf);
    EXPECT_STREQ(StrX_toAbsPath(StrX_copy(buf, "x", sizeof buf), sizeof buf, "C:\\a"), "C:\\a\\x");
    EXPECT_EQ(StrX_toRelPath(buf, sizeof buf, "C:\\a"), buf);
    EXPECT_STREQ(buf, "x");
}
