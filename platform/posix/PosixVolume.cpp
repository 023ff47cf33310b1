// Volume facts on the POSIX host, in the order the host can vouch for them:
// 1. A mapped network drive (PosixShares_driveConnection) is remote, with its \\SERVER\SHARE and
//    the provider Windows names for it: LanMan (0x20000) for SMB, Microsoft NFS (0x420000).
// 2. Wine's files at the drive's root: .windows-serial (hexadecimal, read as strtoul reads it)
//    and .windows-label (trailing spaces and line ends cut), as Wine's mount manager reads them.
// 3. A drive of a Wine prefix without them: what Wine itself reports for it. Wine gives each
//    drive of dosdevices a volume GUID that is zero but for its last byte, the letter, and takes
//    the serial from the GUID's last four bytes, so C: is 0x43000000, Z: 0x5A000000, the label
//    empty; A: and B: are floppies (removable), the rest fixed disks.
// 4. Any other drive (Z: as / without a prefix, a hand-made drive table): the file system's UUID
//    from /dev/disk/by-uuid, matched by device number; where that is missing (containers, btrfs'
//    anonymous devices) statfs's f_fsid, which ext2/3/4 and btrfs derive from the UUID by XOR of
//    its halves, folded the same way. A volume is always written for a drive that exists:
//    without a LinkInfo, Windows' and Wine's readers find no path at all.
// A drive's facts are kept for two seconds, for the drive folder they were found for: a fix asks
// for them once per shortcut, and each asking costs a dozen system calls (the share table, the
// Wine files, the file system's UUID), while what they name changes only when a drive is remade.
#include "platform/posix/PosixVolume.h"

#include "platform/posix/PosixDrives.h"
#include "platform/posix/PosixShares.h"
#include "text/CodePage.h"
#include "text/TextAscii.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {
std::u16string utf16(const std::string& utf8)
{
    std::u16string wide(utf8.size() + 1, u'\0');
    int n = CodePage_utf8ToUtf16(utf8.data(), int(utf8.size()), wide.data(), int(wide.size()));
    return n < 0 ? std::u16string() : wide.substr(0, size_t(n));
}

bool readSmall(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    char buf[256];
    in.read(buf, sizeof buf - 1);
    text->assign(buf, size_t(in.gcount()));
    return true;
}

bool wineFiles(const std::string& root, Lnk_TargetFacts* f)
{
    std::string serial, label;
    if (!readSmall(posixfs::joinHost(root, ".windows-serial"), &serial))
        return false;
    f->serial = uint32_t(std::strtoul(serial.c_str(), nullptr, 16));
    if (readSmall(posixfs::joinHost(root, ".windows-label"), &label)) {
        while (!label.empty() && (label.back() == ' ' || label.back() == '\r' || label.back() == '\n'))
            label.pop_back();
        f->label = utf16(label);
    }
    return true;
}

const char kUuidFolder[] = "/dev/disk/by-uuid";
std::string g_uuidFolder = kUuidFolder;

bool uuidOfDevice(dev_t dev, std::string* uuid)
{
    const std::string& dir = g_uuidFolder;
    DIR* d = dir.empty() ? nullptr : opendir(dir.c_str());
    if (!d)
        return false;
    bool found = false;
    while (dirent* e = readdir(d)) {
        struct stat st;
        if (e->d_name[0] != '.' && ::stat((dir + "/" + e->d_name).c_str(), &st) == 0 &&
            S_ISBLK(st.st_mode) && st.st_rdev == dev) {
            *uuid = e->d_name;
            found = true;
            break;
        }
    }
    closedir(d);
    return found;
}

uint32_t fileSystemSerial(const std::string& root)
{
    struct stat st;
    std::string uuid;
    uint32_t serial = 0;
    if (::stat(root.c_str(), &st) == 0 && uuidOfDevice(st.st_dev, &uuid) && PosixVolume_serialFromUuid(uuid, &serial))
        return serial;
    struct statfs fs;
    if (::statfs(root.c_str(), &fs) != 0)
        return 0;
    uint32_t words[2];
    static_assert(sizeof words == sizeof fs.f_fsid);
    std::memcpy(words, &fs.f_fsid, sizeof words);
    return words[0] ^ words[1];
}

struct KnownDrive {
    std::string root; // empty: nothing kept
    std::chrono::steady_clock::time_point at;
    Lnk_TargetFacts volume; // its volume part only
};
KnownDrive g_known[26];

void forgetDrives()
{
    for (KnownDrive& k : g_known)
        k.root.clear();
}

void copyVolume(const Lnk_TargetFacts& from, Lnk_TargetFacts* to)
{
    to->volumeKnown = from.volumeKnown;
    to->driveType = from.driveType;
    to->serial = from.serial;
    to->label = from.label;
    to->netName = from.netName;
    to->networkProviderType = from.networkProviderType;
}
} // namespace

void PosixVolume_setUuidFolder(const std::string& folder)
{
    g_uuidFolder = folder;
    forgetDrives();
}

void PosixVolume_resetUuidFolder()
{
    g_uuidFolder = kUuidFolder;
    forgetDrives();
}

bool PosixVolume_serialFromUuid(const std::string& uuid, uint32_t* serial)
{
    std::string hex;
    for (char c : uuid) {
        if (std::isxdigit(static_cast<unsigned char>(c)))
            hex += c;
        else if (c != '-')
            return false;
    }
    if (hex.size() == 8 || hex.size() == 16) {
        *serial = uint32_t(std::strtoul(hex.substr(hex.size() - 8).c_str(), nullptr, 16));
        return true;
    }
    if (hex.size() != 32)
        return false;
    uint32_t folded = 0;
    for (size_t word = 0; word < 4; ++word)
        for (size_t byte = 0; byte < 4; ++byte)
            folded ^= uint32_t(std::strtoul(hex.substr(word * 8 + byte * 2, 2).c_str(), nullptr, 16)) << (8 * byte);
    *serial = folded;
    return true;
}

void PosixVolume_shareFacts(const std::string& server, const std::string& share, Lnk_TargetFacts* f)
{
    f->driveType = Lnk_DriveRemote;
    f->netName = utf16("\\\\" + server + "\\" + share);
    f->networkProviderType = PosixShares_isNfs(server, share) ? PosixVolume_ProviderNfs : PosixVolume_ProviderLanMan;
}

namespace {
void findDriveFacts(char letter, const std::string& root, Lnk_TargetFacts* f)
{
    std::string unc;
    bool nfs = false;
    f->volumeKnown = true;
    if (PosixShares_driveConnection(letter, &unc, &nfs)) {
        f->driveType = Lnk_DriveRemote;
        f->netName = utf16(unc);
        f->networkProviderType = nfs ? PosixVolume_ProviderNfs : PosixVolume_ProviderLanMan;
        return;
    }
    bool wine = posixfs::isWinePrefix();
    f->driveType = wine && letter <= 'B' ? Lnk_DriveRemovable : Lnk_DriveFixed;
    if (wineFiles(root, f))
        return;
    f->serial = wine ? uint32_t(uint8_t(letter)) << 24 : fileSystemSerial(root);
}
} // namespace

void PosixVolume_driveFacts(char letter, Lnk_TargetFacts* f)
{
    letter = TextAscii_toUpper(letter);
    if (!TextAscii_isLetter(letter))
        return;
    const std::string& root = posixfs::driveFolder(letter);
    if (root.empty())
        return;
    KnownDrive& k = g_known[letter - 'A'];
    const auto now = std::chrono::steady_clock::now();
    if (k.root != root || now - k.at > std::chrono::seconds(2)) {
        k.volume = Lnk_TargetFacts();
        findDriveFacts(letter, root, &k.volume);
        k.root = root;
        k.at = now;
    }
    copyVolume(k.volume, f);
}
