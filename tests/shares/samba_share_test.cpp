// pathmend-cli run by root over the folder a real Samba server exports (SambaServer.h), as the
// administrator of a file server runs it over the users' shortcuts while Windows clients use
// them: the shortcuts are written, made read-only or system, given ACLs and held open through
// SMB by the test user (nobody), and what the fix did is judged through SMB too (smbcacls,
// allinfo, get), as a client sees it.
#include "platform/posix/PosixFileRewriteGroup.h"
#include "platform/posix/PosixNewShortcut.h"
#include "tests/posix/OtherUser.h"
#include "tests/posix/TempDrive.h"
#include "tests/shares/SambaServer.h"
#include "tests/shares/SmbHold.h"

#include <sys/xattr.h>

#include <regex>

namespace fs = std::filesystem;

namespace {
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string xattrOf(const fs::path& p, const char* name)
{
    char buf[4096];
    ssize_t n = getxattr(p.c_str(), name, buf, sizeof buf);
    return n < 0 ? "" : std::string(buf, size_t(n));
}

// allinfo's lines that a rewrite must keep: the creation time and the attributes.
std::string keptInfo(const std::string& allinfo)
{
    std::string out;
    std::regex kept("^(create_time|attributes):.*$", std::regex::multiline);
    for (auto it = std::sregex_iterator(allinfo.begin(), allinfo.end(), kept); it != std::sregex_iterator(); ++it)
        out += it->str() + "\n";
    return out;
}

struct SambaShareTest : testing::Test {
    TempDrive drive;
    CSambaServer server;
    fs::path shared = drive.c / "shared"; // the share; C:\outside is not in it

    void SetUp() override
    {
        OtherUser_skipUnlessRoot();
        fs::permissions(drive.root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        for (const char* f : {"old/app/a.txt", "new/app/a.txt"})
            drive.file(f);
        OtherUser_own(drive.c);
        OtherUser_own(shared);
        OtherUser_own(shared / "links");
        SambaServer_startOrSkip(server, shared);
        setenv("PATHMEND_SMB_CONF", server.conf.c_str(), 1);
    }
    void TearDown() override { unsetenv("PATHMEND_SMB_CONF"); }

    // A shortcut to C:\old\app\a.txt written through the share as links\<name>.
    void put(const std::string& name)
    {
        std::vector<uint8_t> bytes;
        Lnk_Status st = PosixNewShortcut_image("C:\\shared\\links\\" + name, "C:\\old\\app\\a.txt", {}, &bytes);
        ASSERT_TRUE(st.ok) << st.message;
        const fs::path upload = server.dir / "upload.lnk";
        std::ofstream(upload, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        int status = 0;
        std::string said = server.client("put " + upload.string() + " links\\" + name, &status);
        ASSERT_EQ(status, 0) << said;
        ASSERT_TRUE(fs::exists(shared / "links" / name)) << said;
    }
    std::string bytesOf(const std::string& name) { return slurp(shared / "links" / name); }

    // pathmend-cli's output; prefix runs it as another user.
    std::string cli(const std::vector<std::string>& args, const std::string& prefix = "")
    {
        std::string cmd = prefix + " " + SambaServer_quoted(PATHMEND_CLI);
        for (const auto& a : args)
            cmd += " " + SambaServer_quoted(a);
        return SambaServer_sh(cmd);
    }
    std::string fix(const std::vector<std::string>& extra = {}, const std::string& folder = "C:\\shared\\links",
                    const std::string& prefix = "")
    {
        std::vector<std::string> args = {"fix", "--before", "C:\\old", "--after", "C:\\new"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(folder);
        return cli(args, prefix);
    }
};
} // namespace

TEST_F(SambaShareTest, ReadOnlyAndSystemAttributesSetThroughTheShareRefuseTheFixAsWindowsWould)
{
    for (const char* n : {"ro.lnk", "sys.lnk", "hidden.lnk", "plain.lnk"})
        put(n);
    server.client("setmode links\\ro.lnk +r; setmode links\\sys.lnk +s; setmode links\\hidden.lnk +h");
    // Samba keeps the bit in user.DOSATTRIB alone: the mode still has its write bits.
    struct stat st;
    ASSERT_EQ(stat((shared / "links/ro.lnk").c_str(), &st), 0);
    ASSERT_NE(st.st_mode & 0222, 0u);
    const std::string ro = bytesOf("ro.lnk"), sys = bytesOf("sys.lnk"), plain = bytesOf("plain.lnk");

    const std::string dry = fix({"--dry-run"});
    const std::string real = fix();
    for (const std::string& out : {dry, real}) {
        EXPECT_TRUE(contains(out, "C:\\shared\\links\\ro.lnk cannot be changed (read-only)")) << out;
        EXPECT_TRUE(contains(out, "C:\\shared\\links\\sys.lnk cannot be changed (read-only)")) << out;
    }
    EXPECT_TRUE(contains(dry, "would change: hidden.lnk:")) << dry;
    EXPECT_TRUE(contains(real, "changed: hidden.lnk:")) << real;
    EXPECT_TRUE(contains(real, "changed: plain.lnk:")) << real;
    EXPECT_EQ(bytesOf("ro.lnk"), ro);
    EXPECT_EQ(bytesOf("sys.lnk"), sys);
    EXPECT_NE(bytesOf("plain.lnk"), plain);

    // Read-only no longer, as a client sets it: the fix goes ahead.
    server.client("setmode links\\ro.lnk -r");
    const std::string again = fix();
    EXPECT_TRUE(contains(again, "changed: ro.lnk:")) << again;
    EXPECT_TRUE(contains(again, "C:\\shared\\links\\sys.lnk cannot be changed (read-only)")) << again;
}

TEST_F(SambaShareTest, AFixThroughTheServersFolderKeepsWhatClientsSeeAndItsUndoIsExact)
{
    put("a.lnk");
    server.client("setmode links\\a.lnk +h");
    std::string said = server.cacls("links\\a.lnk", "-a 'ACL:S-1-5-32-545:ALLOWED/0x0/READ'");
    const std::string acl = server.cacls("links\\a.lnk");
    ASSERT_TRUE(contains(acl, "S-1-5-32-545") || contains(acl, "BUILTIN\\Users")) << said << acl;
    const std::string info = keptInfo(server.client("allinfo links\\a.lnk"));
    ASSERT_TRUE(contains(info, "attributes: HA")) << info;
    const std::string dosattrib = xattrOf(shared / "links/a.lnk", "user.DOSATTRIB");
    const std::string ntacl = xattrOf(shared / "links/a.lnk", "security.NTACL");
    ASSERT_FALSE(dosattrib.empty());
    const std::string before = bytesOf("a.lnk");

    const std::string out = fix();
    ASSERT_TRUE(contains(out, "changed: a.lnk:")) << out;
    EXPECT_NE(bytesOf("a.lnk"), before);
    EXPECT_EQ(server.cacls("links\\a.lnk"), acl);
    EXPECT_EQ(keptInfo(server.client("allinfo links\\a.lnk")), info);
    EXPECT_EQ(xattrOf(shared / "links/a.lnk", "user.DOSATTRIB"), dosattrib);
    EXPECT_EQ(xattrOf(shared / "links/a.lnk", "security.NTACL"), ntacl);
    // What a client reads is the new image, and no temporary file is left for it to see.
    const fs::path got = server.dir / "got.lnk";
    server.client("get links\\a.lnk " + got.string());
    EXPECT_EQ(slurp(got), bytesOf("a.lnk"));
    const std::string listing = server.client("ls links\\*");
    EXPECT_FALSE(contains(listing, ".pathmend-")) << listing;

    const std::string undo = cli({"undo"});
    EXPECT_TRUE(contains(undo, "1 restored")) << undo;
    EXPECT_EQ(bytesOf("a.lnk"), before);
    EXPECT_EQ(server.cacls("links\\a.lnk"), acl);
    EXPECT_EQ(keptInfo(server.client("allinfo links\\a.lnk")), info);
}

TEST_F(SambaShareTest, OpensThatAReplaceWouldBreakRefuseTheFixAndTheClientsLaterWriteLands)
{
    struct {
        const char* name;
        const char* access;  // NT access mask
        const char* sharing; // 1 read, 2 write, 4 delete
        const char* oplock;
        bool refused;
    } cases[] = {
        {"deny-all.lnk", "12019f", "0", "none", true},  // a document open for writing, shared with no one
        {"batch.lnk", "12019f", "7", "batch", true},    // shared, but cached by a batch oplock
        {"no-delete.lnk", "120089", "3", "none", true}, // a reader that does not share delete
        {"cached.lnk", "120089", "7", "batch", true},   // a reader that shares everything but caches
        {"reader.lnk", "120089", "7", "none", false},   // a reader that shares everything, caching nothing
    };
    for (const auto& c : cases)
        put(c.name);
    std::vector<std::unique_ptr<CSmbHold>> holds;
    for (const auto& c : cases) {
        holds.push_back(
            std::make_unique<CSmbHold>(server, std::string("links\\") + c.name, c.access, c.sharing, c.oplock));
        ASSERT_EQ(holds.back()->granted(), "held") << c.name << "\n" << server.log();
    }
    const std::string status = SambaServer_sh("smbstatus -L -s " + SambaServer_quoted(server.conf));
    const std::string out = fix();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const std::string refusal =
            std::string("C:\\shared\\links\\") + c.name + " cannot be opened (open by a network client)";
        EXPECT_EQ(contains(out, refusal), c.refused) << c.name << "\n" << out << status;
        EXPECT_EQ(contains(out, std::string("changed: ") + c.name + ":"), !c.refused) << c.name << "\n" << out;
        // A client that could write: its write through the handle it held reaches the file the
        // share names, not a file replaced under it.
        if (std::string(c.access) == "12019f") {
            EXPECT_EQ(holds[i]->write("client's words"), "wrote") << c.name;
            EXPECT_EQ(bytesOf(c.name).substr(0, 14), "client's words") << c.name;
        }
    }
}

TEST_F(SambaShareTest, AClientThatOpensAFileAfterItsChecksStopsItsRenameInTheGroup)
{
    put("late.lnk");
    const fs::path path = shared / "links/late.lnk";
    const std::string before = bytesOf("late.lnk");
    PosixFile_RewriteGroup group;
    group.members.push_back(std::make_unique<PosixFile_Rewrite>());
    PosixFile_Status st = PosixFile_prepareRewrite(path.c_str(), nullptr, group.members[0].get());
    ASSERT_EQ(st.result, PosixFile_Ok) << st.message;
    const std::string image = "new image";
    st = PosixFile_writeBeside(group.members[0].get(), reinterpret_cast<const uint8_t*>(image.data()), image.size());
    ASSERT_EQ(st.result, PosixFile_Ok) << st.message;

    CSmbHold hold(server, "links\\late.lnk", "12019f", "0", "none"); // after the checks, within two seconds
    ASSERT_EQ(hold.granted(), "held");
    std::vector<PosixFile_Status> out = PosixFile_commitGroup(&group, [] { return PosixFile_Status{}; });
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].reason, PosixFile_OpenByClient) << out[0].message;
    EXPECT_TRUE(contains(out[0].message, "access 0x0012019f, sharing none")) << out[0].message;
    PosixFile_settleCloses();
    EXPECT_EQ(bytesOf("late.lnk"), before);
    for (const auto& e : fs::directory_iterator(shared / "links"))
        EXPECT_FALSE(contains(e.path().filename().string(), ".pathmend-")) << e.path();
}

TEST_F(SambaShareTest, WhereTheServersOpensCannotBeAskedAFixInItsShareIsRefusedAndOneOutsideGoesAhead)
{
    put("a.lnk");
    fs::create_directories(drive.c / "outside");
    fs::copy_file(shared / "links/a.lnk", drive.c / "outside/a.lnk");
    OtherUser_own(drive.c / "outside");
    ASSERT_EQ(chown((drive.c / "outside/a.lnk").c_str(), OtherUser_uid, OtherUser_gid), 0);
    // nobody's own journal, in a folder nobody may write
    const fs::path state = drive.root / "nobody-state";
    OtherUser_own(state);
    const std::string asNobody = "env XDG_STATE_HOME=" + state.string() + " " + OtherUser_prefix;

    // smb.conf readable, as /etc/samba/smb.conf is, but smbstatus is root's alone; then the
    // configuration itself unreadable. Either way the opens are unknown.
    struct {
        fs::perms confMode;
        const char* said;
    } cases[] = {{fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
                  "smbstatus only works as root"},
                 {fs::perms::owner_read | fs::perms::owner_write, "testparm cannot load"}};
    for (const auto& c : cases) {
        fs::permissions(server.conf, c.confMode);
        const std::string in = fix({"--json"}, "C:\\shared\\links", asNobody);
        EXPECT_TRUE(contains(in, "\"reason\":\"network clients unknown\"")) << in;
        EXPECT_TRUE(contains(in, c.said)) << in;
        if (&c == &cases[0]) { // the shares known: a folder in none of them needs no server's word
            const std::string outside = fix({}, "C:\\outside", asNobody);
            EXPECT_TRUE(contains(outside, "changed: a.lnk:")) << outside;
        }
    }
}
