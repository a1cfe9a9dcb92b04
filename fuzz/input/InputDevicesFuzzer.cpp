// Devices are outside input: whatever keys, records, times and SDL events arrive, a poll must not
// crash, read out of bounds or throw. The first byte picks the scripted backend under the input
// manager or SDL's backend fed pushed events; the rest is a list of operations.

#include "platform/input/InputBackend.h"
#include "platform/input/InputRecords.h"
#include "services/input/qwInputManager.h"
#include "tests/support/input/FakeInputBackend.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// A cursor over the input in which every read past the end yields zero instead of failing, so an
// operation cut short still completes with zeros and More() alone ends the loops.
struct Bytes
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    bool More() const { return pos < size; }
    std::uint8_t U8() { return pos < size ? data[pos++] : 0; }
    std::int16_t I16() { return static_cast<std::int16_t>(U8() | U8() << 8); }
    std::int32_t I32()
    {
        return static_cast<std::int32_t>(U8() | U8() << 8 | U8() << 16 | static_cast<std::uint32_t>(U8()) << 24);
    }
    float F32()
    {
        // The 32 bits go into the float unchanged, so Update also gets NaN, infinities, negative
        // and huge steps.
        std::uint32_t bits = static_cast<std::uint32_t>(I32());
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
};

void FuzzManager(Bytes& in)
{
    auto backend = std::make_unique<bftest::FakeInputBackend>();
    bftest::FakeInputBackend* fake = backend.get();
    // The next byte modulo 4 gives zero to three joysticks, told apart only by Data1 of their
    // guid; fake keeps reaching the backend after the manager takes it.
    for (int i = in.U8() % 4; i > 0; --i) {
        input::Guid guid;
        guid.Data1 = in.U8();
        fake->AddJoystick(guid, "stick");
    }
    qwInputManager m;
    m.SetBackend(std::move(backend));
    m.Initialize("/nonexistent/input.cfg");
    for (const bftest::MouseAction& a : bftest::kMouseActions)
        m.AddAction(a.id, a.semantic, 0x10, a.name);
    m.CreateActionMap("fuzz", nullptr, in.U8() % 6, nullptr, 0x03000000);
    m.SetupJoysticks(nullptr);
    bool keepGoing = true;
    // keepGoing is captured by reference, so case 7 changes what the action callback returns in
    // later polls.
    m.SetActionCallback([&](int, bool, int, int) { return keepGoing; });
    m.SetKeyEventCallback([](std::uint8_t, bool, bool, bool, bool) {});
    m.SetKeyCallback([](int, bool) { return true; });
    m.SetDeviceCallback([](int, int, int, bool) { return true; });

    while (in.More()) {
        // Cases 4 and 5 both queue a joystick record, giving records two chances in ten; 9 falls
        // to the default and polls.
        switch (in.U8() % 10) {
        case 0:
            fake->keyEvents.push_back({in.U8(), (in.U8() & 1) != 0});
            break;
        case 1:
            fake->keys[in.U8()] = in.U8();
            break;
        case 2:
            fake->capsLock = in.U8() & 1;
            fake->numLock = in.U8() & 1;
            fake->keyboardFails = in.U8() & 1;
            break;
        case 3: {
            int object = in.U8() % input::MOUSE_OBJECT_COUNT;
            // Objects below MOUSE_BUTTON0 are axes and take a 16-bit motion; the rest become a
            // button numbered from MOUSE_BUTTON0.
            if (object < input::MOUSE_BUTTON0)
                fake->mouseRecords.PushMotion(object, in.I16());
            else
                fake->mouseRecords.PushButton(object - input::MOUSE_BUTTON0, in.U8() & 1);
            break;
        }
        case 4:
        case 5: {
            // Without sticks this operation reads only its opcode, so its would-be arguments are
            // read as the next opcodes.
            if (fake->joysticks.empty())
                break;
            int handle = in.U8() % static_cast<int>(fake->joysticks.size());
            input::JoystickRecord r;
            r.kind = static_cast<input::JoystickRecord::Kind>(in.U8() % 3);
            // The index is a signed byte, so values down to -128 reach the records.
            r.index = static_cast<std::int8_t>(in.U8());
            r.value = in.I32();
            fake->joysticks[handle].records.push_back(r);
            break;
        }
        case 6:
            if (!fake->joysticks.empty())
                fake->joysticks[in.U8() % fake->joysticks.size()].attached = in.U8() & 1;
            break;
        case 7:
            keepGoing = in.U8() & 1;
            fake->mouseFails = in.U8() & 1;
            break;
        case 8: {
            bool b0 = false, b1 = false, b2 = false;
            m.GetMouseButtons(b0, b1, b2);
            break;
        }
        default:
            m.Update(in.F32());
            break;
        }
    }
    // One last poll of 0.1 s runs even when the input held no update operation.
    m.Update(0.1f);
}

void FuzzSdlBackend(Bytes& in)
{
    // The SDL backend is static, made once per process under the dummy video driver unless
    // SDL_VIDEODRIVER is already set, since setenv is called without overwrite.
    static std::unique_ptr<input::Backend> backend = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        auto b = input::CreateSdlBackend();
        b->Initialize();
        input::ActionFormat format = bftest::MouseActionFormat();
        b->SetActionMap(input::MOUSE_DEVICE, format);
        return b;
    }();
    const Uint32 types[] = {SDL_KEYDOWN,       SDL_KEYUP,       SDL_MOUSEMOTION,   SDL_MOUSEBUTTONDOWN,
                            SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL,  SDL_JOYAXISMOTION, SDL_JOYHATMOTION,
                            SDL_JOYBUTTONDOWN, SDL_JOYBUTTONUP, SDL_WINDOWEVENT};
    while (in.More()) {
        SDL_Event e{};
        e.type = types[in.U8() % (sizeof types / sizeof types[0])];
        // The event's bytes after its type, as they come.
        auto* raw = reinterpret_cast<std::uint8_t*>(&e) + sizeof(Uint32);
        // Up to 24 bytes after the type field are overwritten; the remainder stays zero from e{}.
        for (std::size_t i = 0; i < 24 && in.More(); ++i)
            raw[i] = in.U8();
        SDL_PushEvent(&e);
        // A poll follows when the next byte's low two bits are zero, about one event in four; when
        // the input ends before that byte, U8 gives 0 and the poll runs.
        if ((in.U8() & 3) == 0) {
            backend->BeginPoll();
            input::KeyEvent keys[input::KEY_EVENTS_PER_READ];
            backend->ReadKeyEvents(keys);
            input::ActionRecord actions[input::ACTION_RECORDS_PER_READ];
            backend->ReadActions(input::MOUSE_DEVICE, actions);
            input::KeyboardState state;
            backend->ReadKeyboardState(state);
        }
    }
    backend->BeginPoll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in{data, size};
    // The first byte's low bit picks the backend: the seeds' 0 is the scripted manager, 1 is SDL.
    if (in.U8() & 1)
        FuzzSdlBackend(in);
    else
        FuzzManager(in);
    return 0;
}
