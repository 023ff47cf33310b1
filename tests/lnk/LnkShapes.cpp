// The shape table and the retarget of its exemplars.
#include "LnkShapes.h"

#include "LnkTestSupport.h"
#include "shell/lnk/LnkRetarget.h"

namespace lnktest {
namespace {

// 259 bytes, the longest path the shell hands out.
const char* longTarget()
{
    static const std::string s = "C:\\Projects\\Archive2026\\" + std::string(70, 'x') + "\\" + std::string(70, 'y') +
                                 "\\" + std::string(259 - 24 - 142 - 4, 'z') + ".txt";
    return s.c_str();
}

// Why the file entries differ from every Windows 10 exemplar: Windows names an item by its 8.3
// alias where the volume has one; the host here knows none, so the primary is the long name
// (sizes follow), as Windows writes it on volumes without aliases.
const Deliberate kSizes{"idList.sizes", "no 8.3 alias is known, so the primary name is the long name"};
// Windows 7 wrote version 8 of the item extension; we write Windows 10's version 9.
const Deliberate kVersion8{"idList.extVersions", "Windows 10's extension version 9, not Windows 7's 8"};
// The corpus' non-ASCII Windows files carry the UTF-16 copy only where their ANSI code page
// lacked a character; we add it for any non-ASCII text, the reader's code page being unknown.
const Deliberate kUnicodeCopy{"linkInfo.headerSize", "UTF-16 copy for any non-ASCII path (reader's code page unknown)", "24"};
// Windows gave these items an 8.3 ASCII alias as primary; without one the primary is UTF-16,
// which sets the type's Unicode bit.
const Deliberate kUnicodeBit{"idList.types", "no 8.3 alias known: UTF-16 primary names set the type's Unicode bit"};
// The tracker block is dropped on every retarget: it would lead Windows back to the old file.
const Deliberate kTracker{"blocks", "the link tracker (and known/special folder blocks) are dropped"};
// The property store's snapshot of the old target is dropped, the block with it when nothing
// else remains.
const Deliberate kStore{"blocks", "the property store's snapshot of the old target is dropped"};
// The exemplar's path is deeper or shallower than the shape's target.
const Deliberate kDepth{"idList.types", "the target has another depth than the exemplar's"};
const Deliberate kDepthVersions{"idList.extVersions", "one version per item, and the depth differs"};
const Deliberate kVistaItems{"vistaIdList.types", "no server property item between Network and the share",
                             "1F C3 31 31 32 "};
const Deliberate kVistaSizes{"vistaIdList.sizes", "no server property item; no 8.3 aliases"};
const Deliberate kVistaVersion{"vistaIdList.extVersions", "one item fewer (no server item)"};

} // namespace

const std::vector<ShapeCase>& shapeCases()
{
    static const std::vector<ShapeCase> cases = {
        {"local file", "pylnk3/local_file.lnk", "C:\\Windows\\explorer.exe", ShapeLocal, "", {kSizes, kTracker}},
        {"folder", "ez-lnk/Win10/Prefetch.lnk.test", "C:\\Windows\\Prefetch", ShapeFolder, "", {kSizes, kTracker}},
        {"mapped drive", "pylnk3/mounted_folder1_file2.lnk", "Z:\\Downloads\\folder1\\file12.txt", ShapeMapped,
         "\\\\192.168.138.2\\storage", {kSizes, kTracker}},
        {"UNC", "pylnk3/net_folder1_file1.lnk", "\\\\192.168.138.2\\storage\\Downloads\\folder1\\file1.txt", ShapeUnc, "",
         {kTracker, kVistaItems, kVistaSizes, kVistaVersion}},
        // No Windows-made local file in the corpus has a name CP932 can hold and ASCII cannot, so
        // the plain local exemplar stands in; the UTF-16 forms are those of the accented case.
        {"CJK with 0x5C trail bytes", "pylnk3/local_file.lnk", "C:\\表\\ソ\\能.txt", ShapeLocal, "",
         {kSizes, {kUnicodeBit.field, kUnicodeBit.why, "1F 2F 35 35 36 "}, kUnicodeCopy, kDepthVersions, kTracker}},
        {"accented Latin", "lnk_parser-rs/WS19/10.0_1809/Süßspeisen.lnk", "C:\\Users\\jasa\\Desktop\\Süßspeisen.docx",
         ShapeLocal, "", {kSizes, kUnicodeCopy}, false},
        {"259 bytes", "pylnk3/local_file.lnk", longTarget(), ShapeLocal, "", {kSizes, kDepth, kDepthVersions, kTracker}},
    };
    return cases;
}

Lnk_TargetFacts shapeFacts(const ShapeCase& c)
{
    Lnk_TargetFacts f = fileFacts(c.kind == ShapeFolder);
    // What a drive table without .windows-serial tells: nothing about the volume.
    f.volumeKnown = false;
    f.driveType = Lnk_DriveUnknown;
    f.serial = 0;
    f.label.clear();
    if (c.kind == ShapeMapped) {
        f.driveType = Lnk_DriveRemote;
        std::string s = c.shareUtf8;
        f.netName.assign(s.begin(), s.end());
        f.networkProviderType = 0x20000;
    }
    return f;
}

std::string shapeTarget(const ShapeCase& c)
{
    char buf[1024];
    return CodePage_fromUtf8(c.target, buf, sizeof buf) > 0 ? std::string(buf) : std::string();
}

std::vector<uint8_t> shapeImage(const ShapeCase& c, std::string* why)
{
    std::vector<uint8_t> in = readBytes(fixtureDir() + "/" + c.exemplar), out;
    Lnk_RetargetRequest rq;
    rq.newTarget = shapeTarget(c);
    std::string link = rq.newTarget.substr(0, rq.newTarget.rfind('\\')) + "\\link.lnk";
    rq.shortcutPath = link;
    rq.facts = shapeFacts(c);
    Lnk_Status st = Lnk_retarget(in.data(), in.size(), rq, &out);
    *why = st.message;
    return out;
}

} // namespace lnktest
