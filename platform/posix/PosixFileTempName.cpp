// Our temporary files' names and their proof: HMAC-SHA-256 over the journal's SHA-256.
#include "platform/posix/PosixFileTempName.h"

#include "journal/JournalSha256.h"
#include "text/TextAscii.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/random.h>
#include <sys/stat.h>
#include <vector>

namespace {
constexpr char kPrefix[] = ".pathmend-";
constexpr size_t kPrefixLen = sizeof kPrefix - 1, kSaltLen = 6, kProofLen = 16;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::mutex g_lock; // the first ask may come from several workers at once
PosixFile_TempKeySource g_source = nullptr;
bool g_asked = false, g_known = false;
PosixFile_TempKey g_key;

// n letters or digits from the kernel's random source (a clash with a live file of another run
// only costs another try, so rand() will do where the source fails).
// The bytes are drawn a few hundred at a time per thread: a fix names thousands of files, and
// one request to the kernel per name would be one system call per shortcut more.
std::string randomLetters(size_t n)
{
    thread_local unsigned char pool[512];
    thread_local size_t left = 0;
    std::string out;
    while (out.size() < n) {
        if (left == 0) {
            if (getrandom(pool, sizeof pool, 0) != ssize_t(sizeof pool))
                for (unsigned char& b : pool)
                    b = static_cast<unsigned char>(std::rand());
            left = sizeof pool;
        }
        out += kAlphabet[pool[--left] % 62];
        pool[left] = 0; // a byte given out is not kept
    }
    return out;
}

bool alnum(const char* s, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (!(TextAscii_isLetter(s[i]) || (s[i] >= '0' && s[i] <= '9')))
            return false;
    return s[n] == '\0';
}

Journal_Digest hmac(const PosixFile_TempKey& key, const std::string& message)
{
    std::vector<uint8_t> inner(64, 0x36), outer(64, 0x5c);
    for (size_t i = 0; i < key.size(); ++i) {
        inner[i] ^= key[i];
        outer[i] ^= key[i];
    }
    inner.insert(inner.end(), message.begin(), message.end());
    const Journal_Digest in = Journal_sha256(inner.data(), inner.size());
    outer.insert(outer.end(), in.begin(), in.end());
    return Journal_sha256(outer.data(), outer.size());
}

void putNumber(std::string* out, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        *out += char(uint8_t(v >> (8 * i)));
}

std::string proof(const PosixFile_TempKey& key, const std::string& salt, const PosixFile_TempPlace& place)
{
    std::string message = "pathmend temporary file";
    message += '\0';
    message += salt;
    putNumber(&message, uint64_t(place.folder));
    putNumber(&message, uint64_t(place.file));
    putNumber(&message, place.bornSec);
    putNumber(&message, place.bornNsec);
    const Journal_Digest d = hmac(key, message);
    std::string out;
    for (size_t i = 0; i < kProofLen; ++i)
        out += kAlphabet[d[i] % 62];
    return out;
}
} // namespace

void PosixFile_setTempKeySource(PosixFile_TempKeySource source)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_source = source;
    g_asked = g_known = false;
}

const PosixFile_TempKey* PosixFile_tempKey()
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_asked)
        g_known = g_source && g_source(&g_key);
    g_asked = true;
    return g_known ? &g_key : nullptr;
}

bool PosixFile_isTempName(const char* name)
{
    if (std::strncmp(name, kPrefix, kPrefixLen) != 0)
        return false;
    const size_t rest = std::strlen(name + kPrefixLen);
    return (rest == kSaltLen || rest == kSaltLen + kProofLen) && alnum(name + kPrefixLen, rest);
}

bool PosixFile_isKeyedTempName(const char* name)
{
    return PosixFile_isTempName(name) && std::strlen(name) == kPrefixLen + kSaltLen + kProofLen;
}

std::string PosixFile_randomTempName() { return kPrefix + randomLetters(kSaltLen); }

std::string PosixFile_keyedTempName(const PosixFile_TempKey& key, const PosixFile_TempPlace& place)
{
    const std::string salt = randomLetters(kSaltLen);
    return kPrefix + salt + proof(key, salt, place);
}

bool PosixFile_keyedNameFits(const PosixFile_TempKey& key, const char* name, const PosixFile_TempPlace& place)
{
    if (!PosixFile_isKeyedTempName(name))
        return false;
    const std::string salt(name + kPrefixLen, kSaltLen);
    const std::string expected = proof(key, salt, place);
    // Compared in full whatever differs first: the time says nothing of where.
    unsigned char differs = 0;
    for (size_t i = 0; i < kProofLen; ++i)
        differs |= static_cast<unsigned char>(expected[i] ^ name[kPrefixLen + kSaltLen + i]);
    return differs == 0;
}

bool PosixFile_tempPlaceOf(int dir, const char* name, ino_t folderIno, PosixFile_TempPlace* place)
{
    struct statx sx;
    // As stat asks: a look from the kernel's cache alone might lack the birth time one time and
    // have it the next (FUSE, NFS), and the proof would then not fit its own file.
    const int flags = AT_SYMLINK_NOFOLLOW | (name ? 0 : AT_EMPTY_PATH);
    if (statx(dir, name ? name : "", flags, STATX_INO | STATX_BTIME, &sx) != 0)
        return false;
    *place = PosixFile_tempPlaceOfStatx(sx, folderIno);
    return true;
}

PosixFile_TempPlace PosixFile_tempPlaceOfStatx(const struct statx& sx, ino_t folderIno)
{
    PosixFile_TempPlace place = {folderIno, ino_t(sx.stx_ino), 0, 0};
    if (sx.stx_mask & STATX_BTIME) {
        place.bornSec = uint64_t(sx.stx_btime.tv_sec);
        place.bornNsec = sx.stx_btime.tv_nsec;
    }
    return place;
}
