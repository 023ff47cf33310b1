// Framing and fields of the journal's records. The digest check is what tells a record from
// bytes that merely start with the magic: a cut record's length field may point anywhere.
#include "journal/JournalRecord.h"

#include "journal/JournalSha256.h"

#include <cstring>

namespace {
const uint8_t kMagic[4] = {'P', 'M', 'J', '1'};
constexpr size_t kHead = 4 + 1 + 4, kCheck = 8;

void putLe(std::vector<uint8_t>* out, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out->push_back(uint8_t(v >> (8 * i)));
}

uint64_t getLe(const uint8_t* p, int bytes)
{
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// The length of the whole record starting at p, 0 when none starts there.
size_t recordAt(const uint8_t* p, size_t avail)
{
    if (avail < kHead + kCheck || std::memcmp(p, kMagic, 4) != 0)
        return 0;
    uint64_t len = getLe(p + 5, 4);
    if (len > avail - kHead - kCheck)
        return 0;
    Journal_Digest d = Journal_sha256(p + 4, size_t(1 + 4 + len));
    return std::memcmp(d.data(), p + kHead + len, kCheck) == 0 ? size_t(kHead + len + kCheck) : 0;
}

// Whether the avail bytes at p, fileLeft before the file's end, may start a record that goes on
// past them: too few to tell, or a head whose length fits the file but not these bytes.
bool goesOnPast(const uint8_t* p, size_t avail, uint64_t fileLeft)
{
    if (fileLeft <= avail)
        return false;
    if (avail < kHead + kCheck)
        return true;
    const uint64_t whole = kHead + getLe(p + 5, 4) + kCheck;
    return std::memcmp(p, kMagic, 4) == 0 && whole > avail && whole <= fileLeft;
}
} // namespace

Journal_Payload& Journal_Payload::number(uint64_t v)
{
    putLe(&m_bytes, v, 8);
    return *this;
}

Journal_Payload& Journal_Payload::bytes(const uint8_t* data, size_t size)
{
    putLe(&m_bytes, size, 4);
    m_bytes.insert(m_bytes.end(), data, data + size);
    return *this;
}

std::vector<uint8_t> Journal_Payload::frame(Journal_RecordType type) const
{
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    out.push_back(type);
    putLe(&out, m_bytes.size(), 4);
    out.insert(out.end(), m_bytes.begin(), m_bytes.end());
    Journal_Digest d = Journal_sha256(out.data() + 4, out.size() - 4);
    out.insert(out.end(), d.begin(), d.begin() + kCheck);
    return out;
}

std::vector<Journal_RawRecord> Journal_scanPart(const uint8_t* data, size_t size, uint64_t toEnd, size_t* damaged,
                                                size_t* used)
{
    std::vector<Journal_RawRecord> out;
    *damaged = 0;
    size_t at = 0;
    while (at < size) {
        if (goesOnPast(data + at, size - at, toEnd - at)) // the next part starts with it
            break;
        size_t len = recordAt(data + at, size - at);
        if (len == 0) {
            ++*damaged;
            ++at;
            continue;
        }
        out.push_back({at, len, data[at + 4], data + at + kHead, len - kHead - kCheck});
        at += len;
    }
    *used = at;
    return out;
}

std::vector<Journal_RawRecord> Journal_scan(const uint8_t* data, size_t size, size_t* damaged)
{
    size_t used;
    return Journal_scanPart(data, size, size, damaged, &used);
}

bool Journal_FieldReader::number(uint64_t* v)
{
    if (m_end - m_at < 8)
        return false;
    *v = getLe(m_at, 8);
    m_at += 8;
    return true;
}

bool Journal_FieldReader::bytes(std::vector<uint8_t>* out)
{
    if (m_end - m_at < 4)
        return false;
    uint64_t len = getLe(m_at, 4);
    if (len > uint64_t(m_end - m_at - 4))
        return false;
    out->assign(m_at + 4, m_at + 4 + len);
    m_at += 4 + len;
    return true;
}

bool Journal_FieldReader::text(std::string* out)
{
    std::vector<uint8_t> b;
    if (!bytes(&b))
        return false;
    out->assign(b.begin(), b.end());
    return true;
}
