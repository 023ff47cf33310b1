// What the Samba server of this host leaves for us to read, read as the server means it: the DOS
// attribute blob (user.DOSATTRIB) of every version, the shares testparm prints and the opens
// smbstatus lists. The blobs of version 5 were captured from Samba 4.17's smbd after attributes
// were set through smbclient (setmode); the older versions, which smbd no longer writes but still
// reads from files written by earlier servers, were marshalled by Samba's own NDR code
// (python3-samba's ndr_pack of xattr.DOSATTRIB); the opens are smbstatus --json's answer while
// two clients held files open (tests/posix/data).
#include "platform/posix/PosixDosAttrib.h"
#include "platform/posix/PosixJson.h"
#include "platform/posix/PosixSambaOpens.h"
#include "platform/posix/PosixSambaShares.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
std::vector<uint8_t> bytesOf(const std::string& hex)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

const std::string kZeros32(64, '0');
} // namespace

TEST(DosAttrib, EveryVersionGivesTheWordSambaReadsFromIt)
{
    const int kNoWord = -1, kMalformed = -2;
    struct {
        const char* what;
        std::string hex;
        int want;
    } cases[] = {
        // smbd 4.17: a new file (archive), then each setmode
        {"new file", "000005000500000011000000200000009d6097aaad9cdd01", 0x20},
        {"+r", "000005000500000011000000210000006a8797aaad9cdd01", 0x21},
        {"+s", "0000050005000000110000002400000012d797aaad9cdd01", 0x24},
        {"+h", "00000500050000001100000022000000953198aaad9cdd01", 0x22},
        {"+r then -r", "00000500050000001100000020000000b48998aaad9cdd01", 0x20},
        {"-a", "00000500050000001100000000000000a11999aaad9cdd01", 0x00},
        {"+rsh", "00000500050000001100000027000000016999aaad9cdd01", 0x27},
        {"a folder", "00000500050000001100000010000000bfa799aaad9cdd01", 0x10},
        // Samba's NDR: the hex string alone, and versions 1 to 4 (their strings shift the rest)
        {"hex alone", "3078323100", 0x21},
        {"hex alone without its NUL, as Samba 3 wrote it", "30783231", 0x21},
        {"v1",
         "3078323100000100010000002100000000000000000000000000000000000000000000000080209bcb82d8010000000000000000",
         0x21},
        {"v2", "30783100020002000000000001000000" + kZeros32 + kZeros32.substr(0, 40) + "782e6c6e6b00", 0x01},
        {"v3", "30783230000003000300000011000000200000000000000000000000" + kZeros32 + "0000000000000000", 0x20},
        {"v3 without the word",
         "0000030003000000100000002100000000000000" + kZeros32 + "00000000000000000000000000000000", kNoWord},
        {"v4", "0000040004000000110000002400000000000000000000000000000000000000", 0x24},
        {"v5 without the word", "000005000500000010000000210000000000000000000000", kNoWord},
        // what Samba's decoder refuses
        {"empty", "", kMalformed},
        {"hex alone, empty", "00", kMalformed},
        {"hex alone, not hex", "7a7a00", kMalformed},
        {"v5 cut short", "0000050005000000110000002100000000000000000000", kMalformed},
        {"v1 cut short", "30783231000001000100000021000000", kMalformed},
        {"version 6", "000006000600000011000000210000000000000000000000", kMalformed},
        {"level unlike version", "000005000400000011000000210000000000000000000000", kMalformed},
        {"no level", "00000500", kMalformed},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> blob = bytesOf(c.hex);
        uint32_t attrib = 0xDEADBEEF;
        PosixDosAttrib_Result got = PosixDosAttrib_parse(blob.data(), blob.size(), &attrib);
        const int seen = got == PosixDosAttrib_Found    ? int(attrib)
                         : got == PosixDosAttrib_NoWord ? kNoWord
                                                        : kMalformed;
        EXPECT_EQ(seen, c.want) << c.what;
    }
}

TEST(SambaShares, TestparmsSharesGiveTheFoldersClientsReach)
{
    const std::string out = "# Global parameters\n"
                            "[global]\n"
                            "\tpath = /not-a-share\n"
                            "\tserver role = standalone server\n"
                            "[homes]\n"
                            "\tbrowseable = No\n"
                            "[printers]\n"
                            "\tpath = /var/tmp\n"
                            "\tprintable = Yes\n"
                            "[Data]\n"
                            "\tpath = /nonexistent-pm/data/\n"
                            "\tread only = No\n"
                            "[users]\n"
                            "\tpath = /nonexistent-pm/users/%U/docs\n"
                            "[nopath]\n"
                            "\tcomment = no folder\n";
    PosixSamba_Shares shares = PosixSamba_parseShares(out, {"/nonexistent-pm/home/alice"});
    EXPECT_TRUE(shares.known);
    struct {
        const char* folder;
        bool in;
    } cases[] = {{"/nonexistent-pm/data", true},
                 {"/nonexistent-pm/data/sub/x", true},
                 {"/nonexistent-pm/database", false},
                 {"/nonexistent-pm", false},
                 {"/nonexistent-pm/users", true},
                 {"/nonexistent-pm/users/bob/docs", true},
                 {"/nonexistent-pm/home/alice", true},
                 {"/nonexistent-pm/home/alicia", false},
                 {"/var/tmp", false},
                 {"/not-a-share", false}};
    for (const auto& c : cases)
        EXPECT_EQ(PosixSamba_inShare(shares, c.folder), c.in) << c.folder;

    // A path that begins with a substitution could be any folder; so could [homes] given one.
    for (const char* anywhere : {"[x]\n\tpath = %H/docs\n", "[homes]\n\tpath = %H\n"}) {
        shares = PosixSamba_parseShares(anywhere, {});
        EXPECT_EQ(PosixSamba_inShare(shares, "/srv/anything"), std::string(anywhere).find("[x]") == 0) << anywhere;
    }
    EXPECT_TRUE(PosixSamba_parseShares("", {}).roots.empty());
}

TEST(SambaOpens, SmbstatusListingGivesEachOpenAndWhichBreakAReplace)
{
    std::ifstream in(std::string(PM_TEST_DATA) + "/smbstatus-opens.json");
    const std::string json{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(json.empty());
    std::vector<PosixSamba_Open> opens;
    ASSERT_TRUE(PosixSamba_parseOpens(json, &opens));
    ASSERT_EQ(opens.size(), 2u);
    // hid.lnk held with deny-all sharing, new.lnk with a batch oplock
    EXPECT_EQ(opens[0].name, "hid.lnk");
    EXPECT_EQ(opens[0].sharePath, "/tmp/smbx/share");
    EXPECT_EQ(opens[0].devid, 65024u);
    EXPECT_EQ(opens[0].inode, 10953860u);
    EXPECT_EQ(opens[0].access, 0x12019fu);
    EXPECT_EQ(opens[0].sharing, 0u);
    EXPECT_EQ(opens[0].caching, "");
    EXPECT_EQ(opens[1].name, "new.lnk");
    EXPECT_EQ(opens[1].sharing, 7u);
    EXPECT_EQ(opens[1].caching, "oplock BATCH");
    EXPECT_EQ(PosixSamba_describe(opens[1]), "access 0x0012019f, sharing RWD, oplock BATCH");

    // A server whose locking database was never made lists no open files; what is not a
    // listing is refused.
    EXPECT_TRUE(PosixSamba_parseOpens("{\"timestamp\": \"x\", \"version\": \"4.17\"}", &opens));
    EXPECT_TRUE(opens.empty());
    for (const char* bad : {"", "smbstatus only works as root!", "{\"open_files\": {", "[]"})
        EXPECT_FALSE(PosixSamba_parseOpens(bad, &opens)) << bad;

    struct {
        uint32_t access, sharing;
        const char* caching;
        bool blocks;
    } cases[] = {
        {0x120089, 7, "", false},         // a reader that shares delete and caches nothing
        {0x120089, 3, "", true},          // ... that does not share delete
        {0x120089, 7, "lease RWH", true}, // ... that caches
        {0x120089, 7, "oplock LEVEL_II", true},
        {0x120089 | 0x2, 7, "", true},     // write data
        {0x120089 | 0x4, 7, "", true},     // append
        {0x120089 | 0x100, 7, "", true},   // write attributes
        {0x120089 | 0x10000, 7, "", true}, // delete
        {0x120089 | 0x40000, 7, "", true}, // write the DACL
        {0x80, 7, "", false},              // attributes only
        {0x12019f, 0, "", true},           // Windows' deny-all open for writing
    };
    for (const auto& c : cases) {
        PosixSamba_Open o;
        o.access = c.access, o.sharing = c.sharing, o.caching = c.caching;
        EXPECT_EQ(PosixSamba_blocksReplace(o), c.blocks)
            << std::hex << c.access << " " << c.sharing << " " << c.caching;
    }
}

TEST(Json, ValuesNumbersAndEscapesAreReadWholeAndBadTextIsRefused)
{
    PosixJson_Value v;
    ASSERT_TRUE(
        PosixJson_parse(" {\"a\": [1, true, null, \"x\\u00e9\\ud83d\\ude00\\n\"], \"n\": 18446744073709551615} ", &v));
    const PosixJson_Value* a = v.find("a");
    ASSERT_TRUE(a && a->kind == PosixJson_Array && a->items.size() == 4);
    EXPECT_EQ(a->items[1].kind, PosixJson_Bool);
    EXPECT_EQ(a->items[1].text, "true");
    EXPECT_EQ(a->items[2].kind, PosixJson_Null);
    EXPECT_EQ(a->items[3].text, "x\xc3\xa9\xf0\x9f\x98\x80\n");
    uint64_t n = 0;
    EXPECT_TRUE(PosixJson_unsigned(v.find("n"), &n));
    EXPECT_EQ(n, UINT64_MAX);
    EXPECT_TRUE(PosixJson_unsigned(&a->items[0], &n));
    EXPECT_EQ(n, 1u);
    EXPECT_FALSE(PosixJson_unsigned(&a->items[3], &n)); // a string is no number
    EXPECT_EQ(v.find("missing"), nullptr);
    ASSERT_TRUE(PosixJson_parse("{\"n\": 18446744073709551616, \"m\": -1}", &v));
    EXPECT_FALSE(PosixJson_unsigned(v.find("n"), &n));
    EXPECT_FALSE(PosixJson_unsigned(v.find("m"), &n));
    const std::string deep(100, '[');
    for (const char* bad :
         {"", "{", "{\"a\" 1}", "[1,]", "\"open", "{} x", "\"\\ud83dx\"", "\"\\ude00\"", "tru", deep.c_str()})
        EXPECT_FALSE(PosixJson_parse(bad, &v)) << bad;
}
