/*
 * Tests the SDL input backend against SDL's real event queue. Table tests check that each scancode
 * maps to a named key position and that hat values become angles. The fixture creates and
 * initializes a backend and drains what SDL queued at start-up. Each test pushes synthetic SDL
 * events, calls BeginPoll to move them out of SDL's queue into the backend's records, then reads
 * key events or mouse action records. Mouse events only become records once MapMouse has set an
 * action map.
 */
#include "platform/input/InputBackend.h"
#include "platform/input/InputRecords.h"
#include "platform/input/SdlInput.h"
#include "services/base/qwDiagnostics.h"
#include "services/control/InputNames.h"
#include "tests/support/input/FakeInputBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>

#include <set>
#include <string>
#include <vector>

namespace {

TEST(ScancodeTable, EveryEntryIsANamedKeyAndEveryNamedKeyHasAnEntry)
{
    std::set<int> scancodes;
    std::set<int> keys;
    // Each entry must have a non-empty key name. Its scancode and key must each be unique, and
    // KeyForScancode must return the entry's key.
    for (const input::ScancodeKey& s : input::ScancodeTable()) {
        EXPECT_FALSE(GetKeyName(s.key).empty()) << "key " << s.key;
        EXPECT_TRUE(scancodes.insert(s.scancode).second) << "scancode " << s.scancode << " twice";
        EXPECT_TRUE(keys.insert(s.key).second) << "key " << s.key << " twice";
        EXPECT_EQ(input::KeyForScancode(s.scancode), s.key);
        // Where SDL's own name is the same kind of name (letters, digits, function keys), they agree.
        std::string sdlName = SDL_GetScancodeName(static_cast<SDL_Scancode>(s.scancode));
        // Only single letters or digits, and names of an F followed by a digit, are compared.
        // Other SDL names follow their own wording and are left unchecked.
        bool plainName =
            (sdlName.size() == 1 && std::isalnum(static_cast<unsigned char>(sdlName[0]))) ||
            (sdlName.size() >= 2 && sdlName[0] == 'F' && std::isdigit(static_cast<unsigned char>(sdlName[1])));
        if (plainName) {
            EXPECT_EQ(GetKeyName(s.key), sdlName);
        }
    }
    // This is the reverse check: every key number below 256 that has a name must appear in the
    // table.
    for (int key = 0; key < 256; ++key)
        if (!GetKeyName(key).empty()) {
            EXPECT_TRUE(keys.count(key)) << "no scancode for key " << key << " " << GetKeyName(key);
        }
}

TEST(ScancodeTable, KeysArePositions)
{
    const std::pair<SDL_Scancode, int> cases[] = {
        {SDL_SCANCODE_ESCAPE, 1},   {SDL_SCANCODE_Q, 16},          {SDL_SCANCODE_LCTRL, 29},
        {SDL_SCANCODE_KP_7, 71},    {SDL_SCANCODE_KP_PERIOD, 83},  {SDL_SCANCODE_KP_ENTER, 156},
        {SDL_SCANCODE_RCTRL, 157},  {SDL_SCANCODE_KP_DIVIDE, 181}, {SDL_SCANCODE_PRINTSCREEN, 183},
        {SDL_SCANCODE_RALT, 184},   {SDL_SCANCODE_PAUSE, 197},     {SDL_SCANCODE_UP, 200},
        {SDL_SCANCODE_DELETE, 211}, {SDL_SCANCODE_LGUI, 219},      {SDL_SCANCODE_NONUSBACKSLASH, 0},
        {SDL_SCANCODE_UNKNOWN, 0},
    };
    // Key numbers are keyboard positions, not SDL's order. Scancodes outside the table map to 0,
    // as do -1 and SDL_NUM_SCANCODES below, which lie outside SDL's range.
    for (auto [scancode, key] : cases)
        EXPECT_EQ(input::KeyForScancode(scancode), key) << SDL_GetScancodeName(scancode);
    EXPECT_EQ(input::KeyForScancode(-1), 0);
    EXPECT_EQ(input::KeyForScancode(SDL_NUM_SCANCODES), 0);
}

TEST(HatToPov, GivesHundredthsOfADegreeClockwiseFromNorth)
{
    // Each step clockwise adds 4500, which is 45 degrees. The centred hat and the contradictory
    // up-plus-down both give -1.
    const std::pair<int, int> cases[] = {
        {SDL_HAT_CENTERED, -1},     {SDL_HAT_UP, 0},
        {SDL_HAT_RIGHTUP, 4500},    {SDL_HAT_RIGHT, 9000},
        {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000},
        {SDL_HAT_LEFTDOWN, 22500},  {SDL_HAT_LEFT, 27000},
        {SDL_HAT_LEFTUP, 31500},    {SDL_HAT_UP | SDL_HAT_DOWN, -1},
    };
    for (auto [hat, angle] : cases)
        EXPECT_EQ(input::HatToPov(hat), angle) << hat;
}

class SdlBackendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        backend = input::CreateSdlBackend();
        ASSERT_TRUE(backend->Initialize());
        // SetUp polls and reads once so each test sees only the events it pushes itself.
        backend->BeginPoll(); // whatever SDL queued at start-up
        std::vector<input::KeyEvent> drain(64);
        backend->ReadKeyEvents(drain);
    }
    // Shutdown runs after each test, so every test starts from a fresh Initialize.
    void TearDown() override { backend->Shutdown(); }

    static void PushKey(Uint32 type, SDL_Scancode scancode, Uint8 repeat = 0)
    {
        SDL_Event e{};
        e.type = type;
        // The key state is set to match the event type. A non-zero repeat marks SDL's own
        // auto-repeat.
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.scancode = scancode;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    std::vector<std::pair<int, bool>> ReadKeys()
    {
        // The buffer is KEY_EVENTS_PER_READ long. KeyEventsWaitUntilRead shows that one read
        // returns 5 of 7 queued presses and leaves the rest for the next read.
        std::vector<input::KeyEvent> out(input::KEY_EVENTS_PER_READ);
        int n = backend->ReadKeyEvents(out);
        std::vector<std::pair<int, bool>> keys;
        for (int i = 0; i < n; ++i)
            keys.emplace_back(out[i].key, out[i].down);
        return keys;
    }

    std::vector<std::pair<int, int>> ReadActions()
    {
        std::vector<input::ActionRecord> out(input::ACTION_RECORDS_PER_READ);
        int n = backend->ReadActions(input::MOUSE_DEVICE, out);
        std::vector<std::pair<int, int>> actions;
        for (int i = 0; i < n; ++i)
            actions.emplace_back(out[i].action, out[i].data);
        return actions;
    }

    void MapMouse()
    {
        input::ActionFormat format = bftest::MouseActionFormat();
        std::vector<input::SemanticDevice> devices;
        // The mouse must come back as the only device for the mouse format, with all six actions
        // mapped, before SetActionMap makes mouse events queue records.
        ASSERT_EQ(backend->EnumDevicesBySemantics(format, devices), input::RESULT_OK);
        ASSERT_EQ(devices.size(), 1u);
        EXPECT_EQ(devices[0].type, input::DEVICE_TYPE_MOUSE);
        EXPECT_EQ(backend->BuildActionMap(input::MOUSE_DEVICE, format), 6);
        ASSERT_TRUE(backend->SetActionMap(input::MOUSE_DEVICE, format));
    }

    std::unique_ptr<input::Backend> backend;
};

TEST_F(SdlBackendTest, PushedKeysArriveAsKeyNumbersWithoutSdlRepeats)
{
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_Q);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_Q, 1);           // SDL's repeat: the manager makes its own
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_NONUSBACKSLASH); // outside the table
    PushKey(SDL_KEYUP, SDL_SCANCODE_Q);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER);
    backend->BeginPoll();
    // The repeat and the key outside the table leave no event. Q is position 16 and keypad enter
    // is position 156.
    EXPECT_EQ(ReadKeys(), (std::vector<std::pair<int, bool>>{{16, true}, {16, false}, {156, true}}));
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP), 0) << "the poll flushes SDL's queue";
}

// A layout's letter that no key position types follows its key's press as a character, and the
// press then types nothing itself; ASCII text is the key positions' and adds nothing.
TEST_F(SdlBackendTest, ALayoutsOwnLetterFollowsItsKeyAsACharacter)
{
    const auto text = [](const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // snprintf bounds the copy to SDL's fixed text array.
        std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_SEMICOLON);
    text("\xc3\xb6");
    PushKey(SDL_KEYUP, SDL_SCANCODE_SEMICOLON);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_E);
    text("e");
    backend->BeginPoll();
    std::vector<input::KeyEvent> out(input::KEY_EVENTS_PER_READ);
    // Four events come back. The semicolon press types nothing, then a character event with key 0
    // carries the letter, then the semicolon is released. The E press (18) types normally, and its
    // ASCII "e" adds no event.
    ASSERT_EQ(backend->ReadKeyEvents(out), 4);
    EXPECT_EQ(out[0].key, 39);
    EXPECT_TRUE(out[0].typesNothing);
    EXPECT_EQ(out[1].key, 0);
    EXPECT_EQ(out[1].character, U'\u00f6');
    EXPECT_EQ(out[2].key, 39);
    EXPECT_FALSE(out[2].down);
    EXPECT_EQ(out[3].key, 18);
    EXPECT_FALSE(out[3].typesNothing);
}

TEST_F(SdlBackendTest, KeyEventsWaitUntilRead)
{
    for (SDL_Scancode s : {SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_F, SDL_SCANCODE_G,
                           SDL_SCANCODE_H, SDL_SCANCODE_J})
        PushKey(SDL_KEYDOWN, s);
    backend->BeginPoll();
    EXPECT_EQ(ReadKeys().size(), 5u);
    // The two left over keep their order: H is 35 and J is 36.
    EXPECT_EQ(ReadKeys(), (std::vector<std::pair<int, bool>>{{35, true}, {36, true}}));
}

TEST_F(SdlBackendTest, LockStatesComeFromTheModifierState)
{
    // SDL's modifier state is shared by the whole process, so it is saved and restored to keep it
    // from leaking into other tests.
    SDL_Keymod saved = SDL_GetModState();
    // Each flag starts opposite to the first expected result, which proves GetLockStates writes
    // both.
    bool caps = false, num = true;
    SDL_SetModState(KMOD_CAPS);
    backend->GetLockStates(caps, num);
    EXPECT_TRUE(caps);
    EXPECT_FALSE(num);
    SDL_SetModState(KMOD_NUM);
    backend->GetLockStates(caps, num);
    EXPECT_FALSE(caps);
    EXPECT_TRUE(num);
    SDL_SetModState(saved);
}

TEST_F(SdlBackendTest, MouseEventsBecomeActionRecords)
{
    MapMouse();
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = 5;
    e.motion.yrel = -3;
    SDL_PushEvent(&e);
    e.motion.xrel = 2;
    e.motion.yrel = 0;
    SDL_PushEvent(&e); // merged into the first
    e = SDL_Event{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;
    SDL_PushEvent(&e);
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&e); // merged: one notch each way
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_MIDDLE;
    SDL_PushEvent(&e);
    e.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 2;
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&e);
    backend->BeginPoll();
    ASSERT_TRUE(backend->PollDevice(input::MOUSE_DEVICE));
    // The motions merge into X 7 and Y -3. The first wheel notch and its flipped notch cancel, so
    // no wheel record comes before the buttons. The right button gives a press and a release, then
    // middle and left are pressed. The last wheel is 2 notches × 120 with its sign flipped, which
    // gives -240.
    EXPECT_EQ(ReadActions(),
              (std::vector<std::pair<int, int>>{{1, 7}, {2, -3}, {6, 0x80}, {6, 0}, {5, 0x80}, {4, 0x80}, {3, -240}}));
    // The poll leaves no mouse events behind in SDL's queue.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEMOTION, SDL_MOUSEWHEEL), 0);
}

TEST_F(SdlBackendTest, LosingTheFocusDropsMouseRecords)
{
    MapMouse();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    backend->BeginPoll();
    // The focus-loss event in the same poll discards the left press that was queued before it.
    EXPECT_TRUE(ReadActions().empty());
    // Window events are cleared from SDL's queue so later tests start without them.
    SDL_FlushEvent(SDL_WINDOWEVENT);
}

TEST_F(SdlBackendTest, UnmappedMouseQueuesNothing)
{
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&e);
    backend->BeginPoll();
    // The press was polled before any map existed, so mapping afterwards finds nothing queued.
    MapMouse();
    EXPECT_TRUE(ReadActions().empty());
    // Once the mouse is unassigned, a new press is not queued either.
    backend->UnassignDevice(input::MOUSE_DEVICE);
    SDL_PushEvent(&e);
    backend->BeginPoll();
    EXPECT_TRUE(ReadActions().empty());
}

TEST_F(SdlBackendTest, RelativeMouseModeFailureIsReportedOnce)
{
    qw::DiagnosticsCapture capture;
    backend->SetMouseWindow(nullptr);
    backend->SetMouseWindow(nullptr);
    std::string needle = "[input::SetMouseWindow]";
    std::size_t first = capture.output.find(needle);
    // The test also passes when nothing is reported. It checks only that a report, if there is
    // one, appears once over the two calls.
    if (first != std::string::npos) {
        EXPECT_EQ(capture.output.find(needle, first + 1), std::string::npos);
    }
    // Relative mouse mode is switched off in case either call turned it on.
    SDL_SetRelativeMouseMode(SDL_FALSE);
}

} // namespace
