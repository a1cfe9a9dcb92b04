// The graphics manager's vertex and index pools on the null device: handles, first fit over the
// free ranges, the used-count rule, the format table, drawing from pooled buffers, stale handles,
// id wrap-around and a long random run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>

#include "services/base/qwDiagnostics.h"
#include "tests/render/pools/PoolsTestHelpers.h"

namespace {

using bftest::PoolsTest;
using gfx::Op;

// The manager takes memory pools as these plain numbers; it refuses 3, as
// RefusedRequestsGiveHandleZeroAndCreateNothing shows.
constexpr std::uint32_t Default = 0, Managed = 1, SystemMem = 2;

class BufferPools : public PoolsTest
{
};

// A handle carries the pool id in its top 16 bits and the allocation id in its low 16 bits, as the
// later >> 16 checks read it, so 0x00000001 is allocation 1 of pool 0. A vertex pool of 36-byte
// vertices holds 1820 of them (65536 / 36 = 1820.4, rounded down, which is 65520 bytes). Both
// 100-vertex pieces sit in it back to back, for a used count of 200.
TEST_F(BufferPools, TwoAllocationsShareOnePool)
{
    // Cleared so that the only buffer creation in the log is this pool's.
    ClearLog();
    const std::uint32_t a = manager->AllocVertices(100, 0x152, Default);
    const std::uint32_t b = manager->AllocVertices(100, 0x152, Default);
    EXPECT_EQ(a, 0x00000001u);
    EXPECT_EQ(b, 0x00000002u);
    EXPECT_EQ(manager->GetStartVertex(a), 0u);
    EXPECT_EQ(manager->GetStartVertex(b), 100u);
    EXPECT_EQ(VertexPool(a).capacity, 1820u);
    EXPECT_EQ(manager->GetVertexBuffer(a)->GetUsedCount(), 200u);
    EXPECT_EQ(Unnamed(Op::CreateVertexBuffer), std::vector<std::string>{"CreateVertexBuffer 65520 0x8 0x152 Default"});
    EXPECT_EQ(manager->GetVertexFormat(a), 0x152u);
    EXPECT_EQ(manager->GetVertexBuffer(a)->GetStride(), 36u);
}

// A draw's one look-up finds what the separate ones find, and nothing for a freed, unknown or empty
// handle.
TEST_F(BufferPools, RangesGiveTheBufferAndTheStartTogether)
{
    // a takes vertices 0..99, so b starts at 100; i takes indices 0..29, so j starts at 30.
    const std::uint32_t a = manager->AllocVertices(100, 0x152, SystemMem);
    const std::uint32_t b = manager->AllocVertices(50, 0x152, SystemMem);
    const std::uint32_t i = manager->AllocIndices(30, SystemMem);
    const std::uint32_t j = manager->AllocIndices(60, SystemMem);
    std::uint32_t first = 99;
    EXPECT_EQ(Pools().FindVertexRange(b, first), manager->GetVertexBuffer(b));
    EXPECT_EQ(first, 100u);
    EXPECT_EQ(Pools().FindIndexRange(j, first), manager->GetIndexBuffer(j));
    EXPECT_EQ(first, 30u);
    manager->FreeVertices(a);
    manager->FreeIndices(i);
    // Each miss returns null and writes 0 to first. The cases are a freed a (or a freed i), the
    // empty handle 0, and 0x00070001, whose pool 7 was never made.
    for (const std::uint32_t gone : {a, 0u, 0x00070001u}) {
        first = 99;
        EXPECT_EQ(Pools().FindVertexRange(gone, first), nullptr) << gone;
        EXPECT_EQ(first, 0u);
        first = 99;
        EXPECT_EQ(Pools().FindIndexRange(gone == a ? i : gone, first), nullptr) << gone;
        EXPECT_EQ(first, 0u);
    }
}

TEST_F(BufferPools, LargeRequestsGetTheirOwnPool)
{
    // 3000 vertices is more than the 1820 a 36-byte pool holds, so the pool is sized to the
    // request exactly.
    const std::uint32_t v = manager->AllocVertices(3000, 0x152, Default);
    EXPECT_EQ(VertexPool(v).capacity, 3000u);
    const std::uint32_t small = manager->AllocIndices(300, Default);
    // 40000 indices exceed the 32768 (65536 / 2) of an index pool, so they get pool 1, sized to
    // them and starting at 0.
    const std::uint32_t big = manager->AllocIndices(40000, Default);
    EXPECT_EQ(IndexPool(small).capacity, 32768u);
    EXPECT_EQ(big >> 16, 1u);
    EXPECT_EQ(IndexPool(big).capacity, 40000u);
    EXPECT_EQ(manager->GetStartIndex(big), 0u);
    ASSERT_NE(manager->LockIndices(big), nullptr);
    manager->UnlockIndices(big);
}

TEST_F(BufferPools, FormatsAndMemoryPoolsNeverShare)
{
    // Pools are chosen by format and memory pool together. 0x152 Default opens pool 0, 0x152
    // Managed opens pool 1, and 0x142 Default opens pool 2. A second 0x152 Managed request joins
    // pool 1 as its allocation 2. Index pools count their ids separately, from 0.
    EXPECT_EQ(manager->AllocVertices(10, 0x152, Default), 0x00000001u);
    EXPECT_EQ(manager->AllocVertices(10, 0x152, Managed), 0x00010001u);
    EXPECT_EQ(manager->AllocVertices(10, 0x142, Default), 0x00020001u);
    EXPECT_EQ(manager->AllocVertices(10, 0x152, Managed), 0x00010002u);
    EXPECT_EQ(manager->AllocIndices(10, SystemMem), 0x00000001u);
    EXPECT_EQ(manager->AllocIndices(10, Managed), 0x00010001u);
}

TEST_F(BufferPools, FreeRetainAndPoolDeletion)
{
    const std::uint32_t a = manager->AllocVertices(100, 0x152, Default);
    // Retain adds a reference, so the first free only drops it and leaves the allocation and its
    // pool in place.
    manager->RetainVertices(a);
    manager->FreeVertices(a);
    EXPECT_EQ(manager->GetStartVertex(a), 0u);
    EXPECT_NE(manager->GetVertexBuffer(a), nullptr);
    // This free removes the last allocation. The emptied pool is deleted, and the next pool gets
    // id 1 rather than 0 again.
    manager->FreeVertices(a);
    EXPECT_EQ(manager->GetVertexBuffer(a), nullptr);
    EXPECT_TRUE(Pools().VertexPools().Pools().empty());
    // the transparent indices and the line vertices
    EXPECT_EQ(Device()->GetTestControl()->LiveResources(gfx::Pool::Default), 2u);
    EXPECT_EQ(manager->AllocVertices(100, 0x152, Default), 0x00010001u);
}

TEST_F(BufferPools, FreedRangesGoBehindAndAreTakenAgain)
{
    // first holds 0..99 and rest holds 100..1699, leaving {1700, 120}. The freed {0, 100} goes
    // after that range, so a first-fit scan tries the tail first.
    const std::uint32_t first = manager->AllocVertices(100, 0x152, Default);
    const std::uint32_t rest = manager->AllocVertices(1600, 0x152, Default);
    manager->FreeVertices(first);
    const auto& pool = VertexPool(rest);
    ASSERT_EQ(pool.freeRanges.size(), 2u);
    EXPECT_EQ(pool.freeRanges[0].first, 1700u);
    EXPECT_EQ(pool.freeRanges[0].count, 120u);
    EXPECT_EQ(pool.freeRanges[1].first, 0u);
    EXPECT_EQ(pool.freeRanges[1].count, 100u);

    // 50 takes the front of {1700, 120}, leaving {1750, 70}; used is 100 + 1600 - 100 + 50 = 1650.
    const std::uint32_t fifty = manager->AllocVertices(50, 0x152, Default);
    EXPECT_EQ(fifty >> 16, 0u);
    EXPECT_EQ(manager->GetStartVertex(fifty), 1700u);
    // Freed vertices no longer count: 1650 + 130 is below 1820, but no free range holds 130.
    EXPECT_EQ(pool.buffer->GetUsedCount(), 1650u);
    // 130 fits neither {1750, 70} nor {0, 100}, so pool 1 is opened.
    const std::uint32_t more = manager->AllocVertices(130, 0x152, Default);
    EXPECT_EQ(more >> 16, 1u);
    EXPECT_EQ(manager->GetStartVertex(more), 0u);
    // The freed range at 0 is taken again by a request that fits it.
    const std::uint32_t again = manager->AllocVertices(100, 0x152, Default);
    EXPECT_EQ(again >> 16, 0u);
    EXPECT_EQ(manager->GetStartVertex(again), 0u);
    EXPECT_EQ(pool.buffer->GetUsedCount(), 1750u);
}

// Ranges freed next to each other join, so a request as large as all of them fits again.
TEST_F(BufferPools, NeighbouringFreedRangesJoin)
{
    // a, b and c take 0..99, 100..199 and 200..299, and keep takes 300..1699, leaving {1700, 120}.
    const std::uint32_t a = manager->AllocVertices(100, 0x152, Default);
    const std::uint32_t b = manager->AllocVertices(100, 0x152, Default);
    const std::uint32_t c = manager->AllocVertices(100, 0x152, Default);
    const std::uint32_t keep = manager->AllocVertices(1400, 0x152, Default);
    manager->FreeVertices(a);
    manager->FreeVertices(c);
    const auto& pool = VertexPool(keep);
    ASSERT_EQ(pool.freeRanges.size(), 3u); // {1700, 120}, {0, 100}, {200, 100}
    // b lies between the freed a and c, so freeing it joins all three into {0, 300}, and {1700,
    // 120} stays first.
    manager->FreeVertices(b);
    ASSERT_EQ(pool.freeRanges.size(), 2u);
    EXPECT_EQ(pool.freeRanges[1].first, 0u);
    EXPECT_EQ(pool.freeRanges[1].count, 300u);
    const std::uint32_t whole = manager->AllocVertices(300, 0x152, Default);
    EXPECT_EQ(whole >> 16, keep >> 16);
    EXPECT_EQ(manager->GetStartVertex(whole), 0u);
}

TEST_F(BufferPools, ExactlyTheSpaceLeftGoesElsewhere)
{
    // a leaves exactly 100 of the 1820. Although the free range {1720, 100} would hold a request
    // for all of it, the request goes to pool 1, so a piece that would bring the used count to the
    // capacity is sent elsewhere.
    const std::uint32_t a = manager->AllocVertices(1720, 0x152, Default);
    const std::uint32_t b = manager->AllocVertices(100, 0x152, Default);
    EXPECT_EQ(a >> 16, 0u);
    EXPECT_EQ(b >> 16, 1u);
}

// Dozens of full pools, a pool of another format with room among them and a deleted pool that
// moves the later ones down: each request still goes to the first pool in id order that matches
// and has room.
TEST_F(BufferPools, AmongManyFullPoolsTheFirstWithRoomInIdOrderTakesTheRequest)
{
    // Each pool from 0 to 40 takes 1700 + 100 of its 1820 vertices, with two exceptions. Pool 5
    // takes one 1810-vertex piece. Pool 20 is opened by a 0x142 request instead, which keeps the
    // 0x152 pools' ids equal to the loop counter.
    std::vector<std::uint32_t> big(41), small(41);
    for (std::uint32_t id = 0; id <= 40; ++id) {
        if (id == 20) {
            ASSERT_EQ(manager->AllocVertices(10, 0x142, Managed), 0x00140001u);
            continue;
        }
        if (id == 5) {
            big[id] = manager->AllocVertices(1810, 0x152, Managed);
            ASSERT_EQ(big[id] >> 16, id);
            continue;
        }
        big[id] = manager->AllocVertices(1700, 0x152, Managed);
        small[id] = manager->AllocVertices(100, 0x152, Managed); // 20 of 1820 left
        ASSERT_EQ(big[id] >> 16, id);
        ASSERT_EQ(small[id] >> 16, id);
    }
    // Freeing small[35] and small[16] turns each of their tails into {1700, 120}. Freeing big[5],
    // the only piece in pool 5, deletes that pool.
    manager->FreeVertices(small[35]);
    manager->FreeVertices(small[16]);
    manager->FreeVertices(big[5]);
    ASSERT_FALSE(Pools().VertexPools().Pools().contains(5));

    // small[35] was freed first, yet pool 16 is filled before pool 35, so the order comes from
    // pool ids, not from the order of the frees.
    for (const std::uint32_t id : {16u, 35u}) {
        const std::uint32_t h = manager->AllocVertices(110, 0x152, Managed);
        EXPECT_EQ(h >> 16, id);
        EXPECT_EQ(manager->GetStartVertex(h), 1700u);
    }
    // With both tails taken, 110 fits nowhere, and the new pool gets id 41 rather than the freed
    // 5.
    EXPECT_EQ(manager->AllocVertices(110, 0x152, Managed) >> 16, 41u);
    // The full pools' last 20 still take a smaller request, the first of them first.
    EXPECT_EQ(manager->AllocVertices(15, 0x152, Managed) >> 16, 0u);
    // The 0x142 request still goes to pool 20, whose only allocation so far has id 1.
    EXPECT_EQ(manager->AllocVertices(10, 0x142, Managed), 0x00140002u);
}

// One row of the format table: the stride in bytes, the number of vertices a pool of it holds, and
// the byte offsets GetVertexElementOffset reports for the normal, diffuse and first texture
// elements.
struct FormatCase
{
    std::uint32_t fvf;
    std::uint32_t size;
    std::uint32_t capacity;
    std::uint32_t normal, diffuse, tex1;
};

class PoolFormats : public PoolsTest, public ::testing::WithParamInterface<FormatCase>
{
};

// Capacity is 65536 divided by the stride, rounded down; for example 65536 / 28 = 2340.6 gives
// 2340, and 65536 / 44 = 1489.5 gives 1489. The buffer's byte size is that capacity times the
// stride.
TEST_P(PoolFormats, CapacityAndElementOffsets)
{
    const FormatCase& c = GetParam();
    const std::uint32_t h = manager->AllocVertices(1, c.fvf, Managed);
    ASSERT_NE(manager->GetVertexBuffer(h), nullptr);
    EXPECT_EQ(VertexPool(h).capacity, c.capacity);
    EXPECT_EQ(manager->GetVertexBuffer(h)->GetStride(), c.size);
    EXPECT_EQ(manager->GetVertexBuffer(h)->GetDesc().size, c.capacity * c.size);
    EXPECT_EQ(manager->GetVertexElementOffset(h, gfx::fvf::Normal), c.normal);
    EXPECT_EQ(manager->GetVertexElementOffset(h, gfx::fvf::Diffuse), c.diffuse);
    EXPECT_EQ(manager->GetVertexElementOffset(h, gfx::fvf::Tex1), c.tex1);
    // No row reports a specular or second-texture offset.
    EXPECT_EQ(manager->GetVertexElementOffset(h, gfx::fvf::Specular), 0u);
    EXPECT_EQ(manager->GetVertexElementOffset(h, gfx::fvf::Tex2), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, PoolFormats,
                         ::testing::Values(FormatCase{0x002, 12, 5461, 0, 0, 0}, FormatCase{0x012, 24, 2730, 12, 0, 0},
                                           FormatCase{0x042, 16, 4096, 0, 12, 0}, FormatCase{0x044, 20, 3276, 0, 0, 0},
                                           FormatCase{0x052, 28, 2340, 12, 24, 0},
                                           FormatCase{0x102, 20, 3276, 0, 0, 12},
                                           FormatCase{0x112, 32, 2048, 12, 0, 24},
                                           FormatCase{0x142, 24, 2730, 0, 12, 16}, FormatCase{0x144, 28, 2340, 0, 0, 0},
                                           FormatCase{0x152, 36, 1820, 12, 24, 28},
                                           FormatCase{0x202, 28, 2340, 0, 0, 0}, FormatCase{0x212, 40, 1638, 0, 0, 0},
                                           FormatCase{0x242, 32, 2048, 0, 0, 0}, FormatCase{0x252, 44, 1489, 0, 0, 0}));

TEST_F(BufferPools, RefusedRequestsGiveHandleZeroAndCreateNothing)
{
    // Cleared so that the count below sees only the creations these requests try.
    ClearLog();
    EXPECT_EQ(manager->AllocVertices(10, 0x146, Default), 0u);          // not a pool format
    EXPECT_EQ(manager->AllocVertices(10, 0x152, 3), 0u);                // no such memory pool
    // 0x10000000 * 36 is about 9.7e9, past 32 bits.
    EXPECT_EQ(manager->AllocVertices(0x10000000u, 0x152, Default), 0u); // count x size overflows
    // 0x80000000 * 2 is exactly 2^32.
    EXPECT_EQ(manager->AllocIndices(0x80000000u, Default), 0u);         // likewise
    // 0x01000000 * 44 bytes does not overflow, so a creation is tried and the device refuses it.
    EXPECT_EQ(manager->AllocVertices(0x01000000u, 0x252, Default), 0u); // past the device's limit
    // A failed index buffer creation also gives 0 and leaves no pool behind.
    Device()->GetTestControl()->FailCreate(gfx::ResourceKind::IndexBuffer);
    EXPECT_EQ(manager->AllocIndices(10, Managed), 0u);
    Device()->GetTestControl()->FailCreate(gfx::ResourceKind::IndexBuffer, false);
    EXPECT_TRUE(Pools().VertexPools().Pools().empty());
    EXPECT_TRUE(Pools().IndexPools().Pools().empty());
    EXPECT_EQ(Log().Count(Op::CreateVertexBuffer), 1u); // only the one the device refused for its size
    // The pool ids refused creations would have used are still the first ones handed out.
    EXPECT_EQ(manager->AllocIndices(10, Managed), 0x00000001u);
}

TEST_F(BufferPools, StaleHandlesAreHarmless)
{
    const std::uint32_t a = manager->AllocVertices(10, 0x152, Default);
    const std::uint32_t b = manager->AllocVertices(10, 0x152, Default);
    ASSERT_NE(manager->GetVertexBuffer(a), nullptr); // looked up just before it goes, as a draw does
    manager->FreeVertices(a);
    manager->FreeVertices(a); // freed twice while the pool still lives
    EXPECT_NE(manager->GetVertexBuffer(b), nullptr);
    // Each stale handle goes through every entry point. The cases are a freed id in a pool that
    // still lives, an allocation in a pool 5 that does not exist, and a handle with all bits set.
    for (const std::uint32_t stale : {a, 0x00050001u, 0xFFFFFFFFu}) {
        EXPECT_EQ(manager->LockVertices(stale), nullptr);
        EXPECT_EQ(manager->GetVertexWriter(stale), nullptr);
        EXPECT_EQ(manager->GetVertexBuffer(stale), nullptr);
        EXPECT_EQ(manager->GetD3DVertexBuffer(stale), nullptr);
        EXPECT_EQ(manager->GetStartVertex(stale), 0u);
        EXPECT_EQ(manager->GetVertexFormat(stale), 0u);
        EXPECT_EQ(manager->GetVertexElementOffset(stale, gfx::fvf::Normal), 0u);
        manager->RetainVertices(stale);
        manager->UnlockVertices(stale);
        manager->EndVertexWriter(stale);
        manager->FreeVertices(stale);
        EXPECT_EQ(manager->LockIndices(stale), nullptr);
        EXPECT_EQ(manager->GetIndexWriter(stale), nullptr);
        EXPECT_EQ(manager->GetD3DIndexBuffer(stale), nullptr);
        EXPECT_EQ(manager->GetStartIndex(stale), 0u);
        manager->RetainIndices(stale);
        manager->UnlockIndices(stale);
        manager->FreeIndices(stale);
    }
    // b is untouched by all of this: its start, its pool's single allocation and its lock count of
    // 0 are as before, so the stale UnlockVertices did not unlock b's buffer.
    EXPECT_EQ(manager->GetStartVertex(b), 10u);
    EXPECT_EQ(VertexPool(b).allocations.size(), 1u);
    EXPECT_EQ(manager->GetVertexBuffer(b)->GetLockCount(), 0);
}

#ifndef NDEBUG
// Reports appear only in builds without NDEBUG. The second free and the lock both miss, yet the
// capture holds a single line.
TEST_F(BufferPools, AStaleHandleIsReportedOnce)
{
    qw::DiagnosticsCapture capture;
    const std::uint32_t a = manager->AllocVertices(10, 0x152, Managed);
    manager->FreeVertices(a);
    manager->FreeVertices(a);
    EXPECT_EQ(manager->LockVertices(a), nullptr);
    EXPECT_EQ(capture.output, "Buffer pools: unknown handle 0x00000001\n");
}

// Handle 0 is what refused requests return, so calls on it miss without any report.
TEST_F(BufferPools, HandleZeroNamesNoAllocationAndIsNotReported)
{
    qw::DiagnosticsCapture capture;
    manager->RetainVertices(0);
    manager->RetainIndices(0);
    manager->FreeVertices(0);
    manager->FreeIndices(0);
    EXPECT_EQ(manager->LockVertices(0), nullptr);
    EXPECT_EQ(capture.output, "");
}
#endif

TEST_F(BufferPools, LocksAndWritersTouchOnlyTheirOwnRange)
{
    // There are two 6-index pieces in one pool: i2 starts at index 6, so its pointer is 2 * 6 = 12
    // bytes past i1's.
    const std::uint32_t i1 = manager->AllocIndices(6, SystemMem);
    const std::uint32_t i2 = manager->AllocIndices(6, SystemMem);
    std::uint8_t* p1 = manager->LockIndices(i1);
    std::uint8_t* p2 = manager->LockIndices(i2);
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p2, p1 + 2 * manager->GetStartIndex(i2));
    manager->UnlockIndices(i2);
    manager->UnlockIndices(i1);

    // With 16 bytes per vertex, before, middle and after occupy vertices 0..3, 4..7 and 8..11 of
    // one buffer.
    const std::uint32_t before = manager->AllocVertices(4, 0x042, SystemMem);
    const std::uint32_t middle = manager->AllocVertices(4, 0x042, SystemMem);
    const std::uint32_t after = manager->AllocVertices(4, 0x042, SystemMem);
    std::uint8_t* all = manager->LockVertices(before);
    std::memset(all, 0xAB, 16 * 12); // runs across all three: the buffer holds them in a row
    manager->UnlockVertices(before);

    qwVertexBuffer* w = manager->GetVertexWriter(middle);
    ASSERT_NE(w, nullptr);
    // Five vertices go to a 4-vertex range, and the check below shows that the fifth does not
    // reach after's vertex 8.
    for (int i = 0; i < 5; ++i) {
        w->SetColor(0x11223344u);
        w->AddVertex(1, 2, 3);
    }
    manager->EndVertexWriter(middle);
    EXPECT_EQ(w->GetLockCount(), 0);

    // Stepping back 16 * 8 bytes from after's start reaches vertex 0, so all twelve vertices are
    // read through one lock, with the colour at byte 12 of each.
    const std::uint8_t* check = manager->LockVertices(after) - 16 * 8;
    for (int v = 0; v < 12; ++v) {
        std::uint32_t color = 0;
        std::memcpy(&color, check + 16 * v + 12, 4);
        EXPECT_EQ(color, (v >= 4 && v < 8) ? 0x11223344u : 0xABABABABu) << "vertex " << v;
    }
    manager->UnlockVertices(after);
}

// A lock through the manager locks its allocation's range once, and the unlock ends it: bytes
// written while it is held stay in that range; a stale handle locks nothing.
TEST_F(BufferPools, AVertexLockLocksItsOwnRangeOnceAndTheUnlockEndsIt)
{
    // before takes vertices 0..3 and own takes 4..7, at 16 bytes each.
    const std::uint32_t before = manager->AllocVertices(4, 0x042, SystemMem);
    const std::uint32_t own = manager->AllocVertices(4, 0x042, SystemMem);
    qwVertexBuffer* buffer = manager->GetVertexBuffer(own);
    ASSERT_NE(buffer, nullptr);
    std::uint8_t* neighbour = manager->LockVertices(before);
    ASSERT_NE(neighbour, nullptr);
    std::memset(neighbour, 0xAB, 16 * 4);
    manager->UnlockVertices(before);
    // The log is cleared so that the counts below cover only own's lock and unlock.
    Log().Clear();
    std::uint8_t* data = manager->LockVertices(own);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(buffer->GetLockCount(), 1);
    std::memset(data, 0xCD, 16 * 4);
    manager->UnlockVertices(own);
    EXPECT_EQ(buffer->GetLockCount(), 0);
    EXPECT_EQ(Unnamed(gfx::Op::Lock).size(), 1u);
    EXPECT_EQ(Log().Count(gfx::Op::Unlock), 1u);
    // Read from the start of the buffer, bytes 0..63 are before's 0xAB and bytes 64..127 are own's
    // 0xCD.
    const std::uint8_t* all = manager->LockVertices(before);
    ASSERT_NE(all, nullptr);
    for (int b = 0; b < 16 * 8; ++b)
        ASSERT_EQ(all[b], b < 16 * 4 ? 0xAB : 0xCD) << "byte " << b;
    manager->UnlockVertices(before);

    manager->FreeVertices(own);
    Log().Clear();
    // After the free the handle misses, and neither the lock nor the unlock reaches the device.
    EXPECT_EQ(manager->LockVertices(own), nullptr);
    manager->UnlockVertices(own);
    EXPECT_EQ(Log().Count(gfx::Op::Lock), 0u);
    EXPECT_EQ(Log().Count(gfx::Op::Unlock), 0u);
}

TEST_F(BufferPools, DrawFromPooledBuffersThroughTheManager)
{
    // v0 takes vertices 0..7 and i0 takes indices 0..8, so v starts at vertex 8 and i starts at
    // index 9.
    const std::uint32_t v0 = manager->AllocVertices(8, 0x144, SystemMem);
    const std::uint32_t v = manager->AllocVertices(4, 0x144, SystemMem);
    const std::uint32_t i0 = manager->AllocIndices(9, SystemMem);
    const std::uint32_t i = manager->AllocIndices(6, SystemMem);
    ASSERT_TRUE(v0 && i0);
    qwVertexBuffer* w = manager->GetVertexWriter(v);
    for (int k = 0; k < 4; ++k) {
        w->SetColor(0xFFFFFFFFu);
        w->AddTexCoord(0, 0);
        w->AddVertex(float(k), 0, 0, 1);
    }
    manager->EndVertexWriter(v);
    qwIndexBuffer* iw = manager->GetIndexWriter(i);
    for (const std::uint16_t n : {0, 1, 2, 0, 2, 3})
        iw->AddIndex(n);
    manager->EndIndexWriter(i);

    ClearLog();
    gfx::Device* d = Device();
    d->SetStreamSource(0, manager->GetD3DVertexBuffer(v), manager->GetVertexBuffer(v)->GetStride());
    // v's start is passed to SetIndices as the base vertex, so the quad's indices 0..3 address
    // vertices 8..11, and the draw begins at i's index 9.
    d->SetIndices(manager->GetD3DIndexBuffer(i), manager->GetStartVertex(v));
    d->DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, 4, manager->GetStartIndex(i), 2);
    const std::vector<std::string> draws = {"DrawIndexedPrimitive TriangleList 0 4 9 2"};
    EXPECT_EQ(Lines(Op::DrawIndexedPrimitive), draws);
    EXPECT_EQ(Unnamed(Op::SetIndices), std::vector<std::string>{"SetIndices 8"});
    const std::vector<std::string> streams = Lines(Op::SetStreamSource);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].rfind("SetStreamSource 0 vb", 0), 0u) << streams[0];
    // The stride, the last field of the logged line, is 28 for 0x144.
    EXPECT_EQ(streams[0].substr(streams[0].size() - 3), " 28") << streams[0];
    d->SetStreamSource(0, nullptr, 0);
    d->SetIndices(nullptr, 0);
}

TEST_F(BufferPools, AllocationIdsWrapPastLiveOnesAndNeverZero)
{
    // One allocation lives throughout; short-lived ones come and go until the ids wrap.
    const std::uint32_t keep = manager->AllocVertices(1, 0x002, Managed);
    // An allocation of 0 elements takes an id and no space, so the loop can cycle ids without
    // filling the pool.
    const std::uint32_t second = manager->AllocVertices(0, 0x002, Managed);
    ASSERT_EQ(keep, 0x00000001u);
    ASSERT_EQ(second, 0x00000002u);
    std::uint32_t h = 0;
    // keep and second hold ids 1 and 2, so the 65533 allocate-and-free rounds take ids 3 through
    // 65535 in turn.
    for (int n = 0; n < 65533; ++n) {
        h = manager->AllocVertices(0, 0x002, Managed);
        ASSERT_NE(h & 0xFFFFu, 0u);
        manager->FreeVertices(h);
    }
    EXPECT_EQ(h, 0x0000FFFFu);
    // The counter wraps: 0 is skipped, 1 and 2 are live.
    EXPECT_EQ(manager->AllocVertices(0, 0x002, Managed), 0x00000003u);
    EXPECT_EQ(manager->GetStartVertex(keep), 0u);
}

TEST_F(BufferPools, AFullPoolOfIdsSendsTheRequestToAnotherPool)
{
    // Allocations of 0 elements take an id and no space: 65,535 of them use up a pool's ids.
    for (std::uint32_t n = 1; n <= 0xFFFFu; ++n)
        ASSERT_EQ(manager->AllocVertices(0, 0x002, Managed), n);
    // Pool 0's ids 1..0xFFFF are all live, so the next zero-size request opens pool 1.
    EXPECT_EQ(manager->AllocVertices(0, 0x002, Managed), 0x00010001u);
}

TEST_F(BufferPools, PoolIdsWrapPastLivePools)
{
    const std::uint32_t first = manager->AllocIndices(10, Managed);
    ASSERT_EQ(first, 0x00000001u);
    // The next new index pool gets 0xFFFF. The pool after it wraps, and since pool 0 still holds
    // first, it gets 1.
    Pools().IndexPools().SetNextPoolId(0xFFFF);
    EXPECT_EQ(manager->AllocIndices(10, SystemMem), 0xFFFF0001u);
    EXPECT_EQ(manager->AllocIndices(10, Default), 0x00010001u);
}

TEST_F(BufferPools, RandomRunKeepsAllocationsApartAndEndsEmpty)
{
    // A fixed seed makes every run take the same steps.
    std::mt19937 rng(1234);
    struct Live
    {
        std::uint32_t handle;
        bool index;
        // Counts the allocation plus each Retain, so the entry is dropped only after as many
        // frees.
        int refs;
    };
    std::vector<Live> live;
    const std::uint32_t formats[] = {0x152, 0x142, 0x044};
    const std::uint32_t memPools[] = {Managed, SystemMem};

    // For each pool, the check covers three rules. Allocation ids are never 0. Each piece ends
    // within capacity, summed in 64 bits so that the sum cannot wrap. Once sorted by start, no
    // non-empty piece overlaps the next.
    auto checkPools = [](const auto& pools) {
        for (const auto& [id, pool] : pools) {
            std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
            for (const auto& [aid, a] : pool.allocations) {
                EXPECT_NE(aid, 0);
                EXPECT_LE(std::uint64_t(a.first) + a.count, pool.capacity);
                if (a.count != 0) // an allocation of nothing owns no space, wherever it points
                    ranges.emplace_back(a.first, a.count);
            }
            std::sort(ranges.begin(), ranges.end());
            for (std::size_t k = 1; k < ranges.size(); ++k)
                EXPECT_LE(ranges[k - 1].first + ranges[k - 1].second, ranges[k].first) << "pool " << id;
        }
    };

    for (int step = 0; step < 10000; ++step) {
        // Values 0..4 allocate (as does any step with nothing live), 5 retains, and 6..9 free a
        // random live entry.
        const int op = static_cast<int>(rng() % 10);
        if (op < 5 || live.empty()) {
            const bool index = rng() % 3 == 0;
            // One request in eight is large (2000..4999 elements); the rest are 0..299, zero
            // included.
            const std::uint32_t count = rng() % 8 == 0 ? 2000 + rng() % 3000 : rng() % 300;
            const std::uint32_t mem = memPools[rng() % 2];
            const std::uint32_t h =
                index ? manager->AllocIndices(count, mem) : manager->AllocVertices(count, formats[rng() % 3], mem);
            ASSERT_NE(h & 0xFFFFu, 0u);
            // Handles need only be unique within their kind, since vertex and index pools number
            // their ids separately.
            for (const Live& l : live)
                ASSERT_FALSE(l.index == index && l.handle == h) << "handle 0x" << std::hex << h << " given twice";
            live.push_back({h, index, 1});
        } else {
            const std::size_t k = rng() % live.size();
            Live& l = live[k];
            if (op == 5) {
                l.index ? manager->RetainIndices(l.handle) : manager->RetainVertices(l.handle);
                ++l.refs;
            } else {
                l.index ? manager->FreeIndices(l.handle) : manager->FreeVertices(l.handle);
                if (--l.refs == 0)
                    live.erase(live.begin() + static_cast<std::ptrdiff_t>(k));
            }
        }
        if (step % 500 == 0) {
            checkPools(Pools().VertexPools().Pools());
            checkPools(Pools().IndexPools().Pools());
        }
    }
    checkPools(Pools().VertexPools().Pools());
    checkPools(Pools().IndexPools().Pools());
    // Each remaining reference is freed once, after which every pool should have emptied and been
    // deleted.
    for (Live& l : live)
        for (; l.refs > 0; --l.refs)
            l.index ? manager->FreeIndices(l.handle) : manager->FreeVertices(l.handle);
    EXPECT_TRUE(Pools().VertexPools().Pools().empty());
    EXPECT_TRUE(Pools().IndexPools().Pools().empty());
}

// Every look-up answers from the allocation the handle was given for, through a long run of
// allocations, frees and lost Default pools, and a handle that has gone answers nothing.
TEST_F(BufferPools, EveryLiveHandleFindsItsOwnAllocationThroughAChurningRun)
{
    qw::DiagnosticsCapture capture; // the gone handles are reported
    std::mt19937 rng(77);
    struct Given
    {
        // start, buffer and memory pool as reported when the handle was made; memPool tells which
        // handles RemoveDefaultPools takes.
        std::uint32_t first;
        const void* buffer;
        std::uint32_t memPool;
    };
    std::map<std::uint32_t, Given> live, gone;
    const std::uint32_t memPools[] = {Default, Managed, SystemMem};

    // Every live handle must still give its recorded start and buffer through both the separate
    // look-ups and FindVertexRange, and every gone one must give null and 0.
    auto check = [&] {
        for (const auto& [h, g] : live) {
            ASSERT_EQ(manager->GetStartVertex(h), g.first) << std::hex << h;
            ASSERT_EQ(manager->GetVertexBuffer(h), g.buffer) << std::hex << h;
            std::uint32_t first = 0;
            ASSERT_EQ(Pools().FindVertexRange(h, first), g.buffer) << std::hex << h;
            ASSERT_EQ(first, g.first);
        }
        for (const auto& [h, g] : gone) {
            ASSERT_EQ(manager->GetVertexBuffer(h), nullptr) << std::hex << h;
            ASSERT_EQ(manager->GetStartVertex(h), 0u) << std::hex << h;
        }
    };

    for (int step = 0; step < 6000; ++step) {
        // Values 0..54 allocate, 55..98 free, and 99 drops every Default pool at once.
        const std::uint32_t op = rng() % 100;
        if (op < 55 || live.empty()) {
            // Small pieces, so a pool holds hundreds and the handles of many pools mix.
            const std::uint32_t mem = memPools[rng() % 3];
            const std::uint32_t h = manager->AllocVertices(1 + rng() % 40, 0x152, mem);
            ASSERT_NE(h, 0u);
            gone.erase(h); // an id handed out again after a wrap
            live[h] = {manager->GetStartVertex(h), manager->GetVertexBuffer(h), mem};
        } else if (op < 99) {
            auto it = std::next(live.begin(), static_cast<std::ptrdiff_t>(rng() % live.size()));
            manager->FreeVertices(it->first);
            // The freed handle's record moves to gone, where later look-ups must find nothing.
            gone.insert(*it);
            live.erase(it);
        } else {
            // Every live Default handle goes with its pool, so its record moves to gone.
            Pools().RemoveDefaultPools();
            for (auto it = live.begin(); it != live.end();)
                if (it->second.memPool == Default) {
                    gone.insert(*it);
                    it = live.erase(it);
                } else {
                    ++it;
                }
        }
        if (step % 250 == 0)
            check();
    }
    check();
    // Live handles are drained one by one, with a check whenever the live count is a multiple of
    // 97, until every vertex pool has been deleted.
    while (!live.empty()) {
        manager->FreeVertices(live.begin()->first);
        live.erase(live.begin());
        if (live.size() % 97 == 0)
            check();
    }
    EXPECT_TRUE(Pools().VertexPools().Pools().empty());
}

} // namespace
