/*
 * Tests a reader over a fixed byte range. It reads little-endian scalars in sequence and fails a
 * short read without moving the position or touching the target. Its failed flag stays set for all
 * later reads, and its bounds checks hold against counts near SIZE_MAX.
 */
#include "services/base/ByteReader.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteReader, ReadsLittleEndianScalarsInOrder)
{
    // 1 + 2 + 4 + 4 = 11 bytes are built and all 11 are consumed, so the reader ends exactly at
    // the end.
    auto bytes = bftest::ByteBuilder().U8(7).U16(0x1234).U32(0xdeadbeef).F32(1.5f).Data();
    qw::ByteReader r(bytes.data(), bytes.size());
    EXPECT_EQ(r.U8(), 7);
    EXPECT_EQ(r.U16(), 0x1234);
    EXPECT_EQ(r.U32(), 0xdeadbeefu);
    EXPECT_EQ(r.F32(), 1.5f);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE(r.Failed());
}

TEST(ByteReader, ShortReadFailsLeavesTargetAndStaysFailed)
{
    // Only three bytes exist, and a uint32 needs four.
    auto bytes = bftest::ByteBuilder().U16(0xffff).U8(1).Data();
    qw::ByteReader r(bytes.data(), bytes.size());
    std::uint32_t target = 42;
    EXPECT_FALSE(r.ReadLE(target));
    EXPECT_EQ(target, 42u);
    EXPECT_TRUE(r.Failed());
    // A later read that would fit still fails: one check at the end of a record is enough.
    std::uint8_t small = 9;
    EXPECT_FALSE(r.ReadLE(small));
    EXPECT_EQ(small, 9);
    // The failed read consumed nothing, so the position stays 0.
    EXPECT_EQ(r.Tell(), 0u);
}

TEST(ByteReader, HugeCountsNeverWrapAround)
{
    std::uint8_t bytes[4] = {};
    qw::ByteReader r(bytes, sizeof bytes);
    r.Skip(2);
    // Two bytes remain after the skip, and asking for SIZE_MAX or SIZE_MAX - 1 must not wrap
    // around when added to the position of 2.
    EXPECT_FALSE(r.HasBytes(SIZE_MAX));
    EXPECT_TRUE(r.Take(SIZE_MAX - 1).empty());
    EXPECT_TRUE(r.Failed());
    qw::ByteReader r2(bytes, sizeof bytes);
    // Seeking to the size is allowed and lands at the end. One byte past the end is refused, and
    // the position stays 4.
    EXPECT_TRUE(r2.Seek(4));
    EXPECT_TRUE(r2.AtEnd());
    EXPECT_FALSE(r2.Seek(5));
    EXPECT_EQ(r2.Tell(), 4u);
}

} // namespace
