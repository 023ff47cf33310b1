// The journal read a part at a time: its records in file order, from any offset to its end, with
// at most a part (512 KiB) of it in memory, however large the journal. A journal past its limit
// holds the limit (512 MiB by default) and its newest batch, which may be larger (a fix of
// 100,000 shortcuts notes about 45 MB); read whole, it was most of a fix's peak memory.
//
// Each part is scanned with Journal_scanPart, which stops where a record may go on past the
// part; the next part starts there. A record longer than a part is read in a part as long as it.
// A part is small beside a fix's own memory (a fix's start reads its journal's tail for the last
// batch's id, a whole batch back: with 4 MiB parts that read was half of a 10,000-shortcut fix's
// peak), and large enough that its reads cost little beside the scanning.
#pragma once
#include "journal/JournalRecord.h"
#include "journal/JournalStore.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Journal_PartReader {
public:
    // The records from offset from to size, the journal's size.
    Journal_PartReader(Journal_Store* store, uint64_t from, uint64_t size) : m_store(store), m_size(size), m_at(from) {}
    bool atEnd() const { return m_at >= m_size; }
    // The bytes skipped so far as no whole record.
    size_t damaged() const { return m_damaged; }
    // Calls each(record, part) for the records of the next part (a record's bytes start at part
    // + its offset); false with why when a read fails.
    bool next(const std::function<void(const Journal_RawRecord&, const uint8_t* part)>& each, std::string* why);
    // The same for every part to the end.
    bool toEnd(const std::function<void(const Journal_RawRecord&, const uint8_t* part)>& each, std::string* why)
    {
        while (!atEnd())
            if (!next(each, why))
                return false;
        return true;
    }

private:
    Journal_Store* m_store;
    uint64_t m_size, m_at;
    size_t m_damaged = 0;
    std::vector<uint8_t> m_bytes;
};

// The size of the parts (512 KiB; 0 for that), for the tests.
void Journal_setPartSize(size_t bytes);
