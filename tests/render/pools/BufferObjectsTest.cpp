// Buffer objects on the null device: the dynamic append/discard rule in the call log, the lock
// bookkeeping, and the writer's bytes and bounds.

#include <gtest/gtest.h>

#include <cstring>

#include "tests/render/pools/PoolsTestHelpers.h"

namespace {

using bftest::PoolsTest;
using gfx::Op;

// The fixture supplies Device(), ClearLog(), Log() and Unnamed(), used below to read back the
// device's call log.
class BufferObjects : public PoolsTest
{
};

// Traced with 36-byte vertices in a 32768-vertex buffer: 20000 start at 0 (offset 0, 720000
// bytes); 10000 append at 20000 (offset 720000, 360000 bytes); 5000 more would end at 35000, past
// 32768, so they wrap to 0 (180000 bytes). Only the appending lock carries 0x1800; the first lock
// and the wrapping one carry 0x2800.
TEST_F(BufferObjects, DynamicVertexBufferAppendsThenWrapsWithADiscard)
{
    qwDynamicVertexBuffer vb(Device(), 0x152, 32768, gfx::Pool::Default);
    ASSERT_NE(vb.GetD3DBuffer(), nullptr);
    EXPECT_EQ(vb.GetDesc().usage, 0x208u);
    EXPECT_EQ(vb.GetDesc().size, 32768u * 36);
    EXPECT_EQ(vb.GetStride(), 36u);
    // The log is cleared after construction so that only the three locks below are compared.
    ClearLog();

    const std::uint32_t counts[3] = {20000, 10000, 5000};
    const std::uint32_t firsts[3] = {0, 20000, 0};
    for (int i = 0; i < 3; ++i) {
        // first starts at 99 so that a lock which left it unset would fail the check.
        std::uint32_t count = counts[i], first = 99;
        ASSERT_NE(vb.Lock(count, first, 0), nullptr);
        EXPECT_EQ(first, firsts[i]);
        vb.Unlock();
    }
    const std::vector<std::string> expected = {"Lock 0 720000 0x2800", "Lock 720000 360000 0x1800",
                                               "Lock 0 180000 0x2800"};
    EXPECT_EQ(Unnamed(Op::Lock), expected);
    // The position is where the next append would begin, which is the end of the last 5000-element
    // lock.
    EXPECT_EQ(vb.GetPosition(), 5000u);
}

// Index elements are 2 bytes here, so 10 indices lock 20 bytes. The first lock after creation
// starts at 0 with 0x2800, the second appends at byte 20 with 0x1800, and ForceDiscard sends the
// third back to 0 with 0x2800.
TEST_F(BufferObjects, ForceDiscardOverCapacityAndStrayUnlock)
{
    qwDynamicIndexBuffer ib(Device(), 1000, gfx::Pool::Default);
    std::uint32_t count = 10, first = 0;
    ASSERT_NE(ib.Lock(count, first, gfx::lock::ReadOnly), nullptr); // the caller's flags do not count
    ib.Unlock();
    ASSERT_NE(ib.Lock(count, first, 0), nullptr);
    ib.Unlock();
    ib.ForceDiscard();
    ASSERT_NE(ib.Lock(count, first, 0), nullptr);
    EXPECT_EQ(first, 0u);
    ib.Unlock();

    // Too many elements: null, and nothing moves.
    std::uint8_t* before = ib.GetLockedPointer();
    // 1001 is one more than the 1000-element capacity, so no position can hold it, and the refused
    // lock still writes 0 to first.
    std::uint32_t tooMany = 1001;
    first = 7;
    EXPECT_EQ(ib.Lock(tooMany, first, 0), nullptr);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(ib.GetPosition(), 10u);
    EXPECT_EQ(ib.GetLockedPointer(), before);
    EXPECT_EQ(ib.GetLockCount(), 0);

    // An Unlock with no lock pending does not reach the device.
    const std::size_t unlocks = Log().Count(Op::Unlock);
    ib.Unlock();
    EXPECT_EQ(Log().Count(Op::Unlock), unlocks);

    const std::vector<std::string> expected = {"Lock 0 20 0x2800", "Lock 20 20 0x1800", "Lock 0 20 0x2800"};
    EXPECT_EQ(Unnamed(Op::Lock), expected);
}

// A pool buffer locks at the position it was given rather than appending, so SetPosition(40)
// followed by a 10-element lock starts at 40.
TEST_F(BufferObjects, LockCountAndLockedFlagFollowLocks)
{
    qwPoolVertexBuffer vb(Device(), 0x002, 100, gfx::Pool::Managed);
    EXPECT_EQ(vb.GetDesc().usage, gfx::usage::WriteOnly);
    std::uint32_t count = 10, first = 0;
    vb.SetPosition(40);
    ASSERT_NE(vb.Lock(count, first, 0), nullptr);
    EXPECT_EQ(first, 40u);
    EXPECT_TRUE(vb.IsLocked());
    EXPECT_EQ(vb.GetLockCount(), 1);
    vb.ForceDiscard(); // nothing on a pool buffer
    EXPECT_FALSE(vb.IsDiscardNext());
    vb.Unlock();
    EXPECT_FALSE(vb.IsLocked());
    EXPECT_EQ(vb.GetLockCount(), 0);
    // Positioned near the end, a range that would run past the buffer is refused.
    vb.SetPosition(95);
    // 95 + 10 = 105 runs past the 100 elements.
    EXPECT_EQ(vb.Lock(count, first, 0), nullptr);
}

// Releasing the device buffer also clears the pointer kept from the last lock, makes later locks
// fail, and returns the Default pool's live count to its value before the buffer was made.
TEST_F(BufferObjects, LastLockedPointerGoesWithTheDeviceBuffer)
{
    const std::uint32_t liveBefore = Device()->GetTestControl()->LiveResources(gfx::Pool::Default);
    qwDynamicIndexBuffer ib(Device(), 100, gfx::Pool::Default);
    std::uint32_t count = 4, first = 0;
    ASSERT_NE(ib.Lock(count, first, 0), nullptr);
    ib.Unlock();
    ASSERT_NE(ib.GetLockedPointer(), nullptr);
    ib.ReleaseD3DBuffer();
    EXPECT_EQ(ib.GetD3DBuffer(), nullptr);
    EXPECT_EQ(ib.GetLockedPointer(), nullptr);
    EXPECT_EQ(ib.Lock(count, first, 0), nullptr);
    EXPECT_EQ(Device()->GetTestControl()->LiveResources(gfx::Pool::Default), liveBefore);
}

TEST_F(BufferObjects, WriterFillsFourVerticesOfPositionColourTexture)
{
    // As the struct below lays out, a vertex of this format is 24 bytes: position at 0, colour at
    // 12 and the texture pair at 16.
    qwPoolVertexBuffer vb(Device(), 0x142, 16, gfx::Pool::SystemMem);
    // BeginWriteAt(2, 4) opens vertices 2 to 5. AddTexCoord and SetColor fill the pending vertex,
    // and AddVertex stores it and returns how many vertices have been written so far.
    ASSERT_NE(vb.BeginWriteAt(2, 4), nullptr);
    for (int i = 0; i < 4; ++i) {
        vb.AddTexCoord(0.25f * i, 1.0f - 0.25f * i);
        vb.SetColor(0xFF000000u | static_cast<std::uint32_t>(i));
        EXPECT_EQ(vb.AddVertex(float(i), float(i) + 0.5f, -float(i)), static_cast<std::uint32_t>(i + 1));
    }
    vb.EndWrite();

    std::uint32_t count = 16, first = 0;
    // The writer's lock has ended, so a fresh lock from position 0 reads back all 16 vertices.
    vb.SetPosition(0);
    const std::uint8_t* all = vb.Lock(count, first, gfx::lock::ReadOnly);
    ASSERT_NE(all, nullptr);
    for (int i = 0; i < 4; ++i) {
        struct
        {
            float x, y, z;
            std::uint32_t color;
            float u, v;
        } expected{float(i), float(i) + 0.5f, -float(i), 0xFF000000u | std::uint32_t(i), 0.25f * i, 1.0f - 0.25f * i};
        static_assert(sizeof expected == 24);
        // Vertex i of the write sits at index 2 + i, so it starts at byte 24 * (2 + i).
        EXPECT_EQ(std::memcmp(all + 24 * (2 + i), &expected, 24), 0) << "vertex " << i;
    }
    // The vertices before and after the written range stay zero.
    const std::uint8_t zeros[48] = {};
    // Bytes 0..47 are vertices 0 and 1; bytes 144..191 are vertices 6 and 7.
    EXPECT_EQ(std::memcmp(all, zeros, 48), 0);
    EXPECT_EQ(std::memcmp(all + 24 * 6, zeros, 48), 0);
    vb.Unlock();
}

TEST_F(BufferObjects, WriterStopsAtTheLockedRange)
{
    // Each vertex here is 28 bytes and carries a fourth position value, which is read back below
    // as w; the four AddVertex calls fill the opened range 0..3.
    qwPoolVertexBuffer vb(Device(), 0x144, 8, gfx::Pool::SystemMem);
    ASSERT_NE(vb.BeginWriteAt(0, 4), nullptr);
    for (int i = 0; i < 4; ++i)
        vb.AddVertex(1, 2, 3, 4);
    vb.SetColor(0xFFFFFFFFu);
    vb.AddTexCoord(9, 9);
    vb.AddTexCoord(9, 9); // one texture set only: the second goes nowhere
    // The fifth AddVertex finds the range full: it returns 4, the count stays 4, and vertices 4..7
    // (bytes 112..223) stay zero.
    EXPECT_EQ(vb.AddVertex(5, 6, 7, 8), 4u);
    EXPECT_EQ(vb.GetWrittenCount(), 4u);
    vb.EndWrite();

    std::uint32_t count = 8, first = 0;
    vb.SetPosition(0);
    const std::uint8_t* all = vb.Lock(count, first, 0);
    ASSERT_NE(all, nullptr);
    const std::uint8_t zeros[28 * 4] = {};
    EXPECT_EQ(std::memcmp(all + 28 * 4, zeros, sizeof zeros), 0);
    float w = 0;
    // Bytes 12..15 of vertex 3 (offset 28 * 3 + 12) hold the fourth value passed to AddVertex.
    std::memcpy(&w, all + 28 * 3 + 12, 4);
    EXPECT_EQ(w, 4.0f);
    vb.Unlock();

    // Indices likewise; a vertex call on an index writer writes nothing.
    qwPoolIndexBuffer ib(Device(), 8, gfx::Pool::SystemMem);
    // BeginWriteAt(6, 2) opens indices 6 and 7, which are 2 bytes each, as the uint16 read-back
    // shows.
    ASSERT_NE(ib.BeginWriteAt(6, 2), nullptr);
    EXPECT_EQ(ib.AddVertex(1, 2, 3), 0u);
    EXPECT_EQ(ib.AddIndex(7), 1u);
    EXPECT_EQ(ib.AddIndex(8), 2u);
    // The range holds two indices, so the third is dropped and the count stays at 2.
    EXPECT_EQ(ib.AddIndex(9), 2u);
    ib.EndWrite();
    ib.SetPosition(0);
    count = 8;
    const std::uint8_t* idx = ib.Lock(count, first, 0);
    ASSERT_NE(idx, nullptr);
    std::uint16_t values[8];
    std::memcpy(values, idx, sizeof values);
    // Index 5 lies before the written range and stays zero.
    EXPECT_EQ(values[5], 0);
    EXPECT_EQ(values[6], 7);
    EXPECT_EQ(values[7], 8);
    ib.Unlock();
}

TEST_F(BufferObjects, FailedCreationLeavesAnObjectThatLocksNothing)
{
    Device()->GetTestControl()->FailCreate(gfx::ResourceKind::VertexBuffer);
    // With creation failing, the object has no device buffer, and the writer calls return null or
    // 0 instead of writing.
    qwDynamicVertexBuffer vb(Device(), 0x152, 64, gfx::Pool::Default);
    EXPECT_EQ(vb.GetD3DBuffer(), nullptr);
    EXPECT_EQ(vb.BeginWrite(4), nullptr);
    EXPECT_EQ(vb.AddVertex(1, 2, 3), 0u);
    Device()->GetTestControl()->FailCreate(gfx::ResourceKind::VertexBuffer, false);
}

} // namespace
