// Our rewrites judged by readers that are not ours. For each shape of new target (a local file, a
// folder, a drive mapped through the drive table's unc/, a UNC path, CJK names whose CP932 trail
// byte is 0x5C, accented Latin names, a path of 259 bytes), a spread of real-world shortcuts is
// retargeted with `pathmend-cli fix` on a temporary drive table without Wine's .windows-serial,
// once with UTF-8 and once with CP932 selected (a Shift_JIS locale compiled for the run). Each
// result is read by lnkinfo with its ANSI code page set to windows-1252 and to windows-932, and
// by pylnk (python3-liblnk) with the same two: all must give the new target as the path of the
// file, and for a mapped drive the share's own \\SERVER\SHARE\rest as its network path.
// Shortcuts the program declines (no file-system target, refused as malformed) are not part of
// the spread; enough of each shape must be rewritten for the judgement to mean something.
// A second judgement moves the real shortcuts whose working folder holds their target, with
// their working folder and icon file (fix --also working-dir,icon): both readers must show the
// moved working folder and, where it moved, the moved icon location.
#include "tests/lnk/LnkTestSupport.h"
#include "tests/posix/TempDrive.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {
struct Shape {
    std::string name, target, network; // UTF-8 Windows paths; network empty for a local target
    bool folder = false;
};

std::vector<Shape> shapes()
{
    std::string longPath = "C:\\" + std::string(120, 'L') + "\\" + std::string(131, 'N') + ".txt";
    return {
        {"local file", "C:\\Data\\Reports\\summary.txt", "", false},
        {"folder", "C:\\Data\\Projects", "", true},
        {"mapped drive", "M:\\Dept\\plan.txt", "\\\\FILESRV\\Public\\Dept\\plan.txt", false},
        {"UNC", "\\\\FILESRV\\Public\\Dept\\plan.txt", "\\\\FILESRV\\Public\\Dept\\plan.txt", false},
        {"CJK 0x5C trail bytes", "C:\\表\\ソ\\能.txt", "", false},
        {"accented Latin", "C:\\Süßspeisen\\Crème brûlée.txt", "", false},
        {"259 bytes", longPath, "", false},
    };
}

std::string capture(const std::string& cmd)
{
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

std::string shellQuoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// UTF-8 to CP932 through iconv; false when the text has no CP932 form.
bool toCp932(const std::string& utf8, std::string* out)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    std::string buf(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    char* dst = buf.data();
    size_t inLeft = utf8.size(), outLeft = buf.size();
    bool ok = iconv(cd, &in, &inLeft, &dst, &outLeft) != size_t(-1);
    iconv_close(cd);
    if (ok)
        *out = buf.substr(0, buf.size() - outLeft);
    return ok;
}

void appendUtf8(uint32_t cp, std::string* out)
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

// The string value of key in one JSON line (as our CLI and the pylnk script write them); "" for
// null or a missing key.
std::string jsonString(const std::string& line, const std::string& key)
{
    size_t at = line.find("\"" + key + "\": \"");
    size_t skip = key.size() + 5;
    if (at == std::string::npos) {
        at = line.find("\"" + key + "\":\"");
        skip = key.size() + 4;
    }
    if (at == std::string::npos)
        return {};
    std::string out;
    for (size_t i = at + skip; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] != '\\') {
            out += line[i];
            continue;
        }
        char e = line[++i];
        if (e == 'u') {
            uint32_t cp = uint32_t(std::stoul(line.substr(i + 1, 4), nullptr, 16));
            i += 4;
            if (cp >= 0xD800 && cp < 0xDC00 && line.compare(i + 1, 2, "\\u") == 0) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (uint32_t(std::stoul(line.substr(i + 3, 4), nullptr, 16)) - 0xDC00);
                i += 6;
            }
            appendUtf8(cp, &out);
        } else {
            out += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
        }
    }
    return out;
}

// The value lnkinfo prints after "key\t...: ", up to the line's end; "" when it prints none.
std::string lnkinfoValue(const std::string& info, const std::string& key)
{
    std::stringstream in(info);
    for (std::string l; std::getline(in, l);) {
        size_t k = l.find(key), colon = l.find(": ");
        if (k != std::string::npos && k <= 1 && colon != std::string::npos && l.find_first_not_of('\t', k + key.size()) == colon)
            return l.substr(colon + 2);
    }
    return {};
}

// A Shift_JIS locale compiled once into a temporary folder, so that the program selects CP932;
// the folder goes when the suite ends.
struct SjisLocale {
    std::string dir;
    SjisLocale()
    {
        char tmpl[] = "/tmp/pm-sjis-XXXXXX";
        dir = mkdtemp(tmpl);
        std::string cmd = "localedef -c -i ja_JP -f SHIFT_JIS " + dir + "/ja_JP.SJIS >/dev/null 2>&1";
        int rc = std::system(cmd.c_str());
        (void)rc; // localedef reports warnings through its status; the folder tells whether it worked
    }
    ~SjisLocale()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const std::string& sjisLocPath()
{
    static SjisLocale locale;
    static std::string path = fs::is_directory(locale.dir + "/ja_JP.SJIS") ? locale.dir : std::string();
    return path;
}

// A shortcut whose header forbids a LinkInfo (ForceNoLinkInfo, 0x100) keeps that through the
// rewrite, as Windows keeps it, and Windows finds its target by the IDList alone: these readers
// show no path for it, so they are no judge of it.
bool keepsForcedNoLinkInfo(const std::string& before, const std::string& after)
{
    auto flags = [](const std::vector<uint8_t>& b) { return b.size() > 0x18 ? unsigned(b[0x14] | b[0x15] << 8) : 0u; };
    return (flags(lnktest::readBytes(before)) & 0x100) && !(flags(lnktest::readBytes(after)) & 0x02);
}

struct Output {
    std::string shape, fixture, file, target, network, codePage;
};

class ReaderSuite : public testing::TestWithParam<const char*> {
protected:
    TempDrive drive;
    fs::path dosdevices = drive.root / "prefix/dosdevices";
    bool cp932 = std::string(GetParam()) == "CP932";

    void SetUp() override
    {
        LNK_REQUIRE_FIXTURES();
        fs::create_directories(dosdevices / "unc/FILESRV");
        fs::create_directories(drive.root / "public");
        fs::create_directory_symlink(drive.root / "public", dosdevices / "unc/FILESRV/Public");
        fs::create_directory_symlink("unc/FILESRV/Public", dosdevices / "m:");
        ASSERT_FALSE(fs::exists(drive.c / ".windows-serial"));
        for (const Shape& s : shapes())
            makeTarget(s);
        if (cp932) {
            ASSERT_FALSE(sjisLocPath().empty()) << "no Shift_JIS locale could be compiled (localedef)";
        }
    }

    // The host file or folder for a shape's target, through the drive table's own layout.
    void makeTarget(const Shape& s)
    {
        std::string rest = s.target.substr(s.target[0] == '\\' ? std::string("\\\\FILESRV\\Public\\").size() : 3);
        std::replace(rest.begin(), rest.end(), '\\', '/');
        fs::path base = s.target[0] == 'C' ? drive.c : drive.root / "public";
        fs::path host = base / fs::path(std::u8string(rest.begin(), rest.end()));
        if (s.folder) {
            fs::create_directories(host);
        } else {
            fs::create_directories(host.parent_path());
            std::ofstream(host) << "new target";
        }
    }

    std::string cli(const std::string& args)
    {
        // The suite reads the fix's English summary: LANGUAGE=en keeps it English in the Japanese locale.
        std::string env = "WINEPREFIX=" + shellQuoted((drive.root / "prefix").string()) +
                          (cp932 ? " LANGUAGE=en LOCPATH=" + shellQuoted(sjisLocPath()) + " LC_ALL=ja_JP.SJIS" : " LC_ALL=C.UTF-8");
        return capture("env " + env + " " + shellQuoted(PATHMEND_CLI) + " " + args + " 2>/dev/null");
    }

    bool inCodePage(const std::string& utf8, std::string* out)
    {
        if (!cp932) {
            *out = utf8;
            return true;
        }
        return toCp932(utf8, out);
    }

    // Copies candidate fixtures under C:\in\<shape>\<n>\, lists them and fixes each listed one
    // to the shape's target; the rewritten files are the outputs.
    std::vector<Output> rewrite(size_t shapeIndex, const Shape& shape)
    {
        std::vector<std::string> all = lnktest::fixtureShortcuts();
        std::string folder = "in/" + std::to_string(shapeIndex);
        std::map<std::string, std::string> fixtureOf;
        for (size_t i = shapeIndex + (cp932 ? 23 : 0); i < all.size(); i += 47) {
            std::string n = std::to_string(i);
            fs::create_directories(drive.c / folder / n);
            lnktest::writeBytes((drive.c / folder / n / (n + ".lnk")).string(), lnktest::readBytes(lnktest::fixtureDir() + "/" + all[i]));
            fixtureOf["C:\\in\\" + std::to_string(shapeIndex) + "\\" + n + "\\" + n + ".lnk"] = all[i];
        }
        std::string after;
        if (!inCodePage(shape.target, &after))
            return {};
        std::vector<Output> outputs;
        std::stringstream listing(cli("list -s --json 'C:\\in\\" + std::to_string(shapeIndex) + "'"));
        for (std::string line; std::getline(listing, line);) {
            std::string path = jsonString(line, "path"), old = jsonString(line, "target"), before;
            if (!fixtureOf.count(path) || !inCodePage(old, &before) || before == after)
                continue;
            std::string dir = path.substr(0, path.rfind('\\'));
            std::string out = cli("fix --before " + shellQuoted(before) + " --after " + shellQuoted(after) + " " + shellQuoted(dir));
            if (out.find("1 changed, 0 missing, 0 unopenable\n") == std::string::npos)
                continue;
            std::string rel = path.substr(3);
            std::replace(rel.begin(), rel.end(), '\\', '/');
            if (keepsForcedNoLinkInfo(lnktest::fixtureDir() + "/" + fixtureOf[path], (drive.c / rel).string()))
                continue;
            outputs.push_back({shape.name, fixtureOf[path], (drive.c / rel).string(), shape.target, shape.network, GetParam()});
        }
        return outputs;
    }
};

struct Verdict {
    std::string reader, got;
    bool ok;
};

// A shortcut that named its target by the environment block alone (the system shortcuts of
// Windows' own menus) stays so after the rewrite, without a LinkInfo: that block is the path
// Windows opens, and the readers show it as the environment location. This is the one
// deliberate exception, for every shape: such a shortcut to a mapped drive records no share.
bool environmentOnly(const Output& o, const std::string& got, const std::string& environment)
{
    return got.empty() && environment == o.target;
}

std::vector<Verdict> judgeLnkinfo(const Output& o, const char* codePage, const std::string& info)
{
    std::string local = lnkinfoValue(info, "Local path"), network = lnkinfoValue(info, "Network path");
    std::string environment = lnkinfoValue(info, "Environment variables location");
    std::string want = o.network.empty() ? o.target : o.network;
    std::string got = o.network.empty() ? local : network;
    bool ok = got == want || environmentOnly(o, got, environment);
    return {{std::string("lnkinfo -c ") + codePage, got.empty() ? "(none; environment: " + environment + ")" : got, ok}};
}

Verdict judgePylnk(const Output& o, const char* codePage, const std::string& row)
{
    std::string got = jsonString(row, o.network.empty() ? "local" : "network");
    std::string want = o.network.empty() ? o.target : o.network;
    bool ok = got == want || environmentOnly(o, got, jsonString(row, "environment"));
    return {std::string("pylnk ") + codePage, got.empty() ? row : got, ok};
}
} // namespace

TEST_P(ReaderSuite, EveryShapeReadsAsTheNewTargetInReadersThatAreNotOurs)
{
    std::vector<Output> outputs;
    std::vector<Shape> all = shapes();
    for (size_t k = 0; k < all.size(); ++k) {
        std::string spelled;
        if (!inCodePage(all[k].target, &spelled))
            continue; // no CP932 form: such a target cannot even be typed in a CP932 session
        std::vector<Output> got = rewrite(k, all[k]);
        EXPECT_GE(got.size(), 5u) << all[k].name << ": too few shortcuts rewritten to judge";
        outputs.insert(outputs.end(), got.begin(), got.end());
    }

    const char* codePages[] = {"windows-1252", "windows-932"};
    std::vector<std::string> lnkinfo(outputs.size() * 2);
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            for (size_t k; (k = next++) < lnkinfo.size();)
                lnkinfo[k] = capture("LC_ALL=C.UTF-8 " + std::string(PM_LNKINFO) + " -c " + codePages[k % 2] + " " +
                                     shellQuoted(outputs[k / 2].file) + " 2>/dev/null");
        });
    for (std::thread& t : workers)
        t.join();
    std::vector<std::string> pylnk[2];
    for (int c = 0; c < 2; ++c) {
        std::string cmd = "LC_ALL=C.UTF-8 /usr/bin/python3 " + shellQuoted(PM_PYLNK_SCRIPT) + " " + codePages[c];
        for (const Output& o : outputs)
            cmd += " " + shellQuoted(o.file);
        std::stringstream rows(capture(cmd));
        for (std::string row; std::getline(rows, row);)
            pylnk[c].push_back(row);
        ASSERT_EQ(pylnk[c].size(), outputs.size()) << "pylnk did not read every file";
    }

    // One failure per shape and reader, naming the files, so a broken shape reads as one line.
    std::map<std::string, std::vector<std::string>> failures;
    std::map<std::string, size_t> perShape;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const Output& o = outputs[i];
        std::vector<Verdict> verdicts;
        for (int c = 0; c < 2; ++c) {
            for (const Verdict& v : judgeLnkinfo(o, codePages[c], lnkinfo[i * 2 + c]))
                verdicts.push_back(v);
            verdicts.push_back(judgePylnk(o, codePages[c], pylnk[c][i]));
        }
        for (const Verdict& v : verdicts)
            if (!v.ok)
                failures[o.shape + " | " + v.reader].push_back(o.fixture + " gave " + v.got);
        ++perShape[o.shape];
    }
    for (const auto& [key, files] : failures) {
        std::string list;
        for (size_t k = 0; k < files.size() && k < 3; ++k)
            list += "\n    " + files[k];
        ADD_FAILURE() << GetParam() << " | " << key << ": " << files.size() << " of "
                      << perShape[key.substr(0, key.find(" | "))] << " wrong" << list;
    }
}

// The folder (and the rest of the path) moved for each real shortcut whose target lies in its
// working folder; the new target and a new icon file are made where they will be looked for.
TEST_P(ReaderSuite, WorkingFolderAndIconMovedWithTheTargetReadBackInReadersThatAreNotOurs)
{
    std::vector<std::string> all = lnktest::fixtureShortcuts();
    struct Moved {
        std::string file, workingDir, icon; // UTF-8 Windows paths the readers must show; icon only where it moved
    };
    std::vector<Moved> moved;
    for (size_t i = cp932 ? 1 : 0; i < all.size(); i += 2) {
        std::string n = std::to_string(i), dir = "wd/" + n;
        fs::create_directories(drive.c / dir);
        lnktest::writeBytes((drive.c / dir / "s.lnk").string(), lnktest::readBytes(lnktest::fixtureDir() + "/" + all[i]));
        std::string shown = cli("show 'C:\\wd\\" + n + "\\s.lnk'");
        std::string target = jsonString(shown, "target"), wd = jsonString(shown, "working_dir"),
                    icon = jsonString(shown, "icon_location");
        if (wd.size() < 4 || target.size() <= wd.size() + 1 || target.compare(0, wd.size() + 1, wd + "\\") != 0 ||
            wd.find_first_of("?%") != std::string::npos)
            continue;
        std::string after = "C:\\moved\\" + n, before;
        auto make = [&](const std::string& win, bool folder) {
            std::string rel = win.substr(3);
            std::replace(rel.begin(), rel.end(), '\\', '/');
            fs::path host = drive.c / fs::path(std::u8string(rel.begin(), rel.end()));
            fs::create_directories(folder ? host : host.parent_path());
            if (!folder)
                std::ofstream(host) << "x";
        };
        std::string newTarget = after + target.substr(wd.size()), newIcon;
        make(newTarget, false);
        bool iconMoves = icon.size() > wd.size() && icon.compare(0, wd.size() + 1, wd + "\\") == 0;
        if (iconMoves)
            make(newIcon = after + icon.substr(wd.size()), false);
        if (!inCodePage(wd, &before))
            continue;
        std::string out = cli("fix --also working-dir,icon --whole-names --before " + shellQuoted(before) + " --after " +
                              shellQuoted(after) + " 'C:\\wd\\" + n + "'");
        if (out.find("1 changed,") == std::string::npos || out.find("(working folder ") == std::string::npos)
            continue; // not rewritable, or a working folder whose ANSI text's code page is not known
        moved.push_back({(drive.c / dir / "s.lnk").string(), after, iconMoves ? newIcon : ""});
    }
    EXPECT_GE(moved.size(), 3u) << "too few real shortcuts with their target in their working folder";
    EXPECT_GE(std::count_if(moved.begin(), moved.end(), [](const Moved& m) { return !m.icon.empty(); }), 3)
        << "too few real shortcuts with their icon in their working folder";
    for (const char* codePage : {"windows-1252", "windows-932"}) {
        std::string cmd = "LC_ALL=C.UTF-8 /usr/bin/python3 " + shellQuoted(PM_PYLNK_SCRIPT) + " " + codePage;
        for (const Moved& m : moved)
            cmd += " " + shellQuoted(m.file);
        std::stringstream rows(capture(cmd));
        for (const Moved& m : moved) {
            std::string row, info = capture("LC_ALL=C.UTF-8 " + std::string(PM_LNKINFO) + " -c " + codePage + " " +
                                            shellQuoted(m.file) + " 2>/dev/null");
            std::getline(rows, row);
            EXPECT_EQ(lnkinfoValue(info, "Working directory"), m.workingDir) << m.file << " lnkinfo -c " << codePage;
            EXPECT_EQ(jsonString(row, "working_dir"), m.workingDir) << m.file << " pylnk " << codePage;
            if (!m.icon.empty()) {
                EXPECT_EQ(jsonString(row, "icon"), m.icon) << m.file << " pylnk " << codePage;
                EXPECT_EQ(lnkinfoValue(info, "Icon location"), m.icon) << m.file << " lnkinfo -c " << codePage;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(CodePages, ReaderSuite, testing::Values("UTF8", "CP932"));
