#pragma once
// Shared by the input manager's tests: a manager over the scripted backend, and the joystick
// callback's calls as values.

#include "services/input/qwInputManager.h"
#include "tests/support/input/FakeInputBackend.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace bftest {

struct DeviceCall
{
    int device;
    int object;
    int value;
    bool analog;
    bool operator==(const DeviceCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const DeviceCall& c)
{
    return os << "{" << c.device << ", " << c.object << ", " << c.value << ", " << c.analog << "}";
}

inline void AddMouseActions(qwInputManager& manager)
{
    for (const MouseAction& m : kMouseActions)
        manager.AddAction(m.id, m.semantic, 0x10, m.name);
}

// A manager initialised over a scripted backend (fake), with no configuration file.
class FakeInputManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<FakeInputBackend>();
        fake = backend.get();
        manager.SetBackend(std::move(backend));
        ASSERT_TRUE(manager.Initialize("/nonexistent/Brickfall.cfg"));
    }

    qwInputManager manager;
    FakeInputBackend* fake = nullptr; // owned by the manager
};

} // namespace bftest
