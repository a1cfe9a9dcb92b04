/*
 * Exercises qwInputManager against the fake input backend that the fixture installs, checking what
 * each callback receives. Each test writes key state, queued events, joystick or mouse records
 * into `fake`, then calls `manager.Update(dt)`, which reads them and calls the installed
 * callbacks; the tests collect those calls in vectors and compare them. The cases cover key
 * translation and Shift timing, held-key repeat, joystick object ids and numbering, how `dt` paces
 * joystick reads and repeats, callbacks that replace themselves mid-poll, mouse actions, and the
 * config round trip. Joystick tests must call `SetupJoysticks` before installing the device
 * callback and polling.
 */
#include "services/input/qwInputManager.h"
#include "services/input/MultiUserDeviceMapper.h"

#include "tests/support/TempDir.h"
#include "tests/services/input/InputTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using bftest::DeviceCall;
using bftest::FakeInputBackend;

// One call of the key event callback. The callback's `std::uint8_t` code is widened to `int` here
// so the `char` literals in the tests compare directly.
struct KeyEventCall
{
    int code;
    bool special;
    bool shift;
    bool alt;
    bool ctrl;
};

// A GUID told apart by its first field, as the device layer reports it and as the records key it.
struct TestGuid
{
    std::uint32_t data1;
    // Only `Data1` is assigned, so a record and a device built from the same number agree on that
    // field. The same value converts to both the device layer's GUID and the config layer's GUID.
    operator input::Guid() const
    {
        input::Guid g;
        g.Data1 = data1;
        return g;
    }
    operator qw::Guid() const
    {
        qw::Guid g;
        g.Data1 = data1;
        return g;
    }
};

TestGuid MakeGuid(std::uint32_t data1)
{
    return {data1};
}

// `manager` and `fake` come from the base fixture. Every test in this fixture has its key events
// recorded from `SetUp` on. Device calls are recorded only after `RecordDevice`.
class InputManagerTest : public bftest::FakeInputManagerTest
{
protected:
    void SetUp() override
    {
        FakeInputManagerTest::SetUp();
        manager.SetKeyEventCallback([this](std::uint8_t code, bool special, bool shift, bool alt, bool ctrl) {
            keyEvents.push_back({code, special, shift, alt, ctrl});
        });
    }

    // The callback returns true on every call, so recording never ends a poll early.
    void RecordDevice()
    {
        manager.SetDeviceCallback([this](int device, int object, int value, bool analog) {
            deviceCalls.push_back({device, object, value, analog});
            return true;
        });
    }

    // One joystick set up, the device callback recording; records pushed after this are read by
    // the next PollJoysticksNow.
    int SetupOneJoystick()
    {
        // `SetupJoysticks` must run after the joystick is added, or the manager has no device to
        // poll.
        int handle = fake->AddJoystick(MakeGuid(0x1234), "Stick");
        manager.SetupJoysticks(nullptr);
        RecordDevice();
        return handle;
    }

    // With 0.04 s the joystick accumulator of a fresh poll exceeds the 1/30 s interval (0.033…),
    // so exactly one joystick read happens. That pacing is shown in
    // `JoysticksAreReadOnlyWithACallbackAndAtMostThirtyTimesASecond`.
    std::vector<DeviceCall> PollJoysticksNow()
    {
        deviceCalls.clear();
        manager.Update(0.04f);
        return deviceCalls;
    }

    void AddMouseActions() { bftest::AddMouseActions(manager); }

    // Holds the config files written by the config tests.
    bftest::TempDir dir;
    std::vector<KeyEventCall> keyEvents;
    std::vector<DeviceCall> deviceCalls;
};

// Key translation.

struct TranslationCase
{
    int key;
    bool shift;
    bool capsLock;
    bool numLock;
    // When false, `TranslateKey` must return false, and the `code` and `special` columns are not
    // checked.
    bool delivered;
    int code;
    bool special;
};

// Lets gtest print the failing row.
std::ostream& operator<<(std::ostream& os, const TranslationCase& c)
{
    return os << "key " << c.key << " shift " << c.shift << " caps " << c.capsLock << " num " << c.numLock;
}

class KeyTranslation : public ::testing::TestWithParam<TranslationCase>
{
};

TEST_P(KeyTranslation, GivesTheCodeAndKind)
{
    const TranslationCase& c = GetParam();
    std::uint8_t code = 0;
    bool special = false;
    // `ASSERT` rather than `EXPECT`, so a wrong delivery verdict does not go on to check outputs
    // that were never set.
    ASSERT_EQ(qwInputManager::TranslateKey(c.key, c.shift, c.capsLock, c.numLock, code, special), c.delivered);
    if (c.delivered) {
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(special, c.special);
    }
}

// The rows show the rules TranslateKey keeps. For letters, Shift and CapsLock cancel: key 16 gives
// 'q', then 'Q' with either one, then 'q' with both. Keys 72 and 76 give digits only with NumLock;
// without it, 72 gives special 38 and 76 gives nothing. Key 83 gives 46 either way, and only its
// `special` flag changes. Both 54 and 157, named right Shift and right Ctrl below, give 161. Codes
// 0 and 255 give nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyTranslation,
    ::testing::Values(TranslationCase{1, false, false, false, true, 27, true},
                      TranslationCase{2, false, false, false, true, '1', false},
                      TranslationCase{3, true, false, false, true, '@', false},
                      TranslationCase{11, true, false, false, true, ')', false},
                      TranslationCase{13, true, false, false, true, '+', false},
                      TranslationCase{12, true, false, false, true, '_', false},
                      TranslationCase{16, false, false, false, true, 'q', false},
                      TranslationCase{16, true, false, false, true, 'Q', false},
                      TranslationCase{16, false, true, false, true, 'Q', false},
                      TranslationCase{16, true, true, false, true, 'q', false},
                      TranslationCase{30, true, true, false, true, 'a', false},
                      TranslationCase{50, false, false, false, true, 'm', false},
                      TranslationCase{44, false, false, false, true, 'z', false},
                      TranslationCase{41, false, false, false, true, '`', false},
                      TranslationCase{41, true, false, false, true, '~', false},
                      TranslationCase{40, true, false, false, true, '"', false},
                      TranslationCase{43, true, false, false, true, '|', false},
                      TranslationCase{53, true, false, false, true, '?', false},
                      TranslationCase{26, true, false, false, true, '{', false},
                      TranslationCase{57, false, false, false, true, ' ', false},
                      TranslationCase{55, true, false, false, true, '*', false},
                      TranslationCase{181, false, false, false, true, '/', false},
                      TranslationCase{14, false, false, false, true, 8, true},
                      TranslationCase{15, false, false, false, true, 9, true},
                      TranslationCase{28, false, false, false, true, 13, true},
                      TranslationCase{156, false, false, false, true, 13, true},
                      TranslationCase{29, false, false, false, true, 160, true},
                      TranslationCase{42, false, false, false, true, 160, true},
                      TranslationCase{54, false, false, false, true, 161, true},
                      TranslationCase{157, false, false, false, true, 161, true},
                      TranslationCase{59, false, false, false, true, 112, true},
                      TranslationCase{68, false, false, false, true, 121, true},
                      TranslationCase{87, false, false, false, true, 122, true},
                      TranslationCase{88, false, false, false, true, 123, true},
                      TranslationCase{72, false, false, true, true, '8', false},
                      TranslationCase{72, false, false, false, true, 38, true},
                      TranslationCase{82, false, false, false, true, 45, true},
                      TranslationCase{76, false, false, true, true, '5', false},
                      TranslationCase{76, false, false, false, false, 0, false},
                      TranslationCase{83, false, false, true, true, 46, false},
                      TranslationCase{83, false, false, false, true, 46, true},
                      TranslationCase{197, false, false, false, true, 19, true},
                      TranslationCase{200, false, false, false, true, 38, true},
                      TranslationCase{211, false, false, false, true, 46, true},
                      TranslationCase{207, false, false, false, true, 35, true},
                      // No key event: Alt, CapsLock, NumLock, ScrollLock, Insert, SysRq, Windows, F13.
                      TranslationCase{56, false, false, false, false, 0, false},
                      TranslationCase{184, false, false, false, false, 0, false},
                      TranslationCase{58, false, false, false, false, 0, false},
                      TranslationCase{69, false, false, false, false, 0, false},
                      TranslationCase{70, false, false, false, false, 0, false},
                      TranslationCase{210, false, false, false, false, 0, false},
                      TranslationCase{183, false, false, false, false, 0, false},
                      TranslationCase{219, false, false, false, false, 0, false},
                      TranslationCase{100, false, false, false, false, 0, false},
                      TranslationCase{0, false, false, false, false, 0, false},
                      TranslationCase{255, false, false, false, false, 0, false}));

TEST_F(InputManagerTest, KeyEventsCarryTheModifiersFromTheKeyState)
{
    fake->keys[54] = 0x80;  // right Shift held
    fake->keys[157] = 0x80; // right Ctrl held
    fake->keys[184] = 0x80; // right Alt held
    // Key 3 goes down with no modifier event in the batch, so Shift, Alt and Ctrl can only come
    // from the key state. With Shift, key 3 gives '@', as in the table.
    fake->keyEvents.push_back({3, true});
    // Set so that NumLock is shown to leave a non-keypad key and the modifier flags unchanged.
    fake->numLock = true;
    manager.Update(0.0f);
    ASSERT_EQ(keyEvents.size(), 1u);
    EXPECT_EQ(keyEvents[0].code, '@');
    EXPECT_FALSE(keyEvents[0].special);
    EXPECT_TRUE(keyEvents[0].shift);
    EXPECT_TRUE(keyEvents[0].alt);
    EXPECT_TRUE(keyEvents[0].ctrl);
}

// A key event takes Shift as it was when the key went down, whatever the state shows at the poll:
// typing is fast, and a whole Shift+T stroke often arrives within one poll.
struct ModifierTimingCase
{
    const char* name;
    // Each inner brace is `{code, down}`, with an optional character and flag after them.
    std::vector<std::vector<input::KeyEvent>> polls; // the events each poll reads
    bool shiftInStateAtLastPoll;                     // the state the last poll finds
    std::string typed;
};

// gtest prints the case by its name instead of dumping the vectors.
void PrintTo(const ModifierTimingCase& c, std::ostream* out)
{
    *out << c.name;
}

// The characters typed (the Shift keys' own special events left out).
std::string Typed(const std::vector<KeyEventCall>& events)
{
    std::string typed;
    for (const KeyEventCall& e : events)
        if (!e.special)
            typed += static_cast<char>(e.code);
    return typed;
}

// Combines the recording fixture with a parameter, so each stroke case polls a real manager.
class ModifierTiming : public InputManagerTest, public ::testing::WithParamInterface<ModifierTimingCase>
{
};

TEST_P(ModifierTiming, TypedCharactersFollowTheEventOrder)
{
    const ModifierTimingCase& c = GetParam();
    for (std::size_t i = 0; i < c.polls.size(); ++i) {
        for (const input::KeyEvent& e : c.polls[i])
            fake->keyEvents.push_back(e);
        // Key 42 is the Shift that the strokes press. Its state bit is set only on the last poll,
        // and only when the case asks for it, so earlier polls see Shift up whatever their events
        // say.
        fake->keys[42] = (i + 1 == c.polls.size() && c.shiftInStateAtLastPoll) ? 0x80 : 0;
        manager.Update(0.0f);
        // No batch has more than five events, the number a single poll reads, so a leftover here
        // would mean the poll read fewer than its batch.
        ASSERT_TRUE(fake->keyEvents.empty()) << "each poll reads its own batch";
    }
    EXPECT_EQ(Typed(keyEvents), c.typed);
}

// In the last case, "\x1a" "e" is split into two literals because a hex escape swallows every hex
// digit that follows it. Written as "\x1ae", the 'e' would join the escape.
INSTANTIATE_TEST_SUITE_P(
    Strokes, ModifierTiming,
    ::testing::Values(
        // Shift down, T, Shift up, e: all in one poll, and Shift already up at the poll.
        ModifierTimingCase{
            "WholeStrokeInOnePoll", {{{42, true}, {20, true}, {20, false}, {42, false}, {18, true}}}, false, "Te"},
        // Shift goes down in one poll and up in the next; the T between them is upper case.
        ModifierTimingCase{
            "ShiftAcrossTwoPolls", {{{42, true}}, {{20, true}, {20, false}, {42, false}, {18, true}}}, false, "Te"},
        // Shift held before the window had the keyboard: no event for it, only the state.
        ModifierTimingCase{"ShiftOnlyInTheState", {{{20, true}}}, true, "T"},
        // The state says Shift, but the batch shows it went down only after the t.
        ModifierTimingCase{"ShiftPressedAfterTheKey", {{{20, true}, {42, true}}}, true, "t"},
        // A layout's ö on the US ';' position: the key types nothing, its letter types its base.
        ModifierTimingCase{"ALayoutsLetterTypesItsBaseLetter",
                           {{{39, true, 0, true}, {0, true, U'\u00f6', false}, {39, false}, {18, true}}},
                           false,
                           "oe"},
        ModifierTimingCase{"SharpSTypesTwoLetters", {{{12, true, 0, true}, {0, true, U'\u00df', false}}}, false, "ss"},
        // A character no letter of the fonts stands for arrives as the substitute character.
        ModifierTimingCase{"ACharacterWithoutABaseLetter",
                           {{{0, true, U'\u0416', false}, {18, true}}},
                           false,
                           "\x1a"
                           "e"}),
    [](const auto& info) { return std::string(info.param.name); });

// Maps one character to the ASCII letters the fonts draw for it. The string is empty when no
// letter stands for the character.
struct BaseLetterCase
{
    char32_t character;
    const char* letters;
};

class BaseLetters : public ::testing::TestWithParam<BaseLetterCase>
{
};

// Called statically, with no manager state involved.
TEST_P(BaseLetters, AreWhatTheFontsDrawForAnAccentedLetter)
{
    EXPECT_EQ(qwInputManager::BaseLetters(GetParam().character), GetParam().letters);
}

// The table shows three outcomes. ASCII passes through unchanged, letters drop their accent, and
// ligatures and the sharp s become two letters. Signs, a Cyrillic letter, the no-break space and
// newline give an empty string. Test names are "U" plus the decimal code point, because gtest
// names must be alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Letters, BaseLetters,
    ::testing::Values(BaseLetterCase{U'a', "a"}, BaseLetterCase{U'~', "~"}, BaseLetterCase{U'\u00c0', "A"},
                      BaseLetterCase{U'\u00c5', "A"}, BaseLetterCase{U'\u00c6', "AE"}, BaseLetterCase{U'\u00d7', ""},
                      BaseLetterCase{U'\u00d8', "O"}, BaseLetterCase{U'\u00df', "ss"}, BaseLetterCase{U'\u00eb', "e"},
                      BaseLetterCase{U'\u00f6', "o"}, BaseLetterCase{U'\u00f7', ""}, BaseLetterCase{U'\u00ff', "y"},
                      BaseLetterCase{U'\u0107', "c"}, BaseLetterCase{U'\u0141', "L"}, BaseLetterCase{U'\u0142', "l"},
                      BaseLetterCase{U'\u0152', "OE"}, BaseLetterCase{U'\u0178', "Y"}, BaseLetterCase{U'\u017e', "z"},
                      BaseLetterCase{U'\u0416', ""}, BaseLetterCase{U'\u00a0', ""}, BaseLetterCase{U'\n', ""}),
    [](const auto& info) { return "U" + std::to_string(static_cast<unsigned>(info.param.character)); });

// Five events fill a read; the Shift that the state shows comes from an event still queued, so the
// first batch types lower case and the next one upper case.
TEST_F(InputManagerTest, ShiftOfAnEventStillQueuedWaitsForItsBatch)
{
    // Seven events: five `e` strokes, Shift down, then T down.
    for (input::KeyEvent e : std::vector<input::KeyEvent>{
             {18, true}, {18, false}, {18, true}, {18, false}, {18, true}, {42, true}, {20, true}})
        fake->keyEvents.push_back(e);
    // The state shows Shift for both polls. The first poll still types lower case because the
    // Shift event that set it is not in its batch of five.
    fake->keys[42] = 0x80;
    manager.Update(0.0f);
    manager.Update(0.0f);
    // Three `e` presses from the first batch, and T from the second.
    EXPECT_EQ(Typed(keyEvents), "eeeT");
}

TEST_F(InputManagerTest, HeldKeyRepeatsAfterTheDelayThenAtTheInterval)
{
    fake->Press(30);
    std::vector<std::size_t> perPoll;
    // Traced against this sequence, the first repeat comes after more than 0.43 s but no more than
    // 0.46 s held. The next comes after two 0.03 s steps but not after one, and a 0.2 s step
    // yields four repeats. The leading 0.0 poll delivers the press itself.
    for (float dt : {0.0f, 0.43f, 0.03f, 0.03f, 0.03f, 0.2f}) {
        std::size_t before = keyEvents.size();
        manager.Update(dt);
        perPoll.push_back(keyEvents.size() - before);
    }
    // The 0.2 s step gives several repeats in one poll, so the repeat count is derived from
    // elapsed time, not fixed at one per frame.
    EXPECT_EQ(perPoll, (std::vector<std::size_t>{1, 0, 1, 0, 1, 4}));
    for (const KeyEventCall& e : keyEvents)
        EXPECT_EQ(e.code, 'a');
}

TEST_F(InputManagerTest, SecondKeyTakesTheRepeatAndReleaseStopsIt)
{
    fake->Press(30);
    manager.Update(0.0f);
    manager.Update(0.3f);
    // S goes down while A is still held.
    fake->Press(31); // 'S' while 'A' is still held
    // This poll delivers the 's' press and restarts the repeat timer for 's'.
    manager.Update(0.0f);
    keyEvents.clear();
    // With the timer restarted at the 's' press, 0.46 s reaches exactly the first repeat delay. If
    // A's timing had carried on, 0.76 s would have passed and several repeats would have arrived.
    manager.Update(0.46f);
    ASSERT_EQ(keyEvents.size(), 1u);
    EXPECT_EQ(keyEvents[0].code, 's');

    keyEvents.clear();
    // A is still held, yet nothing repeats afterwards: releasing the repeating key does not pass
    // the repeat back to an earlier held key.
    fake->Release(31);
    manager.Update(0.5f);
    manager.Update(0.5f);
    // A release produces no key event callback call.
    EXPECT_TRUE(keyEvents.empty()) << "releases are not delivered and the repeat stops";
}

TEST_F(InputManagerTest, KeyEventsBeyondFivePerPollWaitForTheNext)
{
    for (int key : {16, 17, 18, 19, 20, 21, 22})
        fake->keyEvents.push_back({key, true});
    // Seven presses are queued and the first poll reads five of them.
    manager.Update(0.0f);
    EXPECT_EQ(keyEvents.size(), 5u);
    manager.Update(0.0f);
    ASSERT_EQ(keyEvents.size(), 7u);
    // The seventh press, key 22, arrives in the second poll as 'u'.
    EXPECT_EQ(keyEvents[6].code, 'u');
}

// The raw callback receives each key whose state byte changed since the last poll, with down taken
// from bit 7.
TEST_F(InputManagerTest, RawKeysReportEveryChangeInAscendingOrder)
{
    std::vector<std::pair<int, bool>> raw;
    // Returns true so that the poll continues past each call.
    manager.SetKeyCallback([&](int code, bool down) {
        raw.emplace_back(code, down);
        return true;
    });
    // The keys are set in descending order, but the calls come out ascending, so the order comes
    // from the key code, not from the order the changes happened.
    fake->keys[200] = 0x80;
    fake->keys[56] = 0x80; // left Alt: raw only
    // 0x81 has bit 7 set, so key 3 reports down. Its low bit is there so that the later 0x01 still
    // differs from the earlier value.
    fake->keys[3] = 0x81;
    fake->keyEvents.push_back({56, true});
    manager.Update(0.0f);
    EXPECT_EQ(raw, (std::vector<std::pair<int, bool>>{{3, true}, {56, true}, {200, true}}));
    EXPECT_TRUE(keyEvents.empty()) << "Alt gives no key event";

    raw.clear();
    // The byte changes from 0x81 to 0x01. Bit 7 is now clear, so key 3 reports up.
    fake->keys[3] = 0x01; // changed, bit 7 clear
    manager.Update(0.0f);
    EXPECT_EQ(raw, (std::vector<std::pair<int, bool>>{{3, false}}));
    manager.Update(0.0f);
    EXPECT_EQ(raw.size(), 1u) << "no change, no call";
}

TEST_F(InputManagerTest, KeyboardReadFailureSkipsThePollButNotTheFrame)
{
    std::vector<int> raw;
    manager.SetKeyCallback([&](int code, bool) {
        raw.push_back(code);
        return true;
    });
    fake->Press(30);
    // The failed read skips the whole keyboard poll, yet `Update` still returns true.
    fake->keyboardFails = true;
    EXPECT_TRUE(manager.Update(0.0f));
    EXPECT_TRUE(raw.empty());
    EXPECT_TRUE(keyEvents.empty());
    fake->keyboardFails = false;
    // Nothing was lost: the next successful read reports both the raw change and the press.
    manager.Update(0.0f);
    EXPECT_EQ(raw, std::vector<int>{30});
    EXPECT_EQ(keyEvents.size(), 1u);
}

// Joysticks.

TEST_F(InputManagerTest, PovDirectionsChangeAsTheHatTurns)
{
    // The traces below give the hat's object ids. Hat 0 uses 48 for north and 49 for east, and
    // each direction gets 100 on turning on and 0 on turning off.
    int js = SetupOneJoystick();
    fake->PushPov(js, 0, 0);
    // North at 0 matches the stored starting angle, so nothing changed.
    EXPECT_TRUE(PollJoysticksNow().empty()) << "the stored angle starts at north";
    fake->PushPov(js, 0, 4500);
    EXPECT_EQ(PollJoysticksNow(), (std::vector<DeviceCall>{{0, 49, 100, false}}));
    fake->PushPov(js, 0, 9000);
    // At 9000 (east) north turns off while east stays on, so only id 48 is reported.
    EXPECT_EQ(PollJoysticksNow(), (std::vector<DeviceCall>{{0, 48, 0, false}}));
    fake->PushPov(js, 0, -1);
    // At -1 the hat is centred, and east, the last flag still on, turns off.
    EXPECT_EQ(PollJoysticksNow(), (std::vector<DeviceCall>{{0, 49, 0, false}}));
}

TEST_F(InputManagerTest, PovFirstMoveComparesWithNorthAndPovsAreSixteenApart)
{
    int js = SetupOneJoystick();
    fake->PushPov(js, 0, 9000);
    // A first reading of 9000 is compared with the north start, so north turns off and east turns
    // on in the same poll.
    EXPECT_EQ(PollJoysticksNow(), (std::vector<DeviceCall>{{0, 48, 0, false}, {0, 49, 100, false}}));
    fake->PushPov(js, 1, 18000);
    // Hat 1's ids begin at 64, sixteen after hat 0. At 18000 its north turns off (64) and its
    // south turns on (66, offset 2).
    EXPECT_EQ(PollJoysticksNow(), (std::vector<DeviceCall>{{0, 64, 0, false}, {0, 66, 100, false}}));
}

struct PovCase
{
    int angle;
    // The flags for north, east, south and west, in that order.
    std::array<bool, 4> nesw;
};

class PovToDirections : public ::testing::TestWithParam<PovCase>
{
};

TEST_P(PovToDirections, GivesTheFlags)
{
    EXPECT_EQ(qwInputManager::PovToDirections(GetParam().angle), GetParam().nesw) << GetParam().angle;
}

// Each direction covers the closed quarter circle around it. The flags at 4500 and 31500 include
// two directions, 9000 is east alone, and 9001 adds south. At -1 no flag is set.
INSTANTIATE_TEST_SUITE_P(
    Table, PovToDirections,
    ::testing::Values(PovCase{-1, {false, false, false, false}}, PovCase{0, {true, false, false, false}},
                      PovCase{4500, {true, true, false, false}}, PovCase{9000, {false, true, false, false}},
                      PovCase{9001, {false, true, true, false}}, PovCase{18000, {false, false, true, false}},
                      PovCase{18001, {false, false, true, true}}, PovCase{27000, {false, false, false, true}},
                      PovCase{31500, {true, false, false, true}}));

TEST_F(InputManagerTest, AxisGivesTwoIdsOneForEachDirection)
{
    int js = SetupOneJoystick();
    fake->PushAxis(js, 0, 50);
    // An axis value is split by sign. Axis 0 uses id 0 for positive values and id 1 for negative
    // magnitudes, and both are reported with the analog flag.
    EXPECT_EQ(PollJoysticksNow(), (std::vector<DeviceCall>{{0, 0, 50, true}}));
    fake->PushAxis(js, 0, 0);
    // Returning to 0 reports 0 on both ids, even though id 1 was already 0.
    EXPECT_EQ(PollJoysticksNow(), (std::vector<DeviceCall>{{0, 0, 0, true}, {0, 1, 0, true}}));
    fake->PushAxis(js, 0, -30);
    EXPECT_EQ(PollJoysticksNow(), (std::vector<DeviceCall>{{0, 1, 30, true}}));
    fake->PushAxis(js, 0, 50);
    // Moving from negative to positive releases id 1 before reporting id 0.
    EXPECT_EQ(PollJoysticksNow(), (std::vector<DeviceCall>{{0, 1, 0, true}, {0, 0, 50, true}}));
    fake->PushAxis(js, 7, -100);
    // Axis 7 negative gives id 15, that is 2 × 7 + 1, and the value is the magnitude, 100.
    EXPECT_EQ(PollJoysticksNow(), (std::vector<DeviceCall>{{0, 15, 100, true}}));
}

TEST_F(InputManagerTest, AxisJumpAcrossTheCentreReleasesTheSideItLeft)
{
    int js = SetupOneJoystick();
    fake->PushAxis(js, 1, 50);
    PollJoysticksNow();
    fake->PushAxis(js, 1, -50);
    // Axis 1 owns ids 2 and 3. A jump from +50 to -50 releases id 2 first and then sets id 3 to
    // 50.
    EXPECT_EQ(PollJoysticksNow(), (std::vector<DeviceCall>{{0, 2, 0, true}, {0, 3, 50, true}}));
}

TEST_F(InputManagerTest, ButtonsAreHundredOrZeroAndOutOfRangeObjectsAreIgnored)
{
    int js = SetupOneJoystick();
    fake->PushButton(js, 3, true);
    fake->PushButton(js, 3, false);
    fake->PushButton(js, 31, true);
    fake->PushButton(js, 32, true);
    fake->PushAxis(js, 8, 50);
    fake->PushPov(js, 4, 0);
    // Buttons map to 16 + n, so button 3 is id 19 and button 31 is id 47. Button 32, axis 8 and
    // hat 4 lie beyond the 32 buttons, 8 axes and 4 hats that the ids cover, and produce no call.
    EXPECT_EQ(PollJoysticksNow(),
              (std::vector<DeviceCall>{{0, 19, 100, false}, {0, 19, 0, false}, {0, 47, 100, false}}));
}

TEST_F(InputManagerTest, TenRecordsPerPollAndTheRestNext)
{
    int js = SetupOneJoystick();
    for (int b = 0; b < 12; ++b)
        fake->PushButton(js, b, true);
    // Twelve records are queued. The first read takes ten and the next poll takes the remaining
    // two.
    EXPECT_EQ(PollJoysticksNow().size(), 10u);
    EXPECT_EQ(PollJoysticksNow().size(), 2u);
}

TEST_F(InputManagerTest, ThreeArgumentDeviceCallbackDropsTheAnalogFlag)
{
    int js = fake->AddJoystick(MakeGuid(1), "Stick");
    manager.SetupJoysticks(nullptr);
    std::vector<std::array<int, 3>> calls;
    // A three-argument lambda selects the `SetDeviceCallback` overload that wraps it in the
    // four-argument slot.
    manager.SetDeviceCallback([&](int device, int object, int value) {
        calls.push_back({device, object, value});
        return true;
    });
    ASSERT_TRUE(manager.GetDeviceCallback());
    fake->PushAxis(js, 0, 20);
    manager.Update(0.04f);
    EXPECT_EQ(calls, (std::vector<std::array<int, 3>>{{0, 0, 20}}));
    // Calling through the slot passes four arguments, and the wrapper returns the wrapped lambda's
    // true.
    EXPECT_TRUE(manager.GetDeviceCallback()(0, 1, 2, true)) << "the slot keeps the four arguments";
}

TEST_F(InputManagerTest, NewJoystickNumbersFollowTheHighestRecord)
{
    // Records key a joystick by GUID. "guid b" matches `MakeGuid(0xb)` below, so the first field
    // is read as hex. Device numbers 1 and 2 are left unused here.
    std::string cfg = dir.Write("input.cfg", "[Begin Input Config]\n"
                                             "device0 = guid a 0 0 0 0 0 0 0 0 0 0; deadzone 250\n"
                                             "device3 = guid b 0 0 0 0 0 0 0 0 0 0; deadzone 700\n"
                                             "[End Input Config]\n")
                          .string();
    ASSERT_TRUE(manager.ReadConfig(cfg));
    int known = fake->AddJoystick(MakeGuid(0xb), "Known");
    int fresh = fake->AddJoystick(MakeGuid(0xc), "New");
    manager.SetupJoysticks(nullptr);
    const auto& devices = manager.GetJoystickDevices();
    // The known joystick keeps its recorded number and dead zone, and the dead zone is also pushed
    // to the device.
    EXPECT_EQ(devices.at(known).deviceNumber, 3);
    EXPECT_EQ(devices.at(known).deadZone, 700);
    EXPECT_EQ(fake->joysticks[known].deadZone, 700);
    // The highest recorded number is 3, so the new joystick gets 4 and the default dead zone of
    // 500. A record for it is added as well.
    EXPECT_EQ(devices.at(fresh).deviceNumber, 4);
    EXPECT_EQ(devices.at(fresh).deadZone, 500);
    EXPECT_EQ(manager.GetJoystickConfigs().at(MakeGuid(0xc)), (qw::JoystickConfig{4, 500}));
}

TEST_F(InputManagerTest, NewJoysticksPastTheLastNumberTakeTheLowestFree)
{
    std::string cfg = dir.Write("input.cfg", "[Begin Input Config]\n"
                                             "device1023 = guid a 0 0 0 0 0 0 0 0 0 0\n"
                                             "device0 = guid b 0 0 0 0 0 0 0 0 0 0\n"
                                             "device2 = guid c 0 0 0 0 0 0 0 0 0 0\n"
                                             "[End Input Config]\n")
                          .string();
    ASSERT_TRUE(manager.ReadConfig(cfg));
    // The highest recorded number is already 1023, so new joysticks take the lowest free numbers
    // instead: 1, then 3, since 0 and 2 are taken.
    EXPECT_EQ(manager.AddJoystickConfig(MakeGuid(0xd)).deviceNumber, 1);
    EXPECT_EQ(manager.AddJoystickConfig(MakeGuid(0xe)).deviceNumber, 3);
    // With every number taken, a further joystick shares the last.
    for (std::uint32_t g = 0x100; manager.GetJoystickConfigs().size() < 1024; ++g)
        manager.AddJoystickConfig(MakeGuid(g));
    // Once all 1024 numbers, 0 to 1023, are held, a further joystick is given 1023 as well.
    EXPECT_EQ(manager.AddJoystickConfig(MakeGuid(0xf)).deviceNumber, 1023);
}

TEST_F(InputManagerTest, JoysticksWithoutRecordsAreNumberedInOrder)
{
    int first = fake->AddJoystick(MakeGuid(9), "One");
    int second = fake->AddJoystick(MakeGuid(2), "Two");
    manager.SetupJoysticks(nullptr);
    RecordDevice();
    // With no records, numbers follow the order the joysticks were added. The GUIDs play no part:
    // GUID 9 gets 0 and GUID 2 gets 1.
    EXPECT_EQ(manager.GetJoystickDevices().at(first).deviceNumber, 0);
    EXPECT_EQ(manager.GetJoystickDevices().at(second).deviceNumber, 1);
    EXPECT_EQ(fake->joysticks[second].deadZone, 500);
    fake->PushButton(second, 0, true);
    // The second joystick's button 0 arrives as device 1 and object 16.
    EXPECT_EQ(PollJoysticksNow(), (std::vector<DeviceCall>{{1, 16, 100, false}}));
}

TEST_F(InputManagerTest, JoysticksAreReadOnlyWithACallbackAndAtMostThirtyTimesASecond)
{
    fake->AddJoystick(MakeGuid(1), "Stick");
    manager.SetupJoysticks(nullptr);
    for (int i = 0; i < 5; ++i)
        manager.Update(0.1f);
    // With no device callback there are no reads, and the 0.5 s that passed does not count towards
    // the next read.
    EXPECT_EQ(fake->joystickReads, 0) << "no joystick callback";

    RecordDevice();
    // Only 0.02 s has built up since the callback was installed.
    manager.Update(0.02f);
    EXPECT_EQ(fake->joystickReads, 0);
    manager.Update(0.02f);
    // 0.02 + 0.02 = 0.04 s exceeds 1/30 s, so one read happens.
    EXPECT_EQ(fake->joystickReads, 1);
    manager.Update(0.033333335f);
    // After the read, the 0.033333335 s step only equals the interval, and equality does not
    // trigger a read.
    EXPECT_EQ(fake->joystickReads, 1) << "the accumulator must exceed the interval";
    manager.Update(0.001f);
    // That step was kept, so 0.001 s more is enough to read.
    EXPECT_EQ(fake->joystickReads, 2) << "the equal step stayed in the accumulator";
}

TEST_F(InputManagerTest, NanOrNegativeTimeCountsAsZero)
{
    fake->AddJoystick(MakeGuid(1), "Stick");
    manager.SetupJoysticks(nullptr);
    RecordDevice();
    fake->Press(30);
    // Neither a NaN nor a negative step may advance the joystick accumulator or the key repeat
    // timer.
    manager.Update(std::numeric_limits<float>::quiet_NaN());
    manager.Update(-5.0f);
    EXPECT_EQ(fake->joystickReads, 0);
    keyEvents.clear();
    manager.Update(0.5f);
    // 0.5 s alone exceeds the interval, so this shows the NaN did not poison the accumulator.
    EXPECT_EQ(fake->joystickReads, 1) << "the accumulator is still a number";
    EXPECT_FALSE(keyEvents.empty()) << "the repeat timer is still a number";

    keyEvents.clear();
    // An infinite step delivers no repeats at all.
    manager.Update(std::numeric_limits<float>::infinity());
    EXPECT_TRUE(keyEvents.empty());
    // A huge finite step is capped at `MAX_REPEATS_PER_POLL` repeats, and the surplus time is
    // dropped.
    manager.Update(1e9f);
    EXPECT_EQ(keyEvents.size(), static_cast<std::size_t>(qwInputManager::MAX_REPEATS_PER_POLL))
        << "a frame of years repeats a bounded number of times";
    keyEvents.clear();
    manager.Update(0.0f);
    EXPECT_TRUE(keyEvents.empty()) << "and leaves no backlog";

    // Frames that are each finite but add up past the float range.
    for (int i = 0; i < 3; ++i) {
        keyEvents.clear();
        // Three steps of 3e38 add up past the float maximum, and each is still capped rather than
        // overflowing.
        manager.Update(3e38f);
        EXPECT_EQ(keyEvents.size(), static_cast<std::size_t>(qwInputManager::MAX_REPEATS_PER_POLL));
    }
    keyEvents.clear();
    // After those steps the repeat keeps its normal interval.
    manager.Update(0.5f);
    EXPECT_FALSE(keyEvents.empty()) << "the held key still repeats at its interval";
}

TEST_F(InputManagerTest, UnpluggedJoystickIsSkippedAndKeepsItsPlace)
{
    int js = SetupOneJoystick();
    fake->PushButton(js, 0, true);
    // The device is unplugged with a button press still queued.
    fake->joysticks[js].attached = false;
    EXPECT_TRUE(PollJoysticksNow().empty());
    // The manager tried to reacquire the device and kept its entry and number.
    EXPECT_GT(fake->joystickAcquires, 0);
    EXPECT_EQ(manager.GetJoystickDevices().size(), 1u);
    fake->joysticks[js].attached = true;
    // Once the device is reattached, the press queued earlier is delivered under its old device
    // number.
    EXPECT_EQ(PollJoysticksNow(), (std::vector<DeviceCall>{{0, 16, 100, false}}));
}

// Callbacks that put another callback in their own slot while they run, as the options screen
// does when it has its key: the running function must survive its replacement, and a slot
// restored to empty is skipped for the rest of the poll.

enum class Slot
{
    // The order of these values indexes `names` in `operator<<`, so the two must stay in step.
    RawKey,
    KeyEvent,
    Action,
    Device,
};

struct RestoreCase
{
    Slot slot;
    bool restoreEmpty;
};

std::ostream& operator<<(std::ostream& os, const RestoreCase& c)
{
    // Indexed by the `Slot` value.
    const char* names[] = {"raw key", "key event", "action", "device"};
    return os << names[static_cast<int>(c.slot)] << (c.restoreEmpty ? ", restores empty" : ", restores saved");
}

class CallbackRestore : public InputManagerTest, public ::testing::WithParamInterface<RestoreCase>
{
protected:
    // Makes body the slot's callback.
    void Install(Slot slot, std::function<void()> body)
    {
        // Each lambda captures `body` by value, so the installed callback owns its own copy.
        switch (slot) {
        case Slot::RawKey:
            manager.SetKeyCallback([body](int, bool) {
                body();
                return true;
            });
            break;
        case Slot::KeyEvent:
            manager.SetKeyEventCallback([body](std::uint8_t, bool, bool, bool, bool) { body(); });
            break;
        case Slot::Action:
            manager.SetActionCallback([body](int, bool, int, int) {
                body();
                return true;
            });
            break;
        case Slot::Device:
            manager.SetDeviceCallback([body](int, int, int, bool) {
                body();
                return true;
            });
            break;
        }
    }

    // Saves the slot's callback (or an empty one) and returns what puts it back.
    std::function<void()> Saver(Slot slot, bool empty)
    {
        using M = qwInputManager;
        // Each case pairs a slot's getter with its setter, so restoring writes back to the same
        // slot that was saved.
        switch (slot) {
        case Slot::RawKey:
            return SaverOf<M::KeyCallback>(&M::GetKeyCallback, &M::SetKeyCallback, empty);
        case Slot::KeyEvent:
            return SaverOf<M::KeyEventCallback>(&M::GetKeyEventCallback, &M::SetKeyEventCallback, empty);
        case Slot::Action:
            return SaverOf<M::ActionCallback>(&M::GetActionCallback, &M::SetActionCallback, empty);
        case Slot::Device:
            return SaverOf<M::DeviceCallback>(&M::GetDeviceCallback, &M::SetDeviceCallback, empty);
        }
        return {};
    }

    // `get` returns the slot by const reference. `saved` copies it at the time of the call, so
    // later `Set` calls do not change what is restored.
    template <typename F>
    std::function<void()> SaverOf(const F& (qwInputManager::*get)() const, void (qwInputManager::*set)(F), bool empty)
    {
        // With `empty` set, a default-constructed callback is saved, which restores the slot to
        // empty.
        F saved = empty ? F{} : (manager.*get)();
        // Captures `this`, so the returned function may only run while the fixture lives.
        return [this, set, saved] { (manager.*set)(saved); };
    }

    // Two events for the slot, both read by the next poll.
    void PushTwoEvents(Slot slot)
    {
        // Two events make sure the poll calls the slot again after the first callback has replaced
        // itself.
        switch (slot) {
        case Slot::RawKey:
        case Slot::KeyEvent:
            // Two presses produce two raw key changes and two key events, which serves both
            // keyboard slots.
            fake->Press(30);
            fake->Press(31);
            break;
        case Slot::Action:
            // Mouse button 0 down and up are two records for the action slot, mapped by
            // `AddMouseActions` and the action map.
            fake->mouseRecords.PushButton(0, true);
            fake->mouseRecords.PushButton(0, false);
            break;
        case Slot::Device:
            fake->PushButton(joystick, 0, true);
            fake->PushButton(joystick, 1, true);
            break;
        }
    }

    bool SlotIsEmpty(Slot slot) const
    {
        switch (slot) {
        case Slot::RawKey:
            return !manager.GetKeyCallback();
        case Slot::KeyEvent:
            return !manager.GetKeyEventCallback();
        case Slot::Action:
            return !manager.GetActionCallback();
        case Slot::Device:
            return !manager.GetDeviceCallback();
        }
        return false;
    }

    // Set by the test through `SetupOneJoystick`; -1 before that.
    int joystick = -1;
};

TEST_P(CallbackRestore, TheRunningCallbackSurvivesItsOwnReplacement)
{
    const RestoreCase& c = GetParam();
    AddMouseActions();
    // The action map is needed before mouse records can reach the action slot.
    ASSERT_EQ(manager.CreateActionMap("Brickfall", nullptr, 1, nullptr, 0x03000000), qwInputManager::S_OK);
    joystick = SetupOneJoystick();

    std::vector<std::string> seen;
    // This first callback becomes the one the options callback saves and then restores.
    Install(c.slot, [&seen] { seen.push_back("saved"); });
    // The options screen's own callback: it restores the saved one, then still reads its own state
    // (held on the heap, so a freed closure would be noticed).
    Install(c.slot, [&seen, restore = Saver(c.slot, c.restoreEmpty), name = std::string(64, 'w')] {
        // The restore replaces the running closure, and the name is read after that. The name is
        // 64 characters, large enough that `std::string` stores it on the heap.
        restore();
        seen.push_back(name.substr(0, 4));
    });

    // The second event is the one that shows whether the restored callback or the empty slot was
    // used.
    PushTwoEvents(c.slot);
    // Calling an empty `std::function` throws `std::bad_function_call`, so an empty slot that was
    // called would fail here.
    EXPECT_NO_THROW(manager.Update(0.04f));
    // The first event runs the options callback. The second reaches the restored callback, or
    // nothing when the slot was restored empty.
    const std::vector<std::string> expected =
        c.restoreEmpty ? std::vector<std::string>{"wwww"} : std::vector<std::string>{"wwww", "saved"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(SlotIsEmpty(c.slot), c.restoreEmpty);
}

// Each of the four slots is tested both restored to the saved callback and restored to empty.
INSTANTIATE_TEST_SUITE_P(Slots, CallbackRestore,
                         ::testing::Values(RestoreCase{Slot::RawKey, false}, RestoreCase{Slot::RawKey, true},
                                           RestoreCase{Slot::KeyEvent, false}, RestoreCase{Slot::KeyEvent, true},
                                           RestoreCase{Slot::Action, false}, RestoreCase{Slot::Action, true},
                                           RestoreCase{Slot::Device, false}, RestoreCase{Slot::Device, true}));

// Mouse and order.

TEST_F(InputManagerTest, CallbacksRunInOrderRawKeysKeyEventsJoysticksActions)
{
    std::vector<std::string> order;
    AddMouseActions();
    // The action slot is reached only after the action map is created.
    ASSERT_EQ(manager.CreateActionMap("Brickfall", nullptr, 1, nullptr, 0x03000000), qwInputManager::S_OK);
    int js = fake->AddJoystick(MakeGuid(1), "Stick");
    manager.SetupJoysticks(nullptr);
    manager.SetKeyCallback([&](int, bool) {
        order.push_back("raw");
        return true;
    });
    manager.SetKeyEventCallback([&](std::uint8_t, bool, bool, bool, bool) { order.push_back("key"); });
    manager.SetDeviceCallback([&](int, int, int, bool) {
        order.push_back("joystick");
        return true;
    });
    manager.SetActionCallback([&](int, bool, int, int) {
        order.push_back("action");
        return true;
    });
    fake->mouseRecords.PushButton(0, true);
    fake->PushButton(js, 0, true);
    fake->Press(30);
    // 0.04 s allows a joystick read, so all four kinds of callback run in this one update.
    manager.Update(0.04f);
    // Mouse actions run last, although their record was pushed first.
    EXPECT_EQ(order, (std::vector<std::string>{"raw", "key", "joystick", "action"}));
}

struct ActionCall
{
    int action;
    bool pressed;
    int value;
    int user;
    // Defaulted comparison lets the whole expected vector be compared with `EXPECT_EQ`.
    bool operator==(const ActionCall&) const = default;
};

// Prints the call in the same order as the struct's fields.
std::ostream& operator<<(std::ostream& os, const ActionCall& c)
{
    return os << "{" << c.action << ", " << c.pressed << ", " << c.value << ", " << c.user << "}";
}

TEST_F(InputManagerTest, MouseRecordsBecomeTheMappedActions)
{
    AddMouseActions();
    manager.CreateActionMap("Brickfall", nullptr, 1, nullptr, 0x03000000);
    std::vector<ActionCall> calls;
    manager.SetActionCallback([&](int action, bool pressed, int value, int user) {
        calls.push_back({action, pressed, value, user});
        return true;
    });
    fake->mouseRecords.PushMotion(input::MOUSE_X, 5);
    fake->mouseRecords.PushMotion(input::MOUSE_Y, -3);
    fake->mouseRecords.PushMotion(input::MOUSE_WHEEL, 120);
    fake->mouseRecords.PushButton(1, true); // right
    fake->mouseRecords.PushButton(1, false);
    fake->mouseRecords.PushButton(2, true); // middle
    fake->mouseRecords.PushButton(0, true); // left
    manager.Update(0.0f);
    // Motions arrive as action ids 1 to 3, pressed, with their signed delta as the value. The
    // right, middle and left buttons map to 6, 5 and 4, with 0x80 when pressed and 0 when
    // released. Every call is for user 0, in the order the records were pushed.
    EXPECT_EQ(calls, (std::vector<ActionCall>{{1, true, 5, 0},
                                              {2, true, -3, 0},
                                              {3, true, 120, 0},
                                              {6, true, 0x80, 0},
                                              {6, false, 0, 0},
                                              {5, true, 0x80, 0},
                                              {4, true, 0x80, 0}}));
}

TEST_F(InputManagerTest, ActionCallbackFalseEndsTheFrameAtOnce)
{
    AddMouseActions();
    manager.CreateActionMap("Brickfall", nullptr, 1, nullptr, 0x03000000);
    int calls = 0;
    manager.SetActionCallback([&](int, bool, int, int) {
        ++calls;
        // Returning false ends processing for the frame.
        return false;
    });
    fake->mouseRecords.PushButton(0, true);
    fake->mouseRecords.PushButton(0, false);
    // `Update` returns false, and the second mouse record never reaches the callback.
    EXPECT_FALSE(manager.Update(0.0f));
    EXPECT_EQ(calls, 1);
}

TEST_F(InputManagerTest, MouseButtonsAreReadOrLeftAlone)
{
    fake->mouseState.buttons[0] = true;
    fake->mouseState.buttons[1] = true;
    // `middle` starts true to show that a successful read overwrites all three.
    bool left = false, right = false, middle = true;
    EXPECT_TRUE(manager.GetMouseButtons(left, right, middle));
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
    EXPECT_FALSE(middle);

    fake->mouseFails = true;
    // On a failed read, the call returns false and leaves all three variables as they were.
    bool a = true, b = false, c = true;
    EXPECT_FALSE(manager.GetMouseButtons(a, b, c));
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
    EXPECT_TRUE(c);
}

// Set-up and teardown.

TEST(InputManagerSingleton, IsCreatedOnFirstUseWithoutTouchingDevices)
{
    // `qwSingleton<qwInputManager>::GetInstance()` only reports the stored instance. The derived
    // `GetInstance` on the next line is the one that creates it. The assertion requires that no
    // earlier test left an instance behind.
    ASSERT_EQ(qwSingleton<qwInputManager>::GetInstance(), nullptr);
    qwInputManager* m = qwInputManager::GetInstance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(qwInputManager::GetInstance(), m);
    m->SetKeyCallback([](int, bool) { return true; });
    m->SetDeviceCallback([](int, int, int, bool) { return true; });
    EXPECT_TRUE(m->GetKeyCallback());
    // `Initialize` was never called, yet `Update` with callbacks installed still returns true.
    EXPECT_TRUE(m->Update(0.1f)) << "polling before Initialize is harmless";
    bool b0 = true, b1 = true, b2 = true;
    // Without `Initialize` the mouse cannot be read.
    EXPECT_FALSE(m->GetMouseButtons(b0, b1, b2));
    // Deleting the instance also clears the singleton's stored pointer.
    delete m;
    EXPECT_EQ(qwSingleton<qwInputManager>::GetInstance(), nullptr);
}

TEST(InputManagerTeardown, GivesBackTheDevicesAndReleasesTheMapper)
{
    // The fake dies with the manager, so its counters are checked through a subclass's destructor.
    struct Watched : FakeInputBackend
    {
        int* unassignedAtEnd;
        bool* initializedAtEnd;
        // Runs when the manager destroys the backend it owns, copying the final counters into the
        // test's locals.
        ~Watched() override
        {
            *unassignedAtEnd = unassigned;
            *initializedAtEnd = initialized;
        }
    };
    int unassigned = -1;
    bool initialized = true;
    auto watched = std::make_unique<Watched>();
    watched->unassignedAtEnd = &unassigned;
    watched->initializedAtEnd = &initialized;
    {
        qwInputManager m;
        m.SetBackend(std::move(watched));
        // The return value is not checked here. The test only needs the backend initialised for
        // the mapper and action map that follow.
        m.Initialize("missing.cfg");
        m.AddAction(4, 0x8200040Cu, 0x10, "Cursor Pri Button");
        m.CreateActionMap("Brickfall", nullptr, 1, nullptr, 0x03000000);
        ASSERT_NE(m.GetMapper(), nullptr);
        // Exactly one device is assigned before the manager goes out of scope.
        EXPECT_EQ(m.GetMapper()->GetAssignedCount(), 1);
    }
    // Destruction unassigned the one device and left the backend uninitialised.
    EXPECT_EQ(unassigned, 1);
    EXPECT_FALSE(initialized);
}

TEST_F(InputManagerTest, ActionFormatCarriesTheTableAndTheCallersValues)
{
    AddMouseActions();
    // The bytes are distinct, so a copy that misplaced them would be noticed at `guid[15]`.
    const unsigned char guid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    manager.CreateActionMap("Brickfall", nullptr, 1, guid, 0x03000000);
    const input::ActionFormat& f = manager.GetActionFormat();
    // The sizes and the axis range come from the manager, while genre, name and GUID are the
    // caller's values passed to `CreateActionMap`.
    EXPECT_EQ(f.size, 328u);
    EXPECT_EQ(f.actionSize, 40u);
    EXPECT_EQ(f.dataSize, 24u);
    EXPECT_EQ(f.bufferSize, 16u);
    EXPECT_EQ(f.axisMin, -100);
    EXPECT_EQ(f.axisMax, 100);
    EXPECT_EQ(f.genre, 0x03000000u);
    EXPECT_EQ(f.name, "Brickfall");
    EXPECT_EQ(f.guid[15], 16);
    ASSERT_EQ(f.actions.size(), 6u);
    // The fifth table entry is the one `AddMouseActions` registered with id 5.
    EXPECT_EQ(f.actions[4].actionId, 5);
    EXPECT_EQ(f.actions[4].semantic, 0x8200040Eu);
    EXPECT_EQ(f.actions[4].name, "Cursor Sec Button");
}

TEST_F(InputManagerTest, WrittenSectionReadsBackTheSameRecords)
{
    // The file already holds another section, which the write must preserve.
    std::string cfg =
        dir.Write("Brickfall.cfg", "[Begin Application Config]\nwidth = 800\n[End Application Config]\n").string();
    fake->AddJoystick(MakeGuid(0x1a2b), "One");
    fake->AddJoystick(MakeGuid(0x0102), "Two");
    manager.SetupJoysticks(nullptr);
    // The input section is written from the two joystick records that `SetupJoysticks` created.
    ASSERT_TRUE(manager.WriteConfig(cfg));

    // A separate manager with a fresh backend, so the records can only come from the file.
    qwInputManager second;
    second.SetBackend(std::make_unique<FakeInputBackend>());
    ASSERT_TRUE(second.Initialize(cfg));
    // The records read back equal the written ones, GUIDs and all.
    EXPECT_EQ(second.GetJoystickConfigs(), manager.GetJoystickConfigs());
    EXPECT_EQ(second.GetJoystickConfigs().size(), 2u);
    // The existing application section survived the write.
    EXPECT_NE(bftest::ReadFileText(cfg).find("width = 800"), std::string::npos);
}

} // namespace
