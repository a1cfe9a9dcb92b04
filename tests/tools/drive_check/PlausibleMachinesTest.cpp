// Every generated machine drives like the machine it is, run in-process by the driving check on
// its generated content: its top speed on flat ground after 20 s of full throttle, a reverse of at
// most 40 % of that, a climb up the 10-degree slope and a hold on it once parked; and, set down and
// left alone, it stays where it was put on flat ground and across a 10 % grade. Each kind prints the
// figures it measured.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/vehicles/base/MachineContentFixture.h"
#include "tools/drive_check/DriveCheck.h"

namespace vehicle_test {
namespace {

struct Row
{
    float time, x, y, z, heading, speed;
};

struct Plausible
{
    const char* kind;      // the factory's name
    float topLow, topHigh; // km/h after 20 s of full throttle on flat ground
};

void PrintTo(const Plausible& c, std::ostream* os)
{
    *os << c.kind;
}

// The driving check's rows for one run of the kind.
std::vector<Row> DriveRows(const qw::ControlBindings& bindings, const char* kind, float slopeDegrees, float seconds,
                           std::vector<std::string> script)
{
    drive::DriveOptions options;
    options.kind = kind;
    options.slopeDegrees = slopeDegrees;
    options.seconds = seconds;
    options.script = std::move(script);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(drive::Drive(options, bindings, out, err), drive::kExitDone);
    std::rewind(out);
    std::vector<Row> rows;
    char line[4096];
    while (std::fgets(line, sizeof line, out)) {
        Row r{};
        if (std::sscanf(line, "%f,%f,%f,%f,%f,%f", &r.time, &r.x, &r.y, &r.z, &r.heading, &r.speed) == 6)
            rows.push_back(r);
    }
    std::fclose(out);
    std::fclose(err);
    return rows;
}

const Row& At(const std::vector<Row>& rows, float time)
{
    for (const Row& r : rows)
        if (r.time >= time - 1e-3f)
            return r;
    return rows.back();
}

float Distance(const Row& a, const Row& b)
{
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

class PlausibleTest : public MachineContentTest, public ::testing::WithParamInterface<Plausible>
{
protected:
    std::vector<Row> Drive(float slopeDegrees, float seconds, std::vector<std::string> script)
    {
        return DriveRows(Bindings(), GetParam().kind, slopeDegrees, seconds, std::move(script));
    }
};

TEST_P(PlausibleTest, DrivesClimbsAndHoldsLikeTheMachineItIs)
{
    const Plausible& c = GetParam();
    const std::vector<Row> forward = Drive(0.0f, 20.0f, {"Throttle Up@0-20"});
    ASSERT_EQ(forward.size(), 41u);
    const float top = forward.back().speed;
    EXPECT_GE(top, c.topLow);
    EXPECT_LE(top, c.topHigh);

    const std::vector<Row> backward = Drive(0.0f, 8.0f, {"Throttle Down@0-8"});
    ASSERT_EQ(backward.size(), 17u);
    float reverse = 0.0f;
    for (const Row& r : backward)
        reverse = std::max(reverse, r.speed);
    EXPECT_LE(reverse, 0.4f * top);
    EXPECT_LT(backward.back().x, -1.0f) << "it did not back up";

    // Up the slope for 5 s, brake to a stop and park: the parking brake where the kind has one,
    // the automatic hold on the cranes.
    const std::vector<Row> slope = Drive(10.0f, 10.0f, {"Throttle Up@0-5", "Brake@5-6", "Parking Brake On/Off@6-6.2"});
    ASSERT_EQ(slope.size(), 21u);
    // From the second second on, once the springs have taken the machine's weight.
    const float climbed = At(slope, 5.0f).y - At(slope, 1.0f).y;
    EXPECT_GT(climbed, 0.2f);
    const float drift = Distance(At(slope, 7.5f), slope.back());
    EXPECT_LT(drift, 0.02f);

    std::printf("%-20s top %6.1f km/h  reverse %5.1f km/h (%2.0f %%)  climbed %5.2f m in 4 s  parked drift %.3f m\n",
                c.kind, top, reverse, 100.0f * reverse / top, climbed, drift);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlausibleTest,
                         // Each within its class: a road car; site trucks and rough-terrain cranes well under
                         // a road car's speed; wheel loaders; tracked machines at a walk to a jog.
                         ::testing::Values(Plausible{"Sedan", 140.0f, 1000.0f}, Plausible{"DumpTruck", 35.0f, 55.0f},
                                           Plausible{"FlatbedTruck", 35.0f, 55.0f},
                                           Plausible{"CraneWreckingBall", 30.0f, 50.0f}, Plausible{"Cow", 30.0f, 50.0f},
                                           Plausible{"CraneHook", 30.0f, 50.0f},
                                           Plausible{"FrontEndLoaderScoop", 30.0f, 45.0f},
                                           Plausible{"FrontEndLoaderFork", 30.0f, 45.0f},
                                           Plausible{"Excavator", 4.0f, 8.0f}, Plausible{"Bulldozer", 7.0f, 12.0f}),
                         [](const auto& info) { return std::string(info.param.kind); });

// ---- Left where it was put ----

struct Parked
{
    const char* kind;
    const char* ground;
    float slopeDegrees;
};

void PrintTo(const Parked& c, std::ostream* os)
{
    *os << c.kind << " on " << c.ground;
}

class ParkedTest : public MachineContentTest, public ::testing::WithParamInterface<Parked>
{
};

// Set down and never touched, as a job's script parks its machines: once its springs have taken
// its weight (the first second), every machine stays within 5 cm of where it stood for the next
// 5 s, on flat ground and across a 10 % grade.
TEST_P(ParkedTest, StaysWhereItWasPut)
{
    const Parked& c = GetParam();
    const std::vector<Row> rows = DriveRows(Bindings(), c.kind, c.slopeDegrees, 6.0f, {});
    ASSERT_EQ(rows.size(), 13u);
    const Row& settled = At(rows, 1.0f);
    float drift = 0.0f;
    for (const Row& r : rows)
        if (r.time >= settled.time)
            drift = std::max(drift, Distance(settled, r));
    EXPECT_LT(drift, 0.05f);
    std::printf("%-20s %-7s drift %.3f m in 5 s\n", c.kind, c.ground, drift);
}

std::vector<Parked> ParkedCases()
{
    std::vector<Parked> cases;
    for (const char* kind : {"Sedan", "DumpTruck", "FlatbedTruck", "CraneWreckingBall", "Cow", "CraneHook",
                             "FrontEndLoaderScoop", "FrontEndLoaderFork", "Excavator", "Bulldozer"}) {
        cases.push_back({kind, "flat", 0.0f});
        cases.push_back({kind, "grade10", drive::kGrade10Degrees});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ParkedTest, ::testing::ValuesIn(ParkedCases()),
                         [](const auto& info) { return std::string(info.param.kind) + "_" + info.param.ground; });

} // namespace
} // namespace vehicle_test
