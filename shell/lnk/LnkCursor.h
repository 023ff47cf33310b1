// A bounds-checked little-endian cursor over bytes in memory, and its mirror for writing.
//
// Every read of a shortcut goes through Cursor: a read past the end never touches memory, it
// yields zero and marks the cursor failed, and the failure sticks so that a parser can check once
// per structure. Sub-cursors confine a structure to the bytes its size field claims, so that an
// inner field can never reach into what follows (the over-reads fuzzers found in other .lnk
// parsers came from offsets trusted beyond their structure's size).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lnk {

class Cursor {
public:
    Cursor() = default;
    Cursor(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    size_t pos() const { return m_pos; }
    size_t size() const { return m_size; }
    size_t left() const { return m_pos <= m_size ? m_size - m_pos : 0; }
    bool ok() const { return m_ok; }
    const uint8_t* data() const { return m_data; }
    const uint8_t* here() const { return m_data + m_pos; }

    bool has(size_t n) const { return m_ok && n <= left(); }
    void fail() { m_ok = false; }

    uint8_t u8() { return uint8_t(take(1)); }
    uint16_t u16() { return uint16_t(take(2)); }
    uint32_t u32() { return uint32_t(take(4)); }
    uint64_t u64() { return take(8); }

    // The next n bytes, or nullptr (and failed) when they are not all there.
    const uint8_t* bytes(size_t n)
    {
        if (!has(n)) {
            m_ok = false;
            return nullptr;
        }
        const uint8_t* p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    bool skip(size_t n) { return bytes(n) != nullptr || n == 0; }

    // A cursor over the next n bytes, which this one steps over.
    Cursor sub(size_t n)
    {
        const uint8_t* p = bytes(n);
        return p ? Cursor(p, n) : failed();
    }
    // A cursor over [off, off + n) of this one's bytes, independent of the position.
    Cursor at(size_t off, size_t n) const
    {
        if (!m_ok || off > m_size || n > m_size - off)
            return failed();
        return Cursor(m_data + off, n);
    }

private:
    static Cursor failed()
    {
        Cursor c;
        c.m_ok = false;
        return c;
    }
    uint64_t take(size_t n)
    {
        const uint8_t* p = bytes(n);
        uint64_t v = 0;
        for (size_t i = 0; p && i < n; ++i)
            v |= uint64_t(p[i]) << (8 * i);
        return v;
    }

    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_pos = 0;
    bool m_ok = true;
};

inline uint32_t readU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
inline uint16_t readU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Appends little-endian values; patches fill in sizes once the structure is complete.
class Sink {
public:
    explicit Sink(std::vector<uint8_t>& out) : m_out(out) {}
    size_t pos() const { return m_out.size(); }
    void u8(uint8_t v) { m_out.push_back(v); }
    void u16(uint16_t v) { put(v, 2); }
    void u32(uint32_t v) { put(v, 4); }
    void u64(uint64_t v) { put(v, 8); }
    void bytes(const uint8_t* p, size_t n) { m_out.insert(m_out.end(), p, p + n); }
    void bytes(const std::vector<uint8_t>& v) { bytes(v.data(), v.size()); }
    void zeros(size_t n) { m_out.insert(m_out.end(), n, 0); }
    void patchU16(size_t at, uint16_t v) { patch(at, v, 2); }
    void patchU32(size_t at, uint32_t v) { patch(at, v, 4); }

private:
    void put(uint64_t v, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            m_out.push_back(uint8_t(v >> (8 * i)));
    }
    void patch(size_t at, uint64_t v, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            m_out[at + i] = uint8_t(v >> (8 * i));
    }
    std::vector<uint8_t>& m_out;
};

} // namespace lnk
