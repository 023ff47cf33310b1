// Run reports written into a real Samba share's reports folder by many machines at once: runs of
// pathmend-cli on the server's own disk and runs of other machines writing through SMB, as
// pathmend-cli.exe does on a Windows client (smb_report.py, python3-samba), all at the same
// moment. Every run's file must be there whole, under the name it chose as the share shows it
// to its clients (a name an SMB server would have to mangle, one with ':', would leave Windows
// machines a name they did not write), and pathmend-cli report must sum every run of both kinds.
#include "tests/cli/CliRun.h"
#include "tests/posix/OtherUser.h"
#include "tests/shares/SambaServer.h"

#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Another machine's run of a fix that changed n shortcuts: its lines, then its summary.
std::string windowsRun(const std::string& machine, const std::string& id, int n)
{
    const std::string head = "{\"run\":\"" + id + "\",\"host\":\"" + machine +
                             "\",\"user\":\"SYSTEM\",\"time\":\"2027-01-05T08:00:00.000Z\",";
    std::string out;
    for (int i = 0; i < n; ++i)
        out += head + "\"status\":\"changed\",\"shortcut\":\"s" + std::to_string(i) + ".lnk\"}\r\n";
    return out + head + "\"report\":\"summary\",\"command\":\"fix\",\"changed\":" + std::to_string(n) +
           ",\"missing\":0,\"unopenable\":0,\"exit\":0}\r\n";
}
} // namespace

struct SambaReportTest : CliTest {
    CSambaServer server;
    fs::path shared = drive.c / "shared", reports = shared / "reports";

    void SetUp() override
    {
        OtherUser_skipUnlessRoot();
        fs::permissions(drive.root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        drive.file("old/app/a.txt");
        const std::string one = image("links/a.lnk", "C:\\old\\app\\a.txt");
        fs::create_directories(drive.c / "links");
        for (int i = 0; i < 300; ++i)
            std::ofstream(drive.c / "links" / ("s" + std::to_string(i) + ".lnk"), std::ios::binary) << one;
        OtherUser_own(shared);
        OtherUser_own(reports);
        SambaServer_startOrSkip(server, shared);
    }
};

TEST_F(SambaReportTest, RunsOfManyMachinesAtOnceEachKeepTheirWholeFile)
{
    std::string all;
    for (int i = 0; i < 4; ++i) {
        const std::string machine = "WIN-0" + std::to_string(i), local = (server.dir / (machine + ".jsonl")).string();
        std::ofstream(local, std::ios::binary) << windowsRun(machine, "f00d00000000000" + std::to_string(i), 300);
        all += SambaServer_quoted(PATHMEND_CLI) + " list --quiet --report " +
               SambaServer_quoted(reports.string() + "/") + " 'C:\\links' > /dev/null 2>&1 & ";
        all += "/usr/bin/python3 " + SambaServer_quoted(PM_SMB_REPORT) + " " + SambaServer_quoted(server.conf) +
               " pm " + SambaServer_user + " " + SambaServer_quoted(SambaServer_password) + " 'reports\\" + machine +
               ".jsonl' " + SambaServer_quoted(local) + " & ";
    }
    int status = 0;
    const std::string said = SambaServer_sh("sh -c " + SambaServer_quoted(all + "wait"), &status);
    ASSERT_EQ(status, 0) << said;
    // The four writers share the pipe, so their lines come in any order.
    std::multiset<std::string> lines;
    std::istringstream in(said);
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    EXPECT_EQ(lines, std::multiset<std::string>({"created", "created", "created", "created"})) << said;

    std::set<std::string> names;
    for (const fs::path& f : filesIn(reports))
        names.insert(f.filename().string());
    ASSERT_EQ(names.size(), 8u);
    const std::string listed = server.client("ls reports\\*");
    for (const std::string& name : names)
        EXPECT_TRUE(contains(listed, "  " + name + " ")) << name << " as the share lists it:\n" << listed;

    CliRun sum = run({"report", "--json", reports.string()}, scratch);
    EXPECT_EQ(sum.status, 0) << sum.out;
    EXPECT_TRUE(contains(sum.out, "{\"machines\":5,\"runs\":8,\"changed\":1200,\"missing\":0,\"unopenable\":0,"
                                  "\"failed\":0,\"damaged\":0,"))
        << sum.out;
}
