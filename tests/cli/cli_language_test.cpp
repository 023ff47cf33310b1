// The language pathmend-cli speaks. Its choice from the environment as gettext makes it (a table
// of the variables), and every kind of output over one small tree under LC_ALL=C and under
// LC_ALL=ja_JP.UTF-8: in C no Japanese but the names printed, in Japanese no English but the
// names, options and commands printed. That holds for the messages the host and the journal make
// of pieces before they are printed too (an unknown batch, a journal that cannot be used, a
// folder that does not map, the drive table) and for a system error's words inside one, which
// are the program's own and not the C library's English. The catalogues are compiled in, so the
// Japanese locale need not exist on the machine.
#include "tests/cli/CliRun.h"
#include "tests/posix/OtherUser.h"

#include "cli/CliLanguage.h"
#include "platform/posix/PosixErrnoText.h"
#include "text/TextLanguage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <regex>
#include <sstream>

namespace {
bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

TEST(LanguageChoice, FollowsLanguageThenLcAllLcMessagesAndLangAndCMeansEnglish)
{
    struct Case {
        const char *language, *lcAll, *lcMessages, *lang, *chosen;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, ""},
        {nullptr, nullptr, nullptr, "ja_JP.UTF-8", "ja"},
        {nullptr, nullptr, "ja_JP.eucJP", "en_US.UTF-8", "ja"},
        {nullptr, "en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", ""},
        {nullptr, "ja_JP.SJIS", nullptr, "en_US.UTF-8", "ja"},
        {"", "ja_JP", nullptr, nullptr, "ja"},
        {"ja", nullptr, nullptr, nullptr, "ja"},
        {"ja", nullptr, nullptr, "en_US.UTF-8", "ja"},
        {"fr:ja", nullptr, nullptr, "de_DE.UTF-8", "ja"},
        {"en:ja", nullptr, nullptr, "ja_JP.UTF-8", ""},
        {"fr", nullptr, nullptr, "ja_JP.UTF-8", "ja"},
        {"ja", "C", nullptr, nullptr, ""}, // as gettext: the C locale's messages are untranslated
        {"ja", "C.UTF-8", nullptr, nullptr, ""},
        {"ja", nullptr, nullptr, "POSIX", ""},
        {nullptr, "de_DE.UTF-8", nullptr, nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextLanguage_choose(c.language, c.lcAll, c.lcMessages, c.lang, {"ja"}), c.chosen)
            << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
            << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
}

// The errors a shortcut's, a folder's or the journal's path can meet have words of our own: in
// Japanese none is strerror's nor the fallback's, and in English each is the C library's, so
// that a message under C reads as it did; any other error keeps strerror's text and its number.
TEST(SystemErrorWords, OwnForTheErrorsOfOurPathsAndStrerrorWithItsNumberForTheRest)
{
    const int ours[] = {ENOENT,  EACCES,    EPERM,     EROFS,        ENOSPC,    EDQUOT,       EIO,      EBUSY,
                        ETXTBSY, ENAMETOOLONG, ELOOP,  ENOTDIR,      EISDIR,    EEXIST,       EXDEV,    ESTALE,
                        ETIMEDOUT, EHOSTDOWN, ECONNREFUSED, ENOTCONN, EINVAL,   EMFILE,       ENFILE,   ENOMEM,
                        EAGAIN,  EINTR,     ENOTEMPTY, EOPNOTSUPP,   ENOTSUP,   EHOSTUNREACH, ENETUNREACH};
    CliLanguage_select("ja");
    for (int err : ours) {
        const std::string text = PosixErrno_text(err);
        EXPECT_TRUE(text != std::strerror(err) && !contains(text, "(エラー ")) << err << " " << text;
    }
    EXPECT_EQ(PosixErrno_text(ENOKEY), std::string(std::strerror(ENOKEY)) + " (エラー " + std::to_string(ENOKEY) + ")");
    CliLanguage_select("C");
    for (int err : ours)
        EXPECT_EQ(PosixErrno_text(err), std::strerror(err)) << err;
    EXPECT_EQ(PosixErrno_text(ENOKEY), std::string(std::strerror(ENOKEY)) + " (error " + std::to_string(ENOKEY) + ")");
}

// What remains of a line once the names it prints are taken out: Windows paths, host paths,
// the shell words of a hint or a suggested command, option and command names, the variables,
// the drive table's folder names, and the shares mounted on the host (by other suites, too) with
// their file system types.
std::string withoutNames(const std::string& text)
{
    // A GVfs mount's folder (smb-share:port=...,server=...) holds commas, which end other paths.
    static const std::regex names(R"(/[^ ()']*smb-share:[^ ()']*|[A-Za-z]:\\[^ ()',]*|[\w\\.-]+\.lnk|/[^ ()',]*|'[^']*'|--[a-z-]+|pathmend-cli|PATHMEND_JOURNAL_LIMIT|)"
                                  R"(\$[A-Z_]+|~/[^ ()',]*|\bunc/|)" // $WINEPREFIX, ~/.wine/dosdevices, unc/
                                  R"(\\\\[^ ()',]*|\b(fuse\.[\w-]+|cifs|smb3|smbfs|nfs4?|gvfs)\b|)" // the host's shares
                                  R"(\b(list|fix|undo|journal|check|suggest|cli)\b|\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
    return std::regex_replace(text, names, "");
}

// One run's output in one locale: the line asked for (null: none), and nothing of the other
// language: in C nothing beyond ASCII but the program's arrow and ellipsis, in Japanese no word
// of two Latin letters once the names and what the user typed are taken out (strict).
void expectSpoken(const char* locale, const std::string& all, const char* expected,
                  const std::vector<std::string>& typed, bool strict = true)
{
    if (expected) {
        EXPECT_TRUE(contains(all, expected)) << locale << ": " << all;
    }
    if (locale[0] == 'C') {
        const std::string plain = std::regex_replace(all, std::regex("→|…"), "");
        EXPECT_TRUE(std::all_of(plain.begin(), plain.end(), [](char ch) { return (unsigned char)ch < 0x80; })) << all;
        return;
    }
    std::istringstream lines(all);
    for (std::string line; strict && std::getline(lines, line);) {
        std::string rest = withoutNames(line);
        for (const std::string& word : typed) // the words the user typed, shown back
            for (size_t at; (at = rest.find(word)) != std::string::npos;)
                rest.erase(at, word.size());
        EXPECT_FALSE(std::regex_search(rest, std::regex("[A-Za-z]{2,}"))) << line << "\n  left: " << rest;
    }
}

struct LanguageTest : CliTest {
    void SetUp() override
    {
        scene();
        std::filesystem::remove(drive.c / "old/gone.txt"); // a broken shortcut for check and suggest
        std::filesystem::permissions(drive.c / "links/sub/b.lnk", std::filesystem::perms::owner_read |
                                                                      std::filesystem::perms::group_read);
    }
    // before: what the run starts behind (setpriv), then; env: variables set for it.
    CliRun in(const char* locale, const std::vector<std::string>& args, const std::string& env = "",
              const std::string& before = "")
    {
        return run(args, scratch, before + " env -u LANGUAGE -u LC_MESSAGES LC_ALL=" + locale + " " + env);
    }
};

TEST_F(LanguageTest, EachKindOfOutputSpeaksTheLocalesLanguageAndNoOther)
{
    struct Case {
        std::vector<std::string> args;
        const char *english, *japanese; // a line of each language the run must print (null: none asked)
        bool onceEach = true; // run under both locales; false for a run that changes what the next finds
        bool strict = true;   // every other word Japanese too (the help names its tools and terms as such)
        std::string env = {}; // variables for the run
    };
    // A file where the journal's folder should be.
    const std::string notAFolder = (drive.root / "links-journal").string();
    std::ofstream(notAFolder) << "x";
    const std::string unusable = "nothing was done: " + notAFolder + " is not a folder",
                      unusableJa = "何もしていません: " + notAFolder + " はフォルダではありません";
    const Case cases[] = {
        {{"list", "C:\\links"}, "C:\\links\\broken.lnk cannot be opened (not a shortcut)",
         "C:\\links\\broken.lnk が開けません (ショートカットではありません)"},
        {{"fix", "-s", "--dry-run", "--before", "C:\\old", "--after", "C:\\new", "C:\\links"},
         "C:\\links\\sub\\b.lnk cannot be changed (read-only)", "C:\\links\\sub\\b.lnk は変更できません (読み取り専用)"},
        {{"fix", "-s", "--dry-run", "--before", "C:\\old", "--after", "C:\\new", "C:\\links"},
         "1 would change, 1 missing, 2 unopenable (dry run: nothing written)",
         "変更予定 1 件、対象なし 1 件、開けない 2 件 (試行: 何も書いていません)"},
        {{"lsit", "C:\\links"}, "unknown command lsit (did you mean list?); see", "不明なコマンド lsit (list のことですか?)。"},
        {{"fix", "--dry-run", "--before", "C:/old/app", "--after", "C:/new/app", "C:\\links"},
         "(backslashes for slashes) begins 1", "(スラッシュを円記号 (\\) に) なら 1 件です"},
        {{"check", "C:\\links"}, "missing: gone.lnk: C:\\old\\gone.txt", "対象なし: gone.lnk: C:\\old\\gone.txt"},
        {{"suggest", "--search", "C:\\new", "C:\\links"}, "0 of 1 broken shortcuts explained: nothing found",
         "壊れたショートカット 0 / 1 件を説明しました: 検索フォルダ"},
        {{"journal"}, "no batches in", "にバッチはありません"},
        // A fix in one language, its undo in the other, and the other way round.
        {{"fix", "--before", "C:\\old", "--after", "C:\\new", "C:\\links"}, "changed: a.lnk: C:\\old\\app\\a.txt", nullptr,
         false},
        {{"journal"}, "1 changed, 2 failed, 1 noted", "変更 1 件、失敗 2 件、記録 1 件"},
        {{"undo"}, nullptr, "バッチ 1: 復元 1 件、その後に変更あり 0 件", false},
        {{"fix", "--before", "C:\\old", "--after", "C:\\new", "C:\\links"}, nullptr, "変更: a.lnk: C:\\old\\app\\a.txt",
         false},
        {{"undo"}, "batch 3: 1 restored, 0 changed since", nullptr, false},
        {{"undo", "7"}, "no batch 7 in the journal", "ジャーナルにバッチ 7 はありません"},
        {{"fix", "--before", "C:\\old", "--after", "C:\\new", "C:\\links"}, unusable.c_str(), unusableJa.c_str(), true,
         true, "XDG_STATE_HOME=" + notAFolder},
        {{"list", "D:\\links"}, "drive D: is not in the drive table", "ドライブ D: はドライブ表にありません"},
        {{"show", "--drives"}, "; shares: its unc/ entries, then the host's network mounts", "(ローカル)"},
        {{"fix", "--help"}, "Exit status: 0 when", "終了状態: 0 は", true, false},
    };
    for (const Case& c : cases) {
        for (const char* locale : {"C", "ja_JP.UTF-8"}) {
            const bool english = locale[0] == 'C';
            const char* expected = english ? c.english : c.japanese;
            if (!c.onceEach && !expected)
                continue;
            const CliRun r = in(locale, c.args, c.env);
            expectSpoken(locale, r.out + r.err, expected, c.args, c.strict);
        }
    }
}

// A refusal whose reason is a system error: nobody, whose journal would be made in a folder
// of root's, is told the kernel's refusal in the locale's words, not strerror's English.
TEST_F(LanguageTest, ASystemErrorInsideAMessageIsInTheLocalesWords)
{
    OtherUser_skipUnlessRoot();
    std::filesystem::create_directories(drive.root / "roots");
    std::filesystem::permissions(drive.root, std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
    const std::string env = "XDG_STATE_HOME=" + (drive.root / "roots/state").string();
    const std::vector<std::string> args = {"undo"};
    for (const char* locale : {"C", "ja_JP.UTF-8"}) {
        const CliRun r = in(locale, args, env, OtherUser_prefix);
        const char* refusal = locale[0] == 'C' ? "state: Permission denied" : "state を作れません: アクセスが拒否されました";
        expectSpoken(locale, r.out + r.err, refusal, args);
    }
}
} // namespace
