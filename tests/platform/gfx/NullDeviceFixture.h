#pragma once
// A null device of the default profile with an 800x600 windowed back buffer and a depth buffer.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/CallLog.h"
#include "platform/gfx/null/NullFactory.h"

// The factory the device suite runs on, defined by each test program that runs it (the null
// backend's, or another backend's to hold it to the same rules); null skips the suite.
gfx::Factory* DeviceSuiteFactory();

class NullDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        factory = DeviceSuiteFactory();
        if (!factory) {
            GTEST_SKIP() << "this backend is switched off";
        }
        params = StandardParams();
        ASSERT_EQ(factory->CreateDevice(0, gfx::DevType::Hal, nullptr, gfx::create::HardwareVP, params, &device),
                  gfx::Ok);
        control = device->GetTestControl();
        log = &control->Log();
        // The suite checks that discarded contents are not relied on.
        control->SetDiscardFill(true);
    }
    void TearDown() override
    {
        if (device) {
            // Drop bindings so the device's own count is the last reference.
            device->SetStreamSource(0, nullptr, 0);
            device->SetIndices(nullptr, 0);
            for (std::uint32_t s = 0; s < gfx::MaxTextureStages; ++s) {
                device->SetTexture(s, nullptr);
            }
            EXPECT_EQ(device->Release(), 0u) << "a test left a resource alive";
        }
        if (factory) {
            factory->Release();
        }
    }

    static gfx::PresentParams StandardParams()
    {
        gfx::PresentParams p;
        p.backBufferWidth = 800;
        p.backBufferHeight = 600;
        p.backBufferFormat = gfx::Format::X8R8G8B8;
        p.backBufferCount = 1;
        p.windowed = true;
        p.autoDepthStencil = true;
        p.depthFormat = gfx::Format::D16;
        return p;
    }

    gfx::VertexBuffer* MakeVb(std::uint32_t bytes, gfx::Pool pool = gfx::Pool::Managed, std::uint32_t fvf = 0x142,
                              std::uint32_t usage = gfx::usage::WriteOnly)
    {
        gfx::VertexBuffer* vb = nullptr;
        EXPECT_EQ(device->CreateVertexBuffer(bytes, usage, fvf, pool, &vb), gfx::Ok);
        return vb;
    }
    gfx::IndexBuffer* MakeIb(const std::vector<std::uint16_t>& indices, gfx::Pool pool = gfx::Pool::Managed)
    {
        gfx::IndexBuffer* ib = nullptr;
        EXPECT_EQ(device->CreateIndexBuffer(static_cast<std::uint32_t>(indices.size() * 2), 0, gfx::Format::Index16,
                                            pool, &ib),
                  gfx::Ok);
        std::uint8_t* p = nullptr;
        EXPECT_EQ(ib->Lock(0, 0, &p, 0), gfx::Ok);
        std::memcpy(p, indices.data(), indices.size() * 2);
        ib->Unlock();
        return ib;
    }

    gfx::Factory* factory = nullptr;
    gfx::Device* device = nullptr;
    gfx::TestControl* control = nullptr;
    gfx::CallLog* log = nullptr;
    gfx::PresentParams params;
};
