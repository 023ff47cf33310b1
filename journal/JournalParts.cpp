// The part reader's loop.
#include "journal/JournalParts.h"

namespace {
constexpr size_t kPartSize = size_t(512) << 10;
size_t g_partSize = kPartSize;
} // namespace

bool Journal_PartReader::next(const std::function<void(const Journal_RawRecord&, const uint8_t*)>& each, std::string* why)
{
    for (size_t want = g_partSize;; want *= 2) {
        if (!m_store->readPart(m_at, want, &m_bytes, why))
            return false;
        if (m_bytes.empty()) { // the file is shorter than it was: nothing more to read
            m_at = m_size;
            return true;
        }
        size_t damaged, used;
        std::vector<Journal_RawRecord> records = Journal_scanPart(m_bytes.data(), m_bytes.size(), m_size - m_at, &damaged, &used);
        if (used == 0 && m_at + m_bytes.size() < m_size)
            continue; // a record longer than the part
        for (const Journal_RawRecord& r : records)
            each(r, m_bytes.data());
        m_damaged += damaged;
        m_at += used;
        return true;
    }
}

void Journal_setPartSize(size_t bytes) { g_partSize = bytes > 0 ? bytes : kPartSize; }
