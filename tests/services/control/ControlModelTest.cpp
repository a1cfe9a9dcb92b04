/*
 * Tests for the control model. Analog, Switch and Button commands call a vehicle member handler
 * with (on, amount), and each keeps its own value and state. An Output names a command with flags
 * and turns an incoming Input into the command's value without applying it. A Wiring pairs an
 * Input with its own copy of an Output, and on a matching Input sets and applies the command. The
 * files end with the name tables for keys and joystick objects, read through Input::ToString.
 */
#include "services/control/InputNames.h"
#include "services/control/qwCommand.h"
#include "services/control/qwInput.h"
#include "services/control/qwOutput.h"
#include "services/control/qwWiring.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// One recorded handler call, compared field by field.
struct Call
{
    bool on;
    int amount;
    bool operator==(const Call&) const = default;
};

// A vehicle kind with two bases, so the handler declared in the second base is called on that base.
struct OtherBase
{
    // Giving OtherBase a vtable and some size places RecordingBase at a nonzero offset inside
    // TestVehicle.
    int padding[7] = {};
    virtual ~OtherBase() = default;
};

struct RecordingBase
{
    std::vector<Call> calls;
    bool Handle(bool on, int amount)
    {
        calls.push_back({on, amount});
        return true;
    }
};

struct TestVehicle : OtherBase, RecordingBase
{
    std::vector<Call> other;
    bool HandleOther(bool on, int amount)
    {
        other.push_back({on, amount});
        return true;
    }
};

// Keyboard input: type 0, control_number 0.
qw::Input Key(int code, int value)
{
    return {0, 0, code, value};
}
// Joystick input: type 1, with joystick number and object id.
qw::Input Joy(int number, int id, int value)
{
    return {1, number, id, value};
}

// The Output is a local, and the Wiring works on its own copy (copying clones the command, see
// 765).
template <template <class> class Kind> qw::Wiring Wire(TestVehicle& v, const qw::Input& input, int constant, int flags)
{
    qw::Output output("Brake", std::make_unique<Kind<TestVehicle>>(&v, &TestVehicle::Handle, constant), flags);
    return qw::Wiring(input, output);
}

TEST(Command, AnalogKeyPressThenRelease)
{
    TestVehicle v;
    // A key press scales to 100 under this flag, so with constant 15 the handler gets 100 * 15 =
    // 1500.
    auto w = Wire<qw::Analog>(v, Key(17, 0), 15, qw::Output::ANALOG);
    EXPECT_TRUE(w.Apply(Key(17, 1)));
    EXPECT_EQ(v.calls, (std::vector<Call>{{true, 1500}}));
    EXPECT_EQ(w.GetOutput().GetCommand()->IsActive(), 1500);
    EXPECT_TRUE(w.Apply(Key(17, 0)));
    EXPECT_EQ(v.calls, (std::vector<Call>{{true, 1500}, {false, 1500}}));
    // On release the same 1500 is withdrawn and IsActive, which returns the held amount, drops to
    // 0.
    EXPECT_EQ(w.GetOutput().GetCommand()->IsActive(), 0);
}

TEST(Command, AnalogAxisWithdrawsBeforeApplying)
{
    TestVehicle v;
    const int s = -3;
    // An axis value passes through unscaled, so 30 with s = -3 gives -90.
    auto w = Wire<qw::Analog>(v, Joy(1, 5, 0), s, qw::Output::ANALOG);
    w.Apply(Joy(1, 5, 30));
    EXPECT_EQ(v.calls, (std::vector<Call>{{true, 30 * s}}));
    v.calls.clear();
    w.Apply(Joy(1, 5, 60));
    // A new value first withdraws the held amount (false, -90), then applies the new one (true,
    // -180).
    EXPECT_EQ(v.calls, (std::vector<Call>{{false, 30 * s}, {true, 60 * s}}));
    v.calls.clear();
    w.Apply(Joy(1, 5, 0));
    // Back to 0 only withdraws; nothing new is applied.
    EXPECT_EQ(v.calls, (std::vector<Call>{{false, 60 * s}}));
    v.calls.clear();
    // Release with nothing held does nothing.
    EXPECT_TRUE(w.GetOutput().GetCommand()->Release());
    // Unlike Analog's release with an amount held, this one calls nothing.
    EXPECT_TRUE(v.calls.empty());
}

TEST(Command, AnalogReleaseWithdrawsTheHeldAmount)
{
    TestVehicle v;
    qw::Analog<TestVehicle> a(&v, &TestVehicle::Handle, 2);
    // value 40 times constant 2 gives 80 applied and then withdrawn.
    a.value = 40;
    a.Apply();
    EXPECT_TRUE(a.Release());
    EXPECT_EQ(v.calls, (std::vector<Call>{{true, 80}, {false, 80}}));
    EXPECT_EQ(a.IsActive(), 0);
}

TEST(Command, SwitchTogglesOnPressesOnly)
{
    TestVehicle v;
    // A Switch calls the handler only when a press makes it flip; releases change nothing.
    auto w = Wire<qw::Switch>(v, Key(82, 0), 7, qw::Output::SWITCH);
    qw::Command* c = w.GetOutput().GetCommand();
    w.Apply(Key(82, 1));
    EXPECT_EQ(v.calls, (std::vector<Call>{{true, 7}}));
    EXPECT_TRUE(c->IsActive());
    w.Apply(Key(82, 0));
    EXPECT_EQ(v.calls.size(), 1u);
    EXPECT_TRUE(c->IsActive());
    w.Apply(Key(82, 1));
    EXPECT_EQ(v.calls, (std::vector<Call>{{true, 7}, {false, 7}}));
    EXPECT_FALSE(c->IsActive());

    w.Apply(Key(82, 1));
    EXPECT_TRUE(c->IsActive());
    v.calls.clear();
    // Release of an active switch turns it off with one (false, 7) call.
    EXPECT_TRUE(c->Release());
    EXPECT_FALSE(c->IsActive());
    EXPECT_EQ(v.calls, (std::vector<Call>{{false, 7}}));
}

TEST(Command, ButtonFollowsTheValue)
{
    TestVehicle v;
    auto w = Wire<qw::Button>(v, Key(57, 0), 3, qw::Output::BUTTON);
    w.Apply(Key(57, 1));
    EXPECT_TRUE(w.GetOutput().GetCommand()->IsActive());
    w.Apply(Key(57, 0));
    EXPECT_FALSE(w.GetOutput().GetCommand()->IsActive());
    EXPECT_EQ(v.calls, (std::vector<Call>{{true, 3}, {false, 3}}));
    v.calls.clear();
    // Release calls (false, 3) even though the button was already off.
    EXPECT_TRUE(w.GetOutput().GetCommand()->Release());
    EXPECT_EQ(v.calls, (std::vector<Call>{{false, 3}}));
}

TEST(Command, HandlerOfTheDerivedKindIsCalledOnIt)
{
    TestVehicle v;
    // The handler is declared in TestVehicle itself, not in a base, and only other receives the
    // call.
    qw::Button<TestVehicle> b(&v, &TestVehicle::HandleOther, 9);
    b.value = 1;
    b.Apply();
    EXPECT_EQ(v.other, (std::vector<Call>{{true, 9}}));
    EXPECT_TRUE(v.calls.empty());
}

TEST(Command, CloneResetsValueAndStateAndKeepsTheBinding)
{
    TestVehicle v;
    qw::Analog<TestVehicle> a(&v, &TestVehicle::Handle, 5);
    a.value = 1;
    a.Apply();
    qw::Switch<TestVehicle> s(&v, &TestVehicle::Handle, 4);
    s.value = 1;
    s.Apply();
    v.calls.clear();

    // Clones start at value 0 and inactive, even though both originals were on.
    auto ac = a.Clone();
    auto sc = s.Clone();
    EXPECT_EQ(ac->value, 0);
    EXPECT_EQ(ac->IsActive(), 0);
    EXPECT_EQ(sc->value, 0);
    EXPECT_FALSE(sc->IsActive());
    ac->value = 2;
    ac->Apply();
    sc->value = 1;
    sc->Apply();
    // The clones act on the same vehicle with the same handler and constants.
    EXPECT_EQ(v.calls, (std::vector<Call>{{true, 10}, {true, 4}}));
}

// Flags passed to the Output, the Input given, and the command value expected.
struct OutputCase
{
    int flags;
    qw::Input input;
    int expected;
};

class OutputApply : public testing::TestWithParam<OutputCase>
{
};

TEST_P(OutputApply, SetsTheCommandValueWithoutApplyingIt)
{
    const OutputCase& c = GetParam();
    TestVehicle v;
    qw::Output out("Brake", std::make_unique<qw::Button<TestVehicle>>(&v, &TestVehicle::Handle, 1), c.flags);
    out.Apply(c.input);
    EXPECT_EQ(out.GetCommand()->value, c.expected);
    // Output::Apply only sets the value; the handler is not called.
    EXPECT_TRUE(v.calls.empty());
}

// Flag 1 scales a key press to 100 and passes joystick value 37 unchanged; 2 and 4 give the raw 1;
// 3 gives 100, as 1 alone does; a key value of 0 stays 0.
INSTANTIATE_TEST_SUITE_P(Flags, OutputApply,
                         testing::Values(OutputCase{1, Key(30, 1), 100}, OutputCase{1, Joy(0, 3, 37), 37},
                                         OutputCase{2, Key(30, 1), 1}, OutputCase{4, Key(30, 1), 1},
                                         OutputCase{3, Key(30, 1), 100}, OutputCase{1, Key(30, 0), 0}));

TEST(Output, CopyClonesTheCommand)
{
    TestVehicle v;
    qw::Output out("Horn", std::make_unique<qw::Switch<TestVehicle>>(&v, &TestVehicle::Handle, 2), 2);
    out.GetCommand()->value = 1;
    out.GetCommand()->Apply();
    qw::Output copy(out);
    EXPECT_NE(copy.GetCommand(), out.GetCommand());
    EXPECT_EQ(copy.GetName(), "Horn");
    EXPECT_EQ(copy.GetFlags(), 2);
    // The copy starts inactive while the original stays on, so the two never share state.
    EXPECT_FALSE(copy.GetCommand()->IsActive());
    EXPECT_TRUE(out.GetCommand()->IsActive());
}

struct MatchCase
{
    qw::Input offered;
    bool matches;
};

class WiringMatch : public testing::TestWithParam<MatchCase>
{
};

// Only type, number and code must match; any value matches, and each match makes exactly one
// handler call.
TEST_P(WiringMatch, OnTypeNumberAndCodeOnly)
{
    TestVehicle v;
    auto w = Wire<qw::Button>(v, qw::Input(1, 2, 17, 55), 1, qw::Output::BUTTON);
    EXPECT_EQ(w.Apply(GetParam().offered), GetParam().matches);
    EXPECT_EQ(v.calls.size(), GetParam().matches ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Inputs, WiringMatch,
                         testing::Values(MatchCase{{1, 2, 17, 55}, true}, MatchCase{{1, 2, 17, 0}, true},
                                         MatchCase{{1, 2, 17, 100}, true}, MatchCase{{0, 2, 17, 55}, false},
                                         MatchCase{{1, 3, 17, 55}, false}, MatchCase{{1, 2, 18, 55}, false}));

TEST(Wiring, TwoWiringsOfOneOutputKeepTheirOwnState)
{
    TestVehicle v;
    qw::Output out("Horn", std::make_unique<qw::Switch<TestVehicle>>(&v, &TestVehicle::Handle, 2), 2);
    qw::Wiring a(Key(1, 0), out);
    qw::Wiring b(Key(2, 0), out);
    a.Apply(Key(1, 1));
    b.Apply(Key(2, 1));
    // Each Wiring holds its own switch, so both presses turn on; with a shared one the second
    // press would have turned it off.
    EXPECT_EQ(v.calls, (std::vector<Call>{{true, 2}, {true, 2}}));
}

struct NameCase
{
    qw::Input input;
    const char* expected;
};

class InputToString : public testing::TestWithParam<NameCase>
{
};

// Type 0 and 2 name a key; type 1 names "J<number>: " plus the object. An unknown key gives "", an
// unknown object still keeps the "J0: " prefix.
TEST_P(InputToString, ShowsKeyOrJoystickObject)
{
    EXPECT_EQ(GetParam().input.ToString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Names, InputToString,
                         testing::Values(NameCase{{0, 0, 57, 0}, "Space"}, NameCase{{1, 2, 17, 0}, "J2: Button 1"},
                                         NameCase{{1, 0, 49, 0}, "J0: POV0 E"}, NameCase{{1, 1, 64, 0}, "J1: POV1 N"},
                                         NameCase{{1, 3, 80, 0}, "J3: POV2 N"}, NameCase{{0, 0, 84, 0}, ""},
                                         NameCase{{1, 0, 52, 0}, "J0: "}, NameCase{{0, 0, -1, 0}, ""},
                                         NameCase{{0, 0, 256, 0}, ""}, NameCase{{1, 0, 1, 0}, "J0: -X axis"},
                                         NameCase{{2, 0, 57, 0}, "Space"}));

struct TableCase
{
    int code;
    const char* expected;
};

class KeyNames : public testing::TestWithParam<TableCase>
{
};

TEST_P(KeyNames, Table)
{
    // Codes 0, 84 and 255 have no name and give "".
    EXPECT_EQ(GetKeyName(GetParam().code), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Codes, KeyNames,
                         testing::Values(TableCase{29, "Ctrl (left)"}, TableCase{82, "0 (numpad)"},
                                         TableCase{200, "UpArrow"}, TableCase{41, "`"}, TableCase{43, "\\"},
                                         TableCase{1, "Esc"}, TableCase{11, "0"}, TableCase{38, "L"},
                                         TableCase{50, "M"}, TableCase{68, "F10"}, TableCase{236, "Mail"},
                                         TableCase{0, ""}, TableCase{84, ""}, TableCase{255, ""}));

class JoystickObjectNames : public testing::TestWithParam<TableCase>
{
};

TEST_P(JoystickObjectNames, Table)
{
    // Ids 0 to 15 are signed axes and sliders, 16 to 47 are Buttons 0 to 31, and each POV k uses
    // four ids from 48 + 16k (N at 48, W at 51). The other ids, negatives and ids from 100 give
    // "".
    EXPECT_EQ(GetJoystickObjectName(GetParam().code), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Ids, JoystickObjectNames,
                         testing::Values(TableCase{0, "+X axis"}, TableCase{15, "-Slider 1"}, TableCase{16, "Button 0"},
                                         TableCase{47, "Button 31"}, TableCase{48, "POV0 N"}, TableCase{51, "POV0 W"},
                                         TableCase{52, ""}, TableCase{63, ""}, TableCase{67, "POV1 W"},
                                         TableCase{68, ""}, TableCase{82, "POV2 S"}, TableCase{96, "POV3 N"},
                                         TableCase{99, "POV3 W"}, TableCase{100, ""}, TableCase{112, ""},
                                         TableCase{-1, ""}));

} // namespace
