// Device resets with buffer pools alive: Default pools and the transparent index buffer go before
// the device's Reset (which refuses while any Default resource lives), the other memory pools
// keep their allocations and bytes, and the transparent index buffer comes back.

#include <gtest/gtest.h>

#include <cstring>

#include "tests/render/pools/PoolsTestHelpers.h"

namespace {

using bftest::PoolsTest;
using gfx::Op;

class BufferPoolsReset : public PoolsTest
{
};

TEST_F(BufferPoolsReset, DefaultPoolsGoAndTheOthersKeepTheirBytes)
{
    gfx::TestControl* control = Device()->GetTestControl();
    ASSERT_NE(manager->GetTransparentIndexBuffer(), nullptr);
    EXPECT_EQ(manager->GetTransparentIndexBuffer()->GetCapacity(), 32768u);
    EXPECT_EQ(manager->GetTransparentIndexBuffer()->GetDesc().usage, 0x208u);
    EXPECT_EQ(manager->GetTransparentIndexBuffer()->GetPool(), gfx::Pool::Default);

    const std::uint32_t defVerts = manager->AllocVertices(10, 0x152, 0);
    const std::uint32_t defIndices = manager->AllocIndices(10, 0);
    const std::uint32_t managed = manager->AllocVertices(10, 0x152, 1);
    const std::uint32_t sysIndices = manager->AllocIndices(10, 2);
    ASSERT_TRUE(defVerts && defIndices && managed && sysIndices);
    std::memset(manager->LockVertices(managed), 0x5A, 360);
    manager->UnlockVertices(managed);
    std::memset(manager->LockIndices(sysIndices), 0x3C, 20);
    manager->UnlockIndices(sysIndices);
    // Handles looked up just before the reset takes them away, as a draw leaves them.
    ASSERT_NE(manager->GetVertexBuffer(defVerts), nullptr);
    ASSERT_NE(manager->GetIndexBuffer(defIndices), nullptr);

    for (int reset = 0; reset < 2; ++reset) {
        ClearLog();
        ASSERT_EQ(manager->ResetDevice(), gfx::Ok) << "reset " << reset;
        EXPECT_EQ(Log().Count(Op::Reset), 1u);
        // Re-created after the reset, in the Default pool again.
        EXPECT_EQ(Unnamed(Op::CreateIndexBuffer),
                  std::vector<std::string>{"CreateIndexBuffer 65536 0x208 Index16 Default"});
        ASSERT_NE(manager->GetTransparentIndexBuffer(), nullptr);
        EXPECT_TRUE(manager->GetTransparentIndexBuffer()->IsDiscardNext());
        EXPECT_EQ(control->LiveResources(gfx::Pool::Default), 2u); // with the line vertices
    }

    EXPECT_EQ(manager->LockVertices(defVerts), nullptr);
    EXPECT_EQ(manager->LockIndices(defIndices), nullptr);
    EXPECT_EQ(manager->GetVertexBuffer(defVerts), nullptr);
    manager->FreeVertices(defVerts);

    const std::uint8_t* v = manager->LockVertices(managed);
    ASSERT_NE(v, nullptr);
    for (int k = 0; k < 360; ++k)
        ASSERT_EQ(v[k], 0x5A) << k;
    manager->UnlockVertices(managed);
    const std::uint8_t* i = manager->LockIndices(sysIndices);
    ASSERT_NE(i, nullptr);
    for (int k = 0; k < 20; ++k)
        ASSERT_EQ(i[k], 0x3C) << k;
    manager->UnlockIndices(sysIndices);

    // A new Default allocation after the reset takes a fresh pool.
    const std::uint32_t again = manager->AllocVertices(10, 0x152, 0);
    EXPECT_NE(again, 0u);
    EXPECT_NE(again >> 16, defVerts >> 16);
}

TEST_F(BufferPoolsReset, TeardownReleasesEveryBuffer)
{
    manager->AllocVertices(10, 0x152, 0);
    manager->AllocVertices(10, 0x044, 2);
    manager->AllocIndices(10, 1);
    gfx::Device* d = Device();
    d->AddRef();
    manager.reset();
    gfx::TestControl* control = d->GetTestControl();
    for (const gfx::Pool p : {gfx::Pool::Default, gfx::Pool::Managed, gfx::Pool::SystemMem})
        EXPECT_EQ(control->LiveResources(p), 0u);
    EXPECT_EQ(d->Release(), 0u);
}

TEST_F(BufferPoolsReset, InvalidateDropsTheDynamicBufferAndDefaultPools)
{
    manager->AllocVertices(10, 0x152, 0);
    const std::uint32_t kept = manager->AllocVertices(10, 0x152, 1);
    manager->InvalidateDeviceObjects();
    EXPECT_EQ(manager->GetTransparentIndexBuffer(), nullptr);
    EXPECT_EQ(Device()->GetTestControl()->LiveResources(gfx::Pool::Default), 0u);
    EXPECT_EQ(manager->GetBufferPools().VertexPools().Pools().size(), 1u);
    EXPECT_NE(manager->GetVertexBuffer(kept), nullptr);
    manager->RestoreDeviceObjects();
    EXPECT_NE(manager->GetTransparentIndexBuffer(), nullptr);
}

} // namespace
