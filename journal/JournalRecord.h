// The journal's records on disk. The journal is one file that only ever grows by appends (until
// it is pruned, which rewrites it whole), so the one damage it can take is a record cut short
// by a crash or a full disk, with records of later runs appended behind it. Each record is
// therefore framed to be found again without trusting what lies before it:
//   "PMJ1", type (1 byte), payload length (4 bytes, little-endian), payload,
//   the first 8 bytes of the SHA-256 of type, length and payload.
// A reader that meets bytes which are no whole record with a matching digest skips to the next
// "PMJ1" behind them; nothing after a damaged record is lost.
//
// A payload is a sequence of fields: unsigned integers as 8 bytes little-endian, byte strings as
// a 4-byte length and the bytes. Fields are read in the order they were written; a record
// whose fields run out is skipped as damaged, but for fields a later version added at a
// record's end, which an older record simply lacks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum Journal_RecordType : uint8_t {
    Journal_BatchRecord = 'B', // a batch: id, time, kind, batch undone, folder, before, after, options
    Journal_EntryRecord = 'E', // a rewrite about to be made: batch, path, old image, new digest[, file made]
    Journal_DoneRecord = 'D',  // a rewrite made whose new image was not known before: batch, path, digest
    Journal_EndRecord = 'Z',   // a batch's end: batch, shortcuts rewritten, failed, complete
};

class Journal_Payload {
public:
    Journal_Payload& number(uint64_t v);
    Journal_Payload& bytes(const uint8_t* data, size_t size);
    Journal_Payload& text(const std::string& s) { return bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
    // The whole framed record.
    std::vector<uint8_t> frame(Journal_RecordType type) const;

private:
    std::vector<uint8_t> m_bytes;
};

// One whole record found in a journal's bytes: its place, its type and its payload.
struct Journal_RawRecord {
    size_t offset, length; // the framed record
    uint8_t type;
    const uint8_t* payload;
    size_t payloadSize;
};

// Every whole record, in file order; damaged receives the number of bytes that were skipped.
std::vector<Journal_RawRecord> Journal_scan(const uint8_t* data, size_t size, size_t* damaged);
// The same over one part of a journal read a part at a time, toEnd bytes from data to the file's
// end: the scan stops where a record may go on past the part (*used is where it stopped, the
// next part's start), so that the parts scanned one after another find what one scan finds.
std::vector<Journal_RawRecord> Journal_scanPart(const uint8_t* data, size_t size, uint64_t toEnd, size_t* damaged,
                                                size_t* used);

class Journal_FieldReader {
public:
    explicit Journal_FieldReader(const Journal_RawRecord& r) : m_at(r.payload), m_end(r.payload + r.payloadSize) {}
    bool number(uint64_t* v);
    bool bytes(std::vector<uint8_t>* out);
    bool text(std::string* out);
    // Whether every field was read: a field added to a record type later is read only where
    // the record has it.
    bool atEnd() const { return m_at == m_end; }

private:
    const uint8_t* m_at;
    const uint8_t* m_end;
};
