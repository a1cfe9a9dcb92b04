/*
 * Tests the input records and helpers without SDL. ScaleAxis is checked through a table of raw
 * values and dead zones. MouseRecords maps a format's semantics to action ids, merges motion until
 * a button splits it, and holds a bounded queue. JoystickRecords merges only back-to-back changes
 * of one axis. DecodeUtf8 keeps valid characters and skips bytes that begin none.
 */
#include "platform/input/InputRecords.h"

#include "tests/support/input/FakeInputBackend.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using input::ActionRecord;
using input::JoystickRecord;

struct ScaleCase
{
    int raw;
    int deadZone;
    int expected;
};

class ScaleAxis : public ::testing::TestWithParam<ScaleCase>
{
};

TEST_P(ScaleAxis, TakesOutTheDeadZoneAndStretchesTheRest)
{
    EXPECT_EQ(input::ScaleAxis(GetParam().raw, GetParam().deadZone), GetParam().expected)
        << GetParam().raw << " dz " << GetParam().deadZone;
}

// The table reads the dead zone as ten-thousandths of full range: 500 covers up to 1638, so -1638
// still gives 0, and 16384 gives (16384−1638)/(32767−1638)·100 ≈ 47. A dead zone of 10000 swallows
// everything, a negative one acts as none, and 100000 is held to 100.
INSTANTIATE_TEST_SUITE_P(Table, ScaleAxis,
                         ::testing::Values(ScaleCase{1000, 500, 0}, ScaleCase{-1638, 500, 0}, ScaleCase{16384, 500, 47},
                                           ScaleCase{-16384, 500, -47}, ScaleCase{32767, 500, 100},
                                           ScaleCase{-32768, 500, -100}, ScaleCase{16384, 0, 50}, ScaleCase{0, 0, 0},
                                           ScaleCase{32767, 10000, 0}, ScaleCase{32767, -5, 100},
                                           ScaleCase{100000, 0, 100}));

// The six mouse actions and one that no mouse semantic names.
input::ActionFormat MouseFormat()
{
    input::ActionFormat f = bftest::MouseActionFormat();
    input::Action other;
    // Action 77's semantic matches no mouse semantic, so CountMappable and Map below both stay at
    // the format's six mouse actions.
    other.actionId = 77;
    other.semantic = 0x01000201u;
    f.actions.push_back(other);
    return f;
}

std::vector<std::pair<int, int>> ReadAll(input::MouseRecords& records, std::size_t max = 64)
{
    // The buffer's size is the most Read may return; only the first n entries it reports are real
    // records.
    std::vector<ActionRecord> out(max);
    int n = records.Read(out);
    std::vector<std::pair<int, int>> result;
    for (int i = 0; i < n; ++i)
        result.emplace_back(out[i].action, out[i].data);
    return result;
}

TEST(MouseRecords, MapsSemanticsToActionsAndMergesMotionBetweenButtons)
{
    input::MouseRecords records;
    input::ActionFormat format = MouseFormat();
    EXPECT_EQ(records.CountMappable(format), 6);
    EXPECT_EQ(records.Map(format), 6);
    records.PushMotion(input::MOUSE_X, 5);
    records.PushMotion(input::MOUSE_Y, -3);
    records.PushMotion(input::MOUSE_X, 2);
    records.PushMotion(input::MOUSE_WHEEL, 120);
    records.PushButton(1, true); // right: action 6
    records.PushMotion(input::MOUSE_X, 1);
    records.PushButton(2, true); // middle: action 5
    records.PushButton(3, true); // unmapped side button: dropped on read
    // X's 5 and 2 merge into 7 because only Y and the wheel come between them. X's 1 after the
    // right button stays separate. Buttons read as 0x80 when pressed.
    EXPECT_EQ(ReadAll(records),
              (std::vector<std::pair<int, int>>{{1, 7}, {2, -3}, {3, 120}, {6, 0x80}, {1, 1}, {5, 0x80}}));
}

TEST(MouseRecords, ReadsAtMostTheAskedNumberAndKeepsTheRest)
{
    // The queue holds 8 records, so of 20 presses and releases only 8 stay: 5 on the first read
    // and 3 on the next.
    input::MouseRecords records(8);
    records.Map(MouseFormat());
    for (int i = 0; i < 20; ++i)
        records.PushButton(0, i % 2 == 0);
    EXPECT_EQ(ReadAll(records, 5).size(), 5u);
    EXPECT_EQ(ReadAll(records).size(), 3u) << "the queue holds its capacity";
    records.PushButton(0, true);
    // Unmapping drops the press queued just before it, so the read finds nothing.
    records.Unmap();
    EXPECT_TRUE(ReadAll(records).empty());
}

TEST(JoystickRecords, MergesConsecutiveChangesOfOneAxisOnly)
{
    // With room for 4, the first two axis-0 changes collapse into one record holding the later
    // value 20. The axis-0 change after axis 1 is not merged, so the fifth record, the second
    // button, finds the queue full.
    input::JoystickRecords records(4);
    records.Push({JoystickRecord::Kind::Axis, 0, 10});
    records.Push({JoystickRecord::Kind::Axis, 0, 20});
    records.Push({JoystickRecord::Kind::Axis, 1, 5});
    records.Push({JoystickRecord::Kind::Axis, 0, 30});
    records.Push({JoystickRecord::Kind::Button, 0, 0x80});
    records.Push({JoystickRecord::Kind::Button, 1, 0x80}); // over capacity: dropped
    std::vector<JoystickRecord> out(10);
    ASSERT_EQ(records.Read(out), 4);
    EXPECT_EQ(out[0].value, 20);
    EXPECT_EQ(out[1].index, 1);
    EXPECT_EQ(out[2].value, 30);
    EXPECT_EQ(out[3].kind, JoystickRecord::Kind::Button);
}

TEST(DecodeUtf8, ReadsEachLengthAndSkipsWhatStartsNoCharacter)
{
    EXPECT_EQ(input::DecodeUtf8("Zo\xc3\xab"), U"Zo\u00eb");
    EXPECT_EQ(input::DecodeUtf8("\xe2\x82\xac\xf0\x9f\x98\x80"), U"\u20ac\U0001F600");
    // A lone continuation byte, a cut sequence, an overlong slash and a surrogate.
    EXPECT_EQ(input::DecodeUtf8("a\x80"
                                "b"),
              U"ab");
    EXPECT_EQ(input::DecodeUtf8("a\xc3"), U"a");
    EXPECT_EQ(input::DecodeUtf8("\xc0\xaf"), U"");
    EXPECT_EQ(input::DecodeUtf8("\xed\xa0\x80x"), U"x");
}

} // namespace
