/*
 * Tests the one-line text form of a joystick record and the ordering of Guid.
 * ParseJoystickConfigLine sorts a line into Record, NotRecord or Bad, and writes the GUID and
 * config only for a Record. FormatJoystickConfigLine produces the form the parser reads back. The
 * line table fixes the defaults, the clamping and the reasons a line is rejected.
 */
#include "services/control/JoystickConfig.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qw::Guid;
using qw::JoystickConfig;
using qw::RecordLine;

Guid MakeGuid(std::uint32_t d1, std::uint16_t d2, std::uint16_t d3, std::array<std::uint8_t, 8> d4)
{
    Guid g;
    g.Data1 = d1;
    g.Data2 = d2;
    g.Data3 = d3;
    g.Data4 = d4;
    return g;
}

TEST(JoystickConfigLine, ReadsARecord)
{
    Guid g;
    JoystickConfig c;
    ASSERT_EQ(qw::ParseJoystickConfigLine("device2=guid 1 2 3 4 5 6 7 8 9 a b; deadzone 250", g, c),
              RecordLine::Record);
    EXPECT_EQ(g, MakeGuid(1, 2, 3, {4, 5, 6, 7, 8, 9, 0x0a, 0x0b}));
    EXPECT_EQ(c, (JoystickConfig{2, 250}));
}

TEST(JoystickConfigLine, WritesTheExactLineAndReadsItBack)
{
    const Guid g = MakeGuid(0x1a2b, 0x3c, 0x4d, {0x5e, 0x6f, 0x70, 0x81, 0x92, 0xa3, 0xb4, 0xc5});
    // Fields come out as lowercase hex without leading zeros, and the dead zone is written even
    // when it is the default 500.
    const std::string line = qw::FormatJoystickConfigLine(g, {0, 500});
    EXPECT_EQ(line, "device0 = guid 1a2b 3c 4d 5e 6f 70 81 92 a3 b4 c5; deadzone 500");

    // All-ones fields, device 1023 and dead zone 10000 are the largest values the table below
    // accepts, and they must survive a round trip unchanged.
    const Guid big = MakeGuid(0xffffffff, 0xffff, 0xffff, {0xff, 0, 0xff, 0, 0xff, 0, 0xff, 0});
    Guid g2;
    JoystickConfig c2;
    ASSERT_EQ(qw::ParseJoystickConfigLine(qw::FormatJoystickConfigLine(big, {1023, 10000}), g2, c2),
              RecordLine::Record);
    EXPECT_EQ(g2, big);
    EXPECT_EQ(c2, (JoystickConfig{1023, 10000}));
}

struct LineCase
{
    const char* line;
    RecordLine kind;
    int deviceNumber = 0;
    int deadZone = 0;
};

class JoystickConfigLines : public testing::TestWithParam<LineCase>
{
};

TEST_P(JoystickConfigLines, Classify)
{
    const LineCase& c = GetParam();
    // Both outputs start with values that no case produces, so any write by a rejected line shows
    // up.
    Guid g = MakeGuid(9, 9, 9, {9, 9, 9, 9, 9, 9, 9, 9});
    const Guid before = g;
    JoystickConfig config{77, 77};
    EXPECT_EQ(qw::ParseJoystickConfigLine(c.line, g, config), c.kind) << c.line;
    if (c.kind == RecordLine::Record) {
        EXPECT_EQ(config, (JoystickConfig{c.deviceNumber, c.deadZone})) << c.line;
    } else {
        // Nothing of a rejected line reaches the outputs.
        EXPECT_EQ(g, before);
        EXPECT_EQ(config, (JoystickConfig{77, 77}));
    }
}

// A missing dead zone means 500, and a space may follow "device". Dead zones clamp to 0..10000, so
// 20000 gives 10000 and -5 gives 0. A trailing CR is ignored, words before guid are skipped, and a
// wide last field is accepted. A leading space, a ';' or another key makes a line NotRecord. A
// device number outside 0..1023, only ten GUID fields, non-hex digits, a nine-digit or negative
// Data1, or a missing or non-numeric dead zone makes it Bad.
INSTANTIATE_TEST_SUITE_P(
    Lines, JoystickConfigLines,
    testing::Values(LineCase{"device1 = guid 1 2 3 4 5 6 7 8 9 a b", RecordLine::Record, 1, 500},
                    LineCase{"device 4 = guid 1 2 3 4 5 6 7 8 9 a b;deadzone 0", RecordLine::Record, 4, 0},
                    LineCase{"device3 = guid 1 2 3 4 5 6 7 8 9 a b; deadzone 20000", RecordLine::Record, 3, 10000},
                    LineCase{"device3 = guid 1 2 3 4 5 6 7 8 9 a b; deadzone -5", RecordLine::Record, 3, 0},
                    LineCase{"device3 = guid 1 2 3 4 5 6 7 8 9 a b; deadzone 250\r", RecordLine::Record, 3, 250},
                    LineCase{"device3 = extra guid 1 2 3 4 5 6 7 8 9 a 1ff", RecordLine::Record, 3, 500},
                    LineCase{" device1 = guid 1 2 3 4 5 6 7 8 9 a b", RecordLine::NotRecord},
                    LineCase{";device1 = guid 1 2 3 4 5 6 7 8 9 a b", RecordLine::NotRecord},
                    LineCase{"GraphicDetail=1", RecordLine::NotRecord}, LineCase{"", RecordLine::NotRecord},
                    LineCase{"devicex = guid 1 2 3 4 5 6 7 8 9 a b", RecordLine::Bad},
                    LineCase{"device = guid 1 2 3 4 5 6 7 8 9 a b", RecordLine::Bad},
                    LineCase{"device3 = guid 1 2 3 4 5 6 7 8 9 a", RecordLine::Bad},
                    LineCase{"device3 = deadzone 250", RecordLine::Bad}, LineCase{"device3", RecordLine::Bad},
                    LineCase{"device3 = guid 1 2 3 4 5 6 7 8 9 a b; deadzone abc", RecordLine::Bad},
                    LineCase{"device3 = guid 1 2 3 4 5 6 7 8 9 a b; deadzone", RecordLine::Bad},
                    LineCase{"device3 = guid 1 zz 3 4 5 6 7 8 9 a b", RecordLine::Bad},
                    LineCase{"device3 = guid 123456789 2 3 4 5 6 7 8 9 a b", RecordLine::Bad},
                    LineCase{"device3 = guid -1 2 3 4 5 6 7 8 9 a b", RecordLine::Bad},
                    LineCase{"device99999999999 = guid 1 2 3 4 5 6 7 8 9 a b", RecordLine::Bad},
                    LineCase{"device1023 = guid 1 2 3 4 5 6 7 8 9 a b", RecordLine::Record, 1023, 500},
                    LineCase{"device0 = guid 1 2 3 4 5 6 7 8 9 a b", RecordLine::Record, 0, 500},
                    LineCase{"device1024 = guid 1 2 3 4 5 6 7 8 9 a b", RecordLine::Bad},
                    LineCase{"device2147483647 = guid 1 2 3 4 5 6 7 8 9 a b", RecordLine::Bad},
                    LineCase{"device-1 = guid 1 2 3 4 5 6 7 8 9 a b", RecordLine::Bad}));

TEST(JoystickConfigLine, SmallFieldsKeepTheirLowBits)
{
    Guid g;
    JoystickConfig c;
    // A value wider than its field keeps its low bits: 12345 in the 16-bit Data2 becomes 0x2345,
    // and 1ff in a byte becomes 0xff.
    ASSERT_EQ(qw::ParseJoystickConfigLine("device0 = guid ffffffff 12345 3 1ff 5 6 7 8 9 a b", g, c),
              RecordLine::Record);
    EXPECT_EQ(g, MakeGuid(0xffffffff, 0x2345, 3, {0xff, 5, 6, 7, 8, 9, 0x0a, 0x0b}));
}

TEST(Guid, OrdersFieldByFieldUnsigned)
{
    const Guid a = MakeGuid(1, 0xffff, 0, {});
    const Guid b = MakeGuid(2, 0, 0, {});
    const Guid c = MakeGuid(2, 0, 0, {0, 0x80});
    const Guid d = MakeGuid(2, 0, 0, {1});
    const Guid e = MakeGuid(0x80000000, 0, 0, {});
    // Fields compare as Data1, Data2, Data3, then Data4 byte by byte, all unsigned. So a < b
    // because Data1 decides before Data2 = 0xffff, c < d because Data4[0] decides before Data4[1]
    // = 0x80, and d < e because 0x80000000 counts as large, not negative.
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_LT(c, d);
    EXPECT_LT(d, e);
}

} // namespace
