// What pathmend-cli prints about names it did not choose: shortcuts whose file names and targets
// hold ESC sequences, line breaks, other controls, C1 controls, bytes that are not UTF-8, a
// look-alike of an escape and the characters that reorder or hide text, made as real files and
// inside real shortcuts. Through list, fix (text and JSON), undo, show and check, each text line
// must hold the exact escaped form and no byte a terminal acts on, and each JSON line must parse
// strictly and give back the exact bytes. Once more as root, with the names planted by nobody.
#include "tests/cli/CliRun.h"
#include "tests/lnk/LnkTestSupport.h"
#include "tests/posix/OtherUser.h"

#include <fcntl.h>
#include <pty.h>

#include <functional>
#include <set>
#include <span>
#include <sstream>

namespace {
struct Hostile {
    const char* what;
    std::string name, shown; // a file name's part as on disk, and as the text output shows it
};

// Names a shortcut and its target may carry (the codec stores them as UTF-16, so all are UTF-8).
// C0 controls (the first three) come only in shortcuts made elsewhere; Windows allows no control
// in a name, so a file so named is passed over with that reason, and a fix writes no such target.
const Hostile kNames[] = {
    {"an ESC sequence that clears the screen", "e\x1b[2J\x1b[H", "e\\x1B[2J\\x1B[H"},
    {"a line break forging a line", "n\nchanged: forged", "n\\x0Achanged: forged"},
    {"CR, BEL, tab", "r\rb\at\t", "r\\x0Db\\x07t\\x09"},
    {"DEL", "d\x7f", "d\\x7F"},
    {"a C1 control (CSI)",
     "c\xc2\x9b"
     "2J",
     "c\\u009B2J"},
    {"a right-to-left override", "o\xe2\x80\xaetxt.exe", "o\\u202Etxt.exe"},
    {"isolates, zero-width and line separators", "i\xe2\x81\xa6\xe2\x80\x8b\xe2\x80\xa8\xe2\x81\xa9",
     "i\\u2066\\u200B\\u2028\\u2069"},
};

const std::span<const Hostile> kControls(kNames, 3), kWritable(kNames + 3, std::size(kNames) - 3);

// Bytes of file names only: no shortcut can hold them as its target's name.
const Hostile kBadBytes[] = {
    {"0xFF 0xFE", "b\xff\xfe", "b\\xFF\\xFE"},
    {"a cut UTF-8 sequence", "t\xe3\x81", "t\\xE3\\x81"},
    {"an encoded surrogate", "s\xed\xa0\x80", "s\\xED\\xA0\\x80"},
};

// Whether a terminal would meet only characters it shows, line breaks apart: strict UTF-8, no
// C0 or C1 control, no DEL, none of the reordering or hiding characters. The first fault found.
std::string firstFault(const std::string& out)
{
    for (size_t i = 0; i < out.size();) {
        const unsigned char b = out[i];
        if (b == '\n' || (b >= 0x20 && b < 0x7F)) {
            ++i;
            continue;
        }
        if (b < 0x20 || b == 0x7F)
            return "control byte at " + std::to_string(i);
        int len = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 0;
        if (!len || i + len > out.size())
            return "invalid byte at " + std::to_string(i);
        char32_t c = b & (0x7F >> len);
        for (int k = 1; k < len; ++k) {
            if ((out[i + k] & 0xC0) != 0x80)
                return "invalid byte at " + std::to_string(i);
            c = (c << 6) | (out[i + k] & 0x3F);
        }
        const bool hidden = (c >= 0x80 && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
                            (c >= 0x2066 && c <= 0x2069) || (c >= 0xD800 && c <= 0xDFFF) ||
                            c < (len == 2   ? 0x80u
                                 : len == 3 ? 0x800u
                                            : 0x10000u);
        if (hidden)
            return "hidden or overlong U+" + std::to_string(unsigned(c)) + " at " + std::to_string(i);
        i += len;
    }
    return "";
}

// Each JSON line through Python's strict reader (a raw control character, a byte that is not
// UTF-8 or a stray comma fails it); for each line, each string field's exact bytes in hex: its
// "_bytes" companion where it has one (which the text must match under surrogateescape), else
// the text's UTF-8. "key=hex" per field, one line per JSON line, in order.
std::string strictJsonFields(const std::string& out, const std::filesystem::path& scratch)
{
    std::ofstream(scratch / "lines.json", std::ios::binary) << out;
    std::ofstream(scratch / "read.py") << R"(import json, sys
for raw in open(sys.argv[1], 'rb').read().split(b'\n')[:-1]:
    o = json.loads(raw.decode('utf-8', 'strict'), parse_constant=lambda c: sys.exit('constant ' + c))
    fields = []
    def walk(prefix, obj):
        for k, v in obj.items():
            if isinstance(v, dict):
                walk(prefix + k + '.', v)
            elif isinstance(v, str) and not k.endswith('_bytes'):
                exact = v.encode('utf-8', 'surrogateescape')
                if k + '_bytes' in obj:
                    assert bytes.fromhex(obj[k + '_bytes']) == exact, k
                else:
                    v.encode('utf-8', 'strict')
                fields.append(prefix + k + '=' + exact.hex())
    walk('', o)
    print(' '.join(fields))
)";
    FILE* p = popen(
        ("python3 '" + (scratch / "read.py").string() + "' '" + (scratch / "lines.json").string() + "' 2>&1").c_str(),
        "r");
    std::string fields;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        fields.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << fields << "\nof\n" << out;
    return fields;
}

std::string hex(const std::string& s)
{
    static const char d[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : s)
        out += d[b >> 4], out += d[b & 15];
    return out;
}

bool has(const std::string& haystack, const std::string& needle) { return haystack.find(needle) != std::string::npos; }

struct CliOutputTest : CliTest {
    // The image of C:\links\<name>.lnk to C:\old\<name>.txt, the target there while it is made.
    // Our codec writes no control character (nor a colon) into a name, as Windows allows none, but
    // a shortcut made elsewhere can hold one: such a name is written with 'q' in each one's place,
    // then each form of it in the image (single bytes, UTF-16LE) is given back its characters.
    std::string hostileImage(const std::string& name)
    {
        std::string stand = name;
        for (char& ch : stand)
            ch = (unsigned char)ch < 0x20 || ch == ':' ? 'q' : ch;
        const auto target = drive.file("old/" + stand + ".txt");
        std::string bytes = image("links\\" + stand + ".lnk", "C:\\old\\" + stand + ".txt");
        std::filesystem::remove(target);
        auto wide = [](const std::string& ascii) {
            std::string w;
            for (char ch : ascii)
                w += ch, w += '\0';
            return w;
        };
        for (const auto& [from, to] : {std::pair{stand, name}, std::pair{wide(stand), wide(name)}})
            for (size_t at = 0; stand != name && (at = bytes.find(from, at)) != std::string::npos; at += to.size())
                bytes.replace(at, from.size(), to);
        return bytes;
    }
    // For each name: C:\links\<name>.lnk to C:\old\<name>.txt, which moved to C:\new; for each
    // bad byte string, C:\links\<bytes>.lnk to an ordinary target that moved too.
    void plant(const std::function<void(const std::string&, const std::string&)>& write)
    {
        for (const Hostile& h : kNames) {
            write("links/" + h.name + ".lnk", hostileImage(h.name));
            drive.file("new/" + h.name + ".txt");
        }
        for (const Hostile& h : kBadBytes)
            write("links/" + h.name + ".lnk", hostileImage("plain"));
        // A folder and a name that together read like an escape: not ESC, and not the same text.
        write("links/a/x1B.lnk", hostileImage("plain"));
        drive.file("new/plain.txt");
    }
    void plantAsRoot()
    {
        plant([&](const std::string& rel, const std::string& bytes) {
            std::filesystem::create_directories((drive.c / rel).parent_path());
            std::ofstream(drive.c / rel, std::ios::binary) << bytes;
        });
    }
    void expectShowable(const CliRun& r, const char* what)
    {
        EXPECT_EQ(firstFault(r.out), "") << what << " stdout:\n" << r.out;
        EXPECT_EQ(firstFault(r.err), "") << what << " stderr:\n" << r.err;
    }
    // A file named with a control character is passed over, named escaped with its reason.
    void expectControlsPassedOver(const std::string& text, const std::string& prefix)
    {
        for (const Hostile& h : kControls)
            EXPECT_TRUE(has(text, prefix + "C:\\links\\" + h.shown + ".lnk cannot be opened (name Windows forbids)\n"))
                << h.what << ":\n"
                << text;
    }
    void expectBadBytesRefused(const std::string& text, const std::string& prefix)
    {
        for (const Hostile& h : kBadBytes)
            EXPECT_TRUE(has(text, prefix + "C:\\links\\" + h.shown +
                                      ".lnk cannot be opened (name not valid in the locale's encoding)\n"))
                << h.what << ":\n"
                << text;
    }
};
} // namespace

TEST_F(CliOutputTest, ListAndCheckShowEachNameEscapedAndRefuseBadBytesWithAReason)
{
    plantAsRoot();
    CliRun list = run({"list", "--subfolders", "C:\\links"}, scratch);
    EXPECT_EQ(list.status, 1);
    expectShowable(list, "list");
    for (const Hostile& h : kWritable)
        EXPECT_TRUE(has(list.out, "\n" + h.shown + ".lnk → C:\\old\\" + h.shown + ".txt\n") ||
                    list.out.rfind(h.shown + ".lnk → ", 0) == 0)
            << h.what << ":\n"
            << list.out;
    EXPECT_TRUE(has(list.out, "a\\x5Cx1B.lnk → C:\\old\\plain.txt\n")) << list.out;
    expectControlsPassedOver(list.err, "");
    expectBadBytesRefused(list.err, "");

    CliRun check = run({"check", "--subfolders", "C:\\links"}, scratch);
    EXPECT_EQ(check.status, 1);
    expectShowable(check, "check");
    for (const Hostile& h : kWritable)
        EXPECT_TRUE(has(check.out, "missing: " + h.shown + ".lnk: C:\\old\\" + h.shown + ".txt\n")) << h.what << ":\n"
                                                                                                    << check.out;
    expectControlsPassedOver(check.out, "unopenable: ");
    expectBadBytesRefused(check.out, "unopenable: ");

    // JSON: every line strict, every field its exact bytes; the refusals' reasons not empty.
    for (const char* command : {"list", "check"}) {
        CliRun json = run({command, "--subfolders", "--json", "C:\\links"}, scratch);
        const std::string fields = strictJsonFields(json.out, scratch);
        for (const Hostile& h : kWritable)
            EXPECT_TRUE(has(fields, "target=" + hex("C:\\old\\" + h.name + ".txt"))) << command << " " << h.what;
        if (std::string(command) != "check")
            continue;
        for (const Hostile& h : kBadBytes)
            EXPECT_TRUE(has(fields, "message=" + hex("C:\\links\\" + h.name + ".lnk が開けません") +
                                        " reason=" + hex("name not valid in the locale's encoding")))
                << h.what << ":\n"
                << fields;
    }
}

TEST_F(CliOutputTest, FixAndUndoShowEachChangeEscapedInTextAndExactlyInJson)
{
    plantAsRoot();
    CliRun dry = run({"fix", "-s", "-n", "--json", "--before", "C:\\old", "--after", "C:\\new", "C:\\links"}, scratch);
    const std::string fields = strictJsonFields(dry.out, scratch);
    for (const Hostile& h : kWritable)
        EXPECT_TRUE(has(fields, "status=" + hex("would change") + " shortcut=" + hex(h.name + ".lnk") +
                                    " path=" + hex("C:\\links\\" + h.name + ".lnk") +
                                    " old=" + hex("C:\\old\\" + h.name + ".txt") +
                                    " new=" + hex("C:\\new\\" + h.name + ".txt") + "\n"))
            << h.what << ":\n"
            << fields;
    for (const Hostile& h : kBadBytes)
        EXPECT_TRUE(has(fields, "message=" + hex("C:\\links\\" + h.name + ".lnk が開けません"))) << h.what;

    CliRun fix = run({"fix", "-s", "--before", "C:\\old", "--after", "C:\\new", "C:\\links"}, scratch);
    EXPECT_EQ(fix.status, 1);
    expectShowable(fix, "fix");
    for (const Hostile& h : kWritable)
        EXPECT_TRUE(
            has(fix.out, "changed: " + h.shown + ".lnk: C:\\old\\" + h.shown + ".txt → C:\\new\\" + h.shown + ".txt\n"))
            << h.what << ":\n"
            << fix.out;
    expectControlsPassedOver(fix.out, "unopenable: ");
    EXPECT_TRUE(has(fix.out, "changed: a\\x5Cx1B.lnk: C:\\old\\plain.txt → C:\\new\\plain.txt\n")) << fix.out;
    expectBadBytesRefused(fix.out, "unopenable: ");
    // The forged line is not a line of its own: only the shortcuts that changed begin one.
    EXPECT_FALSE(has(fix.out, "\nchanged: forged")) << fix.out;
    EXPECT_TRUE(has(fix.out, "5 changed, 0 missing, 6 unopenable\n")) << fix.out;

    CliRun undo = run({"undo"}, scratch);
    EXPECT_EQ(undo.status, 0) << undo.err;
    expectShowable(undo, "undo");
    for (const Hostile& h : kWritable)
        EXPECT_TRUE(has(undo.out, "restored: C:\\links\\" + h.shown + ".lnk\n")) << h.what << ":\n" << undo.out;
}

TEST_F(CliOutputTest, ShowGivesTheExactBytesOfATargetAndOfAnAnsiLabel)
{
    plantAsRoot();
    std::vector<std::string> args = {"show"};
    for (const Hostile& h : kNames)
        args.push_back("C:\\links\\" + h.name + ".lnk");
    CliRun show = run(args, scratch);
    EXPECT_EQ(show.status, 0) << show.err;
    const std::string fields = strictJsonFields(show.out, scratch);
    for (const Hostile& h : kNames)
        EXPECT_TRUE(has(fields, "file=" + hex("C:\\links\\" + h.name + ".lnk") +
                                    " target=" + hex("C:\\old\\" + h.name + ".txt")))
            << h.what << ":\n"
            << fields;

    // A foreign shortcut whose volume label is ANSI text in another code page: not UTF-8 here.
    LNK_REQUIRE_FIXTURES();
    const std::filesystem::path fixture = std::filesystem::path(lnktest::fixtureDir()) / "mslinks/testlink8.lnk";
    std::filesystem::copy_file(fixture, drive.c / "testlink8.lnk");
    for (const char* json : {"--json", ""}) {
        CliRun label = run(*json ? std::vector<std::string>{"show", json, "C:\\testlink8.lnk"}
                                 : std::vector<std::string>{"show", "C:\\testlink8.lnk"},
                           scratch);
        EXPECT_EQ(label.status, 0) << label.err;
        EXPECT_TRUE(
            has(label.out, "\"label\":\"\\udcd1\\udcea\\udceb\\udce0\\udce4 #0\",\"label_bytes\":\"d1eaebe0e4202330\""))
            << label.out;
        EXPECT_TRUE(has(strictJsonFields(label.out, scratch), "link_info.label=d1eaebe0e4202330"));
    }
}

// Root lists and fixes a folder that an ordinary user filled: the names are that user's choice.
TEST_F(CliOutputTest, RootSeesTheNamesAUserPlantedEscaped)
{
    OtherUser_skipUnlessRoot();
    std::filesystem::permissions(drive.root, std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
    std::filesystem::permissions(drive.c, std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
    OtherUser_own(drive.c / "links");
    int made = 0;
    plant([&](const std::string& rel, const std::string& bytes) {
        // Handed over through a file nobody reads, then written by nobody under the name.
        const auto staged = scratch / ("image-" + std::to_string(++made));
        std::ofstream(staged, std::ios::binary) << bytes;
        ASSERT_EQ(chmod(staged.c_str(), 0644), 0);
        std::string quoted = "'";
        for (char ch : (drive.c / rel).string())
            quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
        ASSERT_EQ(
            OtherUser_sh("mkdir -p \"$(dirname " + quoted + "')\" && cat '" + staged.string() + "' > " + quoted + "'"),
            0)
            << rel;
    });
    struct stat st;
    ASSERT_EQ(lstat((drive.c / ("links/" + kNames[0].name + ".lnk")).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, OtherUser_uid);

    CliRun list = run({"list", "-s", "C:\\links"}, scratch);
    expectShowable(list, "list");
    for (const Hostile& h : kWritable)
        EXPECT_TRUE(has(list.out, h.shown + ".lnk → C:\\old\\" + h.shown + ".txt\n")) << h.what << ":\n" << list.out;
    expectControlsPassedOver(list.err, "");
    expectBadBytesRefused(list.err, "");
    CliRun fix = run({"fix", "-s", "--before", "C:\\old", "--after", "C:\\new", "C:\\links"}, scratch);
    expectShowable(fix, "fix");
    for (const Hostile& h : kWritable)
        EXPECT_TRUE(has(fix.out, "changed: " + h.shown + ".lnk: ")) << h.what << ":\n" << fix.out;
    expectBadBytesRefused(fix.out, "unopenable: ");
}

namespace {
// The program on a terminal: standard error on a pseudo-terminal whose bytes are returned,
// standard output to the file out.
std::string onTerminal(const std::vector<std::string>& args, const std::filesystem::path& out)
{
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDOUT_FILENO);
        std::vector<char*> argv = {const_cast<char*>(CliSeam_program())};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    std::string seen;
    char buf[4096];
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) // EIO once the child is gone
        seen.append(buf, size_t(n));
    waitpid(pid, nullptr, 0);
    close(master);
    return seen;
}
} // namespace

// A fix that runs past a second on a terminal shows its progress on standard error (counts of the
// total, the rate, the folder), rewritten in place and cleared at the end; standard output stays
// as scripts read it, and --quiet, or standard error not being a terminal, shows none.
TEST_F(CliTest, LongWorkOnATerminalShowsItsProgressOnStandardErrorAlone)
{
    drive.file("old/a.txt");
    drive.file("new/a.txt");
    const std::string bytes = image("links/deep/s.lnk", "C:\\old\\a.txt");
    std::filesystem::create_directories(drive.c / "links/deep");
    const int n = 1500;
    for (int i = 0; i < n; ++i)
        std::ofstream(drive.c / ("links/deep/s" + std::to_string(i) + ".lnk"), std::ios::binary) << bytes;
    CliSeam pause("PATHMEND_TEST_REWRITE_PAUSE_US", "1000"); // past a second in all
    const std::vector<std::string> fix = {"fix",     "-s",      "--dry-run", "--before",
                                          "C:\\old", "--after", "C:\\new",   "C:\\links"};
    const std::string shown = onTerminal(fix, scratch / "out.txt");
    std::vector<std::string> quiet = fix;
    quiet.insert(quiet.begin() + 1, "--quiet");
    const std::string quietShown = onTerminal(quiet, scratch / "quiet.txt");
    CliRun piped = run(fix, scratch);

    EXPECT_NE(shown.find("\rfixing "), std::string::npos) << shown.substr(0, 300);
    EXPECT_NE(shown.find("/" + std::to_string(n) + ", "), std::string::npos) << shown.substr(0, 300);
    EXPECT_NE(shown.find("/s  C:\\links\\deep\x1b[K"), std::string::npos) << shown.substr(0, 300);
    EXPECT_EQ(shown.substr(shown.size() - 4), "\r\x1b[K") << "cleared at the end";
    const std::string out = slurp(scratch / "out.txt");
    EXPECT_NE(out.find(std::to_string(n) + " would change"), std::string::npos) << out.substr(out.size() - 100);
    EXPECT_EQ(out.find('\r'), std::string::npos);
    EXPECT_EQ(quietShown, "");
    EXPECT_EQ(piped.err, "");
}
