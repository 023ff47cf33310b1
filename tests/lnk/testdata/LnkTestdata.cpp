// The written layouts of the repository's shortcuts, one for each shape of file the reader and
// the writer must get right: where the target is recorded (IDList, LinkInfo on a local volume or
// a share, the environment block), in which encoding (UTF-16, ANSI, CP932 bytes), and the blocks
// that travel with it (tracker, property store, console, known and special folder, icon
// environment). Each layout is what Windows writes for such a link, reduced to the fields that
// matter; to add a shape, add an entry here with the target the shell would give for it.
#include "LnkTestdata.h"

#include <stdexcept>

using namespace lnkgen;

namespace lnktest {
namespace {

const uint8_t kDocuments[16] = {0xD0, 0x9A, 0xD3, 0xFD, 0x8F, 0x23, 0xAF, 0x46,
                                0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7};
// System.AppUserModel (kept by a retarget) and the storage naming the old target's item
// (dropped by one).
const uint8_t kAppModel[16] = {0x55, 0x28, 0x4C, 0x9F, 0x79, 0x9F, 0x39, 0x4B,
                               0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3};
const uint8_t kItemStorage[16] = {0x30, 0xF1, 0x25, 0xB7, 0xEF, 0x47, 0x1A, 0x10,
                                  0xA5, 0xF1, 0x02, 0x60, 0x8C, 0x9E, 0xEB, 0xAC};
const size_t kFirstFileItem = 20 + 25; // offset in the IDList after My Computer and the drive

Gen_LinkInfo localInfo(const std::string& base, bool unicodeHeader)
{
    Gen_LinkInfo li;
    li.present = li.local = true;
    li.volume.label = "DATA";
    li.localBase = base;
    li.unicodeHeader = unicodeHeader;
    if (unicodeHeader)
        li.localBaseW = Gen_utf16(base);
    return li;
}

Gen_LinkInfo shareInfo(const std::string& share, const std::string& device, const std::string& suffix)
{
    Gen_LinkInfo li;
    li.present = li.network = true;
    li.netName = share;
    li.withDevice = !device.empty();
    li.device = device;
    li.suffix = suffix;
    return li;
}

std::vector<Bytes> onC(std::vector<Bytes> files)
{
    std::vector<Bytes> items = {Gen_rootItem(kGenMyComputer, 0x50), Gen_volumeItem('C')};
    items.insert(items.end(), files.begin(), files.end());
    return items;
}

Gen_Layout localFileUnicode()
{
    Gen_Layout l;
    l.hasIdList = true;
    l.items = onC({Gen_fileItem(true, "Users", u"Users"), Gen_fileItem(true, "Public", u"Public"),
                   Gen_fileItem(false, "QUARTA~1.XLS", u"Quarterly report.xlsx")});
    l.linkInfo = localInfo("C:\\Users\\Public\\Quarterly report.xlsx", true);
    l.strings[1] = "..\\..\\Public\\Quarterly report.xlsx";
    l.strings[2] = "C:\\Users\\Public";
    l.blocks = {Gen_propertyStoreBlock({{kAppModel, 5, u"Pathmender.Sample"}, {kItemStorage, 10, u"Quarterly report.xlsx"}}),
                Gen_trackerBlock("desktop-7f3a")};
    return l;
}

// Every string field, over an ANSI LinkInfo (header 0x1C, no UTF-16 copy) on a fixed disk.
Gen_Layout everyStringField()
{
    Gen_Layout l;
    l.hasIdList = true;
    l.items = onC({Gen_fileItem(true, "Tools", u"Tools"), Gen_fileItem(false, "report.exe", u"report.exe")});
    l.linkInfo = localInfo("C:\\Tools\\report.exe", false);
    l.strings[0] = "Monthly figures";
    l.strings[1] = ".\\report.exe";
    l.strings[2] = "C:\\Tools";
    l.strings[3] = "--month=12 \"C:\\Tools\\in put.csv\"";
    l.strings[4] = "C:\\Tools\\report.ico";
    l.header.iconIndex = 2;
    l.header.hotKey = 0x0652;
    return l;
}

Gen_Layout linkInfoOnly()
{
    Gen_Layout l;
    l.linkInfo = localInfo("D:\\Archive\\2019\\minutes.doc", true);
    l.linkInfo.volume.driveType = 2; // removable
    l.linkInfo.volume.unicodeLabel = true;
    l.linkInfo.volume.labelW = u"ARCHIV\u00C9";
    l.linkInfo.volume.label = "ARCHIV\xC9";
    l.strings[1] = "..\\..\\D\\Archive\\2019\\minutes.doc";
    return l;
}

// A share through the Network root, and its LinkInfo without a device name.
Gen_Layout uncShare()
{
    Gen_Layout l;
    l.hasIdList = true;
    l.items = {Gen_rootItem(kGenNetwork, 0x58), Gen_shareItem("\\\\fileserver\\projects"),
               Gen_fileItem(true, "Plans", u"Plans"), Gen_fileItem(false, "ROADMA~1.PPT", u"roadmap 2027.pptx")};
    l.linkInfo = shareInfo("\\\\FILESERVER\\PROJECTS", "", "Plans\\roadmap 2027.pptx");
    l.strings[2] = "\\\\fileserver\\projects\\Plans";
    l.blocks = {Gen_trackerBlock("fileserver")};
    return l;
}

// A mapped drive: a LinkInfo naming the share and its device, with UTF-16 copies of both.
Gen_Layout mappedDrive()
{
    Gen_Layout l;
    l.linkInfo = shareInfo("\\\\nas\\m\xE9" "dias", "Z:", "musique\\chanson.mp3");
    l.linkInfo.unicodeNames = true;
    l.linkInfo.netNameW = u"\\\\nas\\m\u00E9dias";
    l.linkInfo.deviceW = u"Z:";
    l.linkInfo.unicodeHeader = true;
    l.linkInfo.suffixW = u"musique\\chanson.mp3";
    l.strings[2] = "Z:\\musique";
    return l;
}

// The target and the icon in the environment blocks, with a known-folder and a special-folder
// block that point into the IDList.
Gen_Layout environmentTarget()
{
    Gen_Layout l;
    l.header.flags = 0x200 | 0x4000; // HasExpString, HasExpIcon
    l.strings[3] = "/p";
    l.strings[4] = "%windir%\\system32\\notepad.exe";
    l.blocks = {Gen_envBlock(0xA0000001, "%windir%\\system32\\notepad.exe", u"%windir%\\system32\\notepad.exe"),
                Gen_envBlock(0xA0000007, "%windir%\\system32\\notepad.exe", u"%windir%\\system32\\notepad.exe")};
    return l;
}

Gen_Layout knownAndSpecialFolder()
{
    Gen_Layout l;
    l.hasIdList = true;
    l.items = onC({Gen_fileItem(true, "Users", u"Users"), Gen_fileItem(true, "me", u"me"),
                   Gen_fileItem(true, "DOCUME~1", u"Documents"), Gen_fileItem(false, "notes.txt", u"notes.txt")});
    l.linkInfo = localInfo("C:\\Users\\me\\Documents\\notes.txt", false);
    l.blocks = {Gen_specialFolderBlock(0x05, uint32_t(kFirstFileItem)), Gen_knownFolderBlock(kDocuments, uint32_t(kFirstFileItem)),
                Gen_propertyStoreBlock({{kAppModel, 5, u"Notes"}})};
    return l;
}

Gen_Layout consoleProgram()
{
    Gen_Layout l;
    l.hasIdList = true;
    l.items = onC({Gen_fileItem(true, "Windows", u"Windows"), Gen_fileItem(true, "System32", u"System32"),
                   Gen_fileItem(false, "cmd.exe", u"cmd.exe")});
    l.linkInfo = localInfo("C:\\Windows\\System32\\cmd.exe", true);
    l.strings[2] = "%HOMEDRIVE%%HOMEPATH%";
    l.strings[3] = "/k echo ready";
    l.blocks = {Gen_consoleBlock()};
    return l;
}

// No IsUnicode: the strings in the code page, the items as XP writes them.
Gen_Layout ansiOnly()
{
    Gen_Layout l;
    l.unicode = false;
    l.hasIdList = true;
    l.items = onC({Gen_fileItem(true, "DOCUME~1", u"Documents and Settings", true),
                   Gen_fileItem(true, "ALLUSE~1", u"All Users", true), Gen_fileItem(false, "README.TXT", u"readme.txt", true)});
    l.linkInfo = localInfo("C:\\DOCUME~1\\ALLUSE~1\\README.TXT", false);
    l.strings[0] = "Read me first";
    l.strings[1] = "..\\..\\All Users\\readme.txt";
    l.strings[3] = "/s";
    return l;
}

// A Japanese system's ANSI LinkInfo (CP932, with the 0x5C trail byte of 表) confirmed by the
// UTF-16 relative path.
Gen_Layout cp932Name()
{
    Gen_Layout l;
    l.linkInfo = localInfo("C:\\\x83\x66\x81\x5B\x83\x5E\\\x95\x5C.txt", false);
    l.strings[1] = ".\\データ\\表.txt";
    return l;
}

Gen_Layout idListOnly()
{
    Gen_Layout l;
    l.hasIdList = true;
    l.items = onC({Gen_fileItem(true, "Games", u"Games"), Gen_fileItem(false, "CHESS~1.EXE", u"chess \u2654.exe")});
    return l;
}

Gen_Layout controlPanel()
{
    Gen_Layout l;
    l.hasIdList = true;
    l.items = {Gen_rootItem(kGenControlPanel, 0x70)};
    return l;
}

std::vector<Testdata> build()
{
    return {
        {"local-file-unicode", Gen_bytes(localFileUnicode()), "C:\\Users\\Public\\Quarterly report.xlsx", Lnk_FromIdList},
        {"every-string-field", Gen_bytes(everyStringField()), "C:\\Tools\\report.exe", Lnk_FromIdList},
        {"linkinfo-only", Gen_bytes(linkInfoOnly()), "D:\\Archive\\2019\\minutes.doc", Lnk_FromLinkInfo},
        {"unc-share", Gen_bytes(uncShare()), "\\\\fileserver\\projects\\Plans\\roadmap 2027.pptx", Lnk_FromIdList},
        {"mapped-drive", Gen_bytes(mappedDrive()), "\\\\nas\\m\u00E9dias\\musique\\chanson.mp3", Lnk_FromLinkInfo},
        {"environment", Gen_bytes(environmentTarget()), "C:\\Windows\\system32\\notepad.exe", Lnk_FromEnvironment},
        {"known-folder", Gen_bytes(knownAndSpecialFolder()), "C:\\Users\\me\\Documents\\notes.txt", Lnk_FromIdList},
        {"console", Gen_bytes(consoleProgram()), "C:\\Windows\\System32\\cmd.exe", Lnk_FromIdList},
        {"ansi-only", Gen_bytes(ansiOnly()), "C:\\Documents and Settings\\All Users\\readme.txt", Lnk_FromIdList},
        {"cp932-name", Gen_bytes(cp932Name()), "C:\\データ\\表.txt", Lnk_FromLinkInfo},
        {"idlist-only", Gen_bytes(idListOnly()), "C:\\Games\\chess \u2654.exe", Lnk_FromIdList},
        {"control-panel", Gen_bytes(controlPanel()), "", Lnk_FromNothing},
    };
}

} // namespace

const std::vector<Testdata>& testdata()
{
    static const std::vector<Testdata> all = build();
    return all;
}

const Testdata& testdataNamed(const std::string& name)
{
    for (const Testdata& t : testdata())
        if (name == t.name)
            return t;
    throw std::invalid_argument("no testdata shortcut " + name);
}

namespace {
struct TestdataEnv : Lnk_Environment {
    bool variable(const std::u16string& name, std::u16string* value) const override
    {
        std::u16string upper = name;
        for (char16_t& c : upper)
            c = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
        *value = upper == u"WINDIR" ? u"C:\\Windows" : upper == u"USERPROFILE" ? u"C:\\Users\\me" : u"";
        return !value->empty();
    }
    bool desktop(std::u16string* path) const override
    {
        *path = u"C:\\Users\\me\\Desktop";
        return true;
    }
};
} // namespace

const Lnk_Environment* testdataEnv()
{
    static const TestdataEnv env;
    return &env;
}

} // namespace lnktest
