// The cursor every read of a shortcut goes through, at its boundaries: a window that ends exactly
// at the end is whole, one byte more is refused; an empty window at the very end is whole, one
// past it is not; offsets and lengths near SIZE_MAX, whose sum wraps, are refused; a failed
// cursor stays failed; reads past the end yield zero and never reach the bytes beyond.
#include "shell/lnk/LnkCursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr size_t kMax = std::numeric_limits<size_t>::max();

// Eight bytes that a test may read, inside a larger buffer whose two guard bytes past them a
// correct cursor never reaches.
struct Buffer {
    uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 0xEE, 0xEE};
    lnk::Cursor cursor(size_t n = 8) const { return lnk::Cursor(bytes, n); }
};

} // namespace

TEST(LnkCursor, WindowsAtTheBoundaries)
{
    const struct {
        size_t size, off, n;
        bool ok;
    } cases[] = {
        {8, 0, 8, true},          // the whole
        {8, 0, 9, false},         // one past the end
        {8, 7, 1, true},          // the last byte
        {8, 7, 2, false},         // the last byte and one more
        {8, 8, 0, true},          // empty, at exactly the size
        {8, 8, 1, false},         // one byte at exactly the size
        {8, 9, 0, false},         // empty, past the size
        {0, 0, 0, true},          // size 0
        {0, 0, 1, false},
        {0, 1, 0, false},
        {8, kMax, 0, false},      // the largest offset
        {8, kMax, 1, false},      // offset + length wraps to 0
        {8, 1, kMax, false},      // offset + length wraps to 0
        {8, 2, kMax, false},      // offset + length wraps to 1
        {8, 0, kMax, false},
        {8, kMax - 7, 8, false},  // offset + length wraps to exactly 0
    };
    Buffer buf;
    for (const auto& c : cases) {
        lnk::Cursor whole = buf.cursor(c.size);
        lnk::Cursor w = whole.at(c.off, c.n);
        EXPECT_EQ(w.ok(), c.ok) << "size " << c.size << ", at(" << c.off << ", " << c.n << ")";
        if (!c.ok) {
            EXPECT_EQ(w.size(), 0u);
            continue;
        }
        EXPECT_EQ(w.size(), c.n);
        EXPECT_EQ(w.data(), buf.bytes + c.off);
        // The window holds exactly n bytes: all of them read, one more fails.
        EXPECT_NE(w.bytes(c.n), nullptr);
        EXPECT_EQ(w.u8(), 0u);
        EXPECT_FALSE(w.ok());
    }
}

TEST(LnkCursor, ReadsPastTheEndYieldZeroAndStayFailed)
{
    Buffer buf;
    const struct {
        size_t skip;  // bytes read first
        int width;    // then one read of this many bytes
        bool ok;
    } cases[] = {
        {0, 8, true}, {4, 4, true}, {6, 2, true}, {7, 1, true},
        {1, 8, false}, {5, 4, false}, {7, 2, false}, {8, 1, false},
    };
    for (const auto& c : cases) {
        lnk::Cursor cur = buf.cursor();
        ASSERT_TRUE(cur.skip(c.skip));
        uint64_t v = c.width == 1 ? cur.u8() : c.width == 2 ? cur.u16() : c.width == 4 ? cur.u32() : cur.u64();
        EXPECT_EQ(cur.ok(), c.ok) << c.skip << "+" << c.width;
        if (c.ok) {
            EXPECT_EQ(v & 0xFF, c.skip + 1u) << "little-endian, from the cursor's position";
            continue;
        }
        EXPECT_EQ(v, 0u) << c.skip << "+" << c.width;
        EXPECT_EQ(cur.pos(), c.skip) << "a failed read does not move";
        // The failure sticks: what would fit alone is refused too, and windows of it fail.
        EXPECT_EQ(cur.bytes(0), nullptr);
        EXPECT_FALSE(cur.has(0));
        EXPECT_FALSE(cur.at(0, 0).ok());
        EXPECT_FALSE(cur.sub(0).ok());
    }
    lnk::Cursor cur = buf.cursor();
    EXPECT_FALSE(cur.sub(9).ok());
    EXPECT_FALSE(cur.ok());
    lnk::Cursor again = buf.cursor();
    EXPECT_FALSE(again.skip(kMax));
    EXPECT_EQ(again.left(), 8u);
}
