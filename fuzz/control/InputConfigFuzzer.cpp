// Bytes as "Brickfall.cfg": read the input section, write it back into the file, and read again;
// the records must come back the same. Then the input manager reads the same file, more records
// go through AddJoystickConfig and joysticks are connected: every device number stays one a
// record can hold.

#include "fuzz/control/FuzzScratch.h"
#include "services/control/JoystickConfig.h"
#include "services/input/qwInputManager.h"
#include "tests/support/input/FakeInputBackend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

bool InRange(int deviceNumber)
{
    return deviceNumber >= 0 && deviceNumber <= qw::JoystickConfig::MAX_DEVICE_NUMBER;
}

// A GUID that no record of the file can hold: the file's GUIDs come from eleven hex numbers, and
// this one is told apart by a Data4 byte pattern plus a counter in Data1.
input::Guid NewGuid(std::uint32_t n)
{
    input::Guid g;
    g.Data1 = n;
    g.Data4 = {0xfe, 0xed, 0xfa, 0xce, 0, 0, 0, 0};
    return g;
}

qw::Guid ToRecordGuid(const input::Guid& g)
{
    qw::Guid out;
    out.Data1 = g.Data1;
    out.Data2 = g.Data2;
    out.Data3 = g.Data3;
    out.Data4 = g.Data4;
    return out;
}

void FeedTheInputManager(const std::string& path, const qw::JoystickConfigMap& records, std::size_t size)
{
    auto backend = std::make_unique<bftest::FakeInputBackend>();
    bftest::FakeInputBackend* fake = backend.get();
    qwInputManager manager;
    manager.SetBackend(std::move(backend));
    manager.Initialize(path);
    Check(manager.GetJoystickConfigs() == records, "the manager read other records than the section reader");

    // New records straight through AddJoystickConfig, then joysticks: some known by a record, some new.
    const std::uint32_t added = static_cast<std::uint32_t>(size % 7);
    for (std::uint32_t i = 0; i < added; ++i)
        Check(InRange(manager.AddJoystickConfig(ToRecordGuid(NewGuid(i))).deviceNumber),
              "a new record's device number is out of range");
    std::size_t known = 0;
    for (const auto& [guid, config] : records) {
        if (known++ == 3)
            break;
        input::Guid g;
        g.Data1 = guid.Data1;
        g.Data2 = guid.Data2;
        g.Data3 = guid.Data3;
        g.Data4 = guid.Data4;
        fake->AddJoystick(g, "known");
    }
    for (std::uint32_t i = 0; i < 3; ++i)
        fake->AddJoystick(NewGuid(added + i), "new");
    manager.SetupJoysticks(nullptr);

    for (const auto& [guid, config] : manager.GetJoystickConfigs())
        Check(InRange(config.deviceNumber), "a record's device number is out of range");
    for (const auto& [handle, device] : manager.GetJoystickDevices()) {
        Check(InRange(device.deviceNumber), "a joystick's device number is out of range");
        const auto& now = manager.GetJoystickConfigs();
        auto it = now.find(ToRecordGuid(fake->joysticks[handle].guid));
        Check(it != now.end() && device.deviceNumber == it->second.deviceNumber,
              "a joystick's number is not its record's");
        fake->PushButton(handle, 0, true);
    }
    int calls = 0;
    manager.SetDeviceCallback([&](int device, int, int, bool) {
        Check(InRange(device), "a joystick event carries a device number out of range");
        ++calls;
        return true;
    });
    manager.Update(0.1f);
    Check(calls == static_cast<int>(manager.GetJoystickDevices().size()), "a joystick's button went unseen");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = bffuzz::WriteScratchFile("Brickfall.cfg", data, size);
    qw::JoystickConfigMap first;
    qw::ReadInputConfig(path, first);
    if (!qw::WriteInputConfig(path, first)) {
        std::fprintf(stderr, "rewriting the input section failed\n");
        std::abort();
    }
    qw::JoystickConfigMap second;
    if (!qw::ReadInputConfig(path, second) || second != first) {
        std::fprintf(stderr, "the input section did not read back the same (%zu records, then %zu)\n", first.size(),
                     second.size());
        std::abort();
    }
    FeedTheInputManager(path, first, size);
    return 0;
}
