// The link rule and the opens that apply it, with links of root and of nobody (made by nobody
// for real, so the kernel records nobody as their owner): which are followed under each policy
// and why the others are not; the tree's opens, which judge every link below the tree's folder
// and none above it; and the read and the rewrite, which keep to the rule on their own (a
// rewrite that knows no read, so no identity check stands in for the rule).
#include "platform/posix/PosixFileRead.h"
#include "platform/posix/PosixFileRewrite.h"
#include "platform/posix/PosixLinkRule.h"
#include "platform/posix/PosixLinkTree.h"
#include "tests/posix/OtherUser.h"
#include "tests/posix/TempDrive.h"

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
struct LinkRuleTest : testing::Test {
    fs::path dir;
    int dirFd = -1;

    void SetUp() override
    {
        OtherUser_skipUnlessRoot();
        std::string tmpl = "/tmp/pathmend-links-XXXXXX";
        dir = mkdtemp(tmpl.data());
        ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
        fs::create_directories(dir / "roots");
        std::ofstream(dir / "roots/file") << "root's";
        OtherUser_own(dir / "tree");
        OtherUser_own(dir / "theirs");
        ASSERT_EQ(OtherUser_sh("cd '" + dir.string() +
                               "' && echo theirs > theirs/file && cd tree && echo theirs > file && "
                               "ln -s ../theirs/file to-their-file && ln -s ../theirs to-their-folder && "
                               "ln -s ../roots/file to-root-file && ln -s ../roots to-root-folder && "
                               "ln -s ../roots/their-link to-root-link && ln -s to-root-file to-own-link && "
                               "ln -s nothing dangling"),
                  0);
        fs::create_symlink("../theirs/file", dir / "roots/their-link"); // root's link to nobody's file
        fs::create_symlink("../theirs/file", dir / "tree/roots-link");  // root's link in nobody's folder
        dirFd = open((dir / "tree").c_str(), O_PATH | O_DIRECTORY);
    }
    void TearDown() override
    {
        PosixLink_setPolicy(PosixLink_SameOwner);
        PosixLinkTree_set("", "");
        if (dirFd >= 0)
            close(dirFd);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // What opening name in the tree folder gives: "open", or the reason it was refused, or "errno N".
    static std::string opened(int dirFd, const char* name)
    {
        PosixFile_Status refused;
        const int fd = PosixLink_openAt(dirFd, name, O_RDONLY | O_CLOEXEC, &refused);
        if (fd >= 0) {
            close(fd);
            return "open";
        }
        return refused.result != PosixFile_Ok ? PosixFile_reasonText(refused.reason) : "errno " + std::to_string(errno);
    }
};
} // namespace

TEST_F(LinkRuleTest, EachPolicyFollowsTheLinksItShouldAndSaysWhyNot)
{
    const std::string folder = "link to another owner's folder, not followed",
                      file = "link to another owner's file, not followed", refused = "link, not followed",
                      missing = "errno " + std::to_string(ENOENT);
    const struct {
        const char* name;
        std::string owner, never; // always opens every link that leads somewhere
    } cases[] = {
        {"file", "open", "open"},             // no link at all
        {"to-their-file", "open", refused},   // nobody's link to nobody's file
        {"to-their-folder", "open", refused}, // ... to nobody's folder
        {"to-root-file", file, refused},      // nobody's link to root's file
        {"to-root-folder", folder, refused},  // ... to root's folder
        {"to-root-link", "open", refused},    // nobody's link, through root's link, to nobody's file
        {"to-own-link", file, refused},       // nobody's link, through nobody's link, to root's file
        {"roots-link", "open", refused},      // root's (the running user's) link
        {"dangling", missing, missing},       // leads nowhere: the open's own error
    };
    for (const auto& c : cases) {
        PosixLink_setPolicy(PosixLink_SameOwner);
        EXPECT_EQ(opened(dirFd, c.name), c.owner) << c.name;
        PosixLink_setPolicy(PosixLink_Never);
        EXPECT_EQ(opened(dirFd, c.name), c.never) << c.name;
        PosixLink_setPolicy(PosixLink_Always);
        EXPECT_EQ(opened(dirFd, c.name), c.owner == missing ? missing : "open") << c.name;
    }
    PosixLink_Policy p;
    EXPECT_TRUE(PosixLink_parsePolicy("owner", &p) && p == PosixLink_SameOwner);
    EXPECT_FALSE(PosixLink_parsePolicy("Owner", &p) || PosixLink_parsePolicy(nullptr, &p));
}

// Below the tree's folder every link on the way is judged; the folder itself, and what leads to
// it, is followed as named, and a path outside the tree is opened as it always was.
TEST_F(LinkRuleTest, TheTreesOpensJudgeEveryLinkBelowItsFolderAndNoneAbove)
{
    fs::create_directory_symlink(dir / "tree", dir / "named"); // the user's own way to the tree
    PosixLinkTree_set((dir / "named").string(), (dir / "tree").string());
    const struct {
        std::string path;
        int flags;
        const char* want; // "open" or the refusal's reason
    } cases[] = {
        {(dir / "named").string(), O_PATH | O_DIRECTORY, "open"},
        {(dir / "named/to-their-folder/file").string(), O_RDONLY, "open"},
        {(dir / "tree/to-root-folder/file").string(), O_RDONLY, "link to another owner's folder, not followed"},
        {(dir / "named/to-root-folder").string(), O_PATH | O_DIRECTORY, "link to another owner's folder, not followed"},
        {(dir / "named/to-root-file").string(), O_RDONLY, "link to another owner's file, not followed"},
        {(dir / "named/to-root-file").string() + "x", O_RDONLY, "errno"},
        {(dir / "roots/their-link").string(), O_RDONLY, "open"}, // outside the tree
    };
    for (const auto& c : cases) {
        PosixFile_Status refused;
        const int fd = PosixLinkTree_open(c.path, c.flags, &refused);
        const std::string got = fd >= 0                          ? "open"
                                : refused.result != PosixFile_Ok ? PosixFile_reasonText(refused.reason)
                                                                 : "errno";
        EXPECT_EQ(got, c.want) << c.path;
        if (fd >= 0)
            close(fd);
    }
    EXPECT_EQ(PosixLinkTree_below((dir / "tree").string() + "/a"), (dir / "tree").string().size() + 1);
    EXPECT_EQ(PosixLinkTree_below((dir / "tree").string() + "x/a"), std::string::npos);
}

// The read and the rewrite of a shortcut reached through another owner's link in the tree are
// refused with the rule's reason, also where the rewrite has no read to hold the file to; root's
// file keeps its bytes. Outside a tree they follow the link, as before.
TEST_F(LinkRuleTest, TheReadAndTheRewriteKeepToTheRuleOnTheirOwn)
{
    PosixLinkTree_set((dir / "tree").string(), "");
    const std::string through[] = {(dir / "tree/to-root-folder/file").string(), (dir / "tree/to-root-file").string()};
    for (const std::string& path : through) {
        std::vector<uint8_t> bytes;
        const PosixFile_Status read = PosixFile_readWhole(path.c_str(), &bytes);
        EXPECT_EQ(read.result, PosixFile_Refused) << path << ": " << read.message;
        const uint8_t image[] = {'n', 'e', 'w'};
        const PosixFile_Status written = PosixFile_writeDurably(path.c_str(), image, sizeof image);
        EXPECT_EQ(written.result, PosixFile_Refused) << path << ": " << written.message;
        EXPECT_TRUE(written.reason == PosixFile_LinkToFolder || written.reason == PosixFile_LinkToFile)
            << written.message;
    }
    EXPECT_EQ(slurp(dir / "roots/file"), "root's");

    const uint8_t image[] = {'o', 'k'}; // nobody's own link into nobody's folder: followed, rewritten there
    EXPECT_EQ(PosixFile_writeDurably((dir / "tree/to-their-file").c_str(), image, sizeof image).result, PosixFile_Ok);
    EXPECT_EQ(slurp(dir / "theirs/file"), "ok");
    EXPECT_TRUE(fs::is_symlink(dir / "tree/to-their-file"));

    PosixLinkTree_set("", "");
    std::vector<uint8_t> bytes;
    EXPECT_EQ(PosixFile_readWhole(through[1].c_str(), &bytes).result, PosixFile_Ok);
}
