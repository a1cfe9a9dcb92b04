// The shipped jobsites as the player sees them in the real game, in the game's own screenshots,
// every machine and camera moved by the player's controls:
// - each machine in free play on the Training Yard seen by the orbit camera from its sunny and
//   from its shady side (the yard's morning sun, time of day 0.31, stands low in the east): the
//   share of near-white pixels on the machine is much the same from both sides, and a tracked
//   machine's black track stays dark from both;
// - the orbit camera outside each edge of each jobsite, as far out as its key takes it, looking
//   back in over a dump truck on the edge band: along the band, below the horizon, ground and
//   never a black hole or the sky;
// - the HUD arrow at the start of a career job on each jobsite, from the orbit camera behind the
//   first machine once the first tip has gone: all of it inside the view and never a filled
//   square.
// Where the machine, the band and the horizon are drawn comes from the replay's "log_point" (the
// camera's own projection of a world point), not from the pictures' expected look.

#include "tests/app/BoxCheck.h"
#include "tests/app/EndToEnd.h"
#include "tests/app/SharedPlay.h"
#include "tests/app/WalkThrough.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace bftest {
namespace {

constexpr int kWidth = 800, kHeight = 600;
// The jobsites' terrain is 256 m square, from (0, 0).
constexpr double kSite = 256.0;
// Key numbers: F2 (the HUD's panels in and out of view).
constexpr int kF2 = 60;

// Light burnt to white: every channel at 90 % or more.
bool NearWhite(const std::array<int, 3>& c)
{
    return std::min({c[0], c[1], c[2]}) >= 230;
}

// Nothing drawn: the cleared frame.
bool PureBlack(const std::array<int, 3>& c)
{
    return std::max({c[0], c[1], c[2]}) <= 3;
}

// The sky box's blue, or its pale haze and clouds: bright, with blue the strongest channel by a
// margin or a grey with a blue cast. Dark glass with a blue tint is not the sky.
bool SkyColoured(const std::array<int, 3>& c)
{
    const int r = c[0], g = c[1], b = c[2];
    const bool blue = b >= 140 && b > r + 12 && b >= g;
    const bool cloud = std::max({r, g, b}) - std::min({r, g, b}) < 18 && b > 175 && b >= r;
    return blue || cloud;
}

double Brightness(const std::array<int, 3>& c)
{
    return (c[0] + c[1] + c[2]) / 3.0;
}

// One "log_point" line: where the point is drawn, or that it is behind the camera.
struct Drawn
{
    double worldX = 0.0, worldZ = 0.0; // the point on the ground
    bool inFront = false;
    double x = 0.0, y = 0.0;
};

std::vector<Drawn> LoggedPoints(const std::string& part)
{
    std::vector<Drawn> points;
    std::istringstream lines(part);
    const std::string head = "Autopilot: point ";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(head, 0) != 0)
            continue;
        Drawn d;
        std::istringstream(line.substr(head.size())) >> d.worldX >> d.worldZ;
        const std::size_t at = line.find(" at ");
        if (at != std::string::npos && line.find("not in front") == std::string::npos) {
            std::istringstream(line.substr(at + 4)) >> d.x >> d.y;
            d.inFront = true;
        }
        points.push_back(d);
    }
    return points;
}

// The cursor the replay last logged ("log_cursor") in the part; false without one.
bool LoggedCursor(const std::string& part, int& x, int& y)
{
    const std::string head = "Autopilot: cursor ";
    const std::size_t at = part.rfind(head);
    if (at == std::string::npos)
        return false;
    std::istringstream(part.substr(at + head.size())) >> x >> y;
    return true;
}

// A rectangle of pixels, half-open.
struct Box
{
    int left = kWidth, top = kHeight, right = 0, bottom = 0;
    void Take(double x, double y)
    {
        left = std::min(left, int(std::floor(x)));
        top = std::min(top, int(std::floor(y)));
        right = std::max(right, int(std::ceil(x)));
        bottom = std::max(bottom, int(std::ceil(y)));
    }
    Box Clipped() const
    {
        return {std::max(left, 0), std::max(top, 0), std::min(right, kWidth), std::min(bottom, kHeight)};
    }
    long Area() const { return right > left && bottom > top ? long(right - left) * (bottom - top) : 0; }
};

// From the jobsite page: the page turned on that many times, the vehicle chosen and the job begun.
std::string ChooseJobsite(int nexts, const char* vehicle)
{
    std::string steps = "wait_window \"Select Jobsite Window\"\n";
    for (int i = 0; i < nexts; ++i)
        steps += "click \"Select Jobsite Window\" \"next button\"\n";
    return steps +
           "log_text \"Select Jobsite Window\" \"jobsite name\"\n"
           "click \"Select Jobsite Window\" \"continue button\"\n"
           "wait_window \"Select Vehicle Window\"\n"
           "click \"Select Vehicle Window\" \"" +
           vehicle +
           "\"\n"
           "click \"Select Vehicle Window\" \"begin button\"\n"
           "wait_window \"Game Window\" 300\n"
           "wait_until time > 1 20\n";
}

std::string StartFreePlay(int site, const char* vehicle)
{
    return StartSteps() + "click \"Main Window\" \"free play button\"\n" + ChooseJobsite(site, vehicle);
}

// A picture without the display's panels, as a player taking one would have it (F2 takes them out
// of view in free play and brings them back), and where the mouse pointer stands in it.
std::string Snapshot(const std::string& name)
{
    const std::string f2 = "key " + std::to_string(kF2) + "\n";
    return f2 + "wait_until time > 0.2 10\nscreenshot " + name + "\nlog_cursor\n" + f2;
}

// Whether the pixel lies under the mouse pointer, which is no part of the scene.
bool UnderCursor(int x, int y, int cursorX, int cursorY)
{
    return x >= cursorX - 2 && x < cursorX + 24 && y >= cursorY - 2 && y < cursorY + 32;
}

std::string LeaveFreePlay()
{
    return "key 1\n"
           "wait_window \"Quit Popup\"\n"
           "click \"Quit Popup\" yes\n"
           "wait_window \"Select Vehicle Window\" 60\n"
           "click \"Select Vehicle Window\" \"back button\"\n"
           "wait_window \"Select Jobsite Window\"\n";
}

std::string Number(double v)
{
    std::ostringstream s;
    s << v;
    return s.str();
}

// ---- Machines in the sun and in the shade ----

// A machine as free play offers it, and a box about it and its track in its own frame (metres
// ahead, to its left, above the ground), from the shipped models' measures.
struct SunlitMachine
{
    const char* name;  // the mark of its part of the log and its pictures' names
    const char* label; // what the display names it
    double back, front, half, height;
    bool tracked;
    // The left track's outer face, and the stretch of it behind the machine's middle (ahead from
    // trackBack to 0) between the belt's runs, at trackLow to trackHigh above the ground.
    double trackFace = 0.0, trackBack = 0.0, trackLow = 0.0, trackHigh = 0.0;
};

// In the order the display's "vehicle down" button goes through them from the dump truck.
const SunlitMachine kSunlit[] = {
    {"DumpTruck", "Dump Truck", -4.2, 4.2, 1.4, 3.8, false},
    {"Excavator", "Excavator", -3.4, 7.0, 1.7, 4.5, true, 1.5, -1.6, 0.25, 0.75},
    {"Bulldozer", "Bulldozer", -2.7, 3.6, 1.7, 3.3, true, 1.4, -1.6, 0.25, 0.85},
    {"LoaderScoop", "Loader (Scoop)", -4.2, 4.0, 1.5, 3.5, false},
    {"LoaderFork", "Loader (Fork)", -4.2, 4.0, 1.5, 3.5, false},
    {"CraneHook", "Crane (Hook)", -5.6, 6.5, 1.6, 4.2, false},
    {"CraneBall", "Crane (Ball)", -5.6, 6.5, 1.6, 4.2, false},
};
// Each machine stands on its own row of the open yard, west of the coned lane, so no other
// machine stands behind it in the picture.
constexpr double kSunX = 100.0;
double SunRow(std::size_t i)
{
    return 40.0 + 18.0 * double(i);
}

// The points each sun picture logs: the two that say where the camera stands, the box's eight
// corners, and the four corners of the track's stretch.
std::string SunPoints(const SunlitMachine& m)
{
    std::string steps = "log_point machine 0 40 0\nlog_point machine 0 -40 0\n";
    for (const double ahead : {m.back, m.front})
        for (const double left : {-m.half, m.half})
            for (const double up : {0.0, m.height})
                steps += "log_point machine " + Number(ahead) + " " + Number(left) + " " + Number(up) + "\n";
    if (m.tracked)
        for (const double ahead : {m.trackBack, 0.0})
            for (const double up : {m.trackLow, m.trackHigh})
                steps += "log_point machine " + Number(ahead) + " " + Number(m.trackFace) + " " + Number(up) + "\n";
    return steps;
}

// The orbit camera stands to the left of the machine it follows. Facing south, the machine shows
// its east side, which the morning sun lights; facing north, its west side in the shade. The same
// spot both times.
std::string SunSteps(std::size_t i)
{
    const SunlitMachine& m = kSunlit[i];
    const std::string x = Number(kSunX), z = Number(SunRow(i));
    // Round to the south-west and back up the column to turn about: room for the wheeled ones.
    const std::string north = Number(SunRow(i) + 22.0), south = Number(SunRow(i) - 18.0);
    const std::string westX = Number(kSunX - 14.0);
    return std::string("mark ") + m.name + "_sunny\n" + "log_text \"Game Window\" \"vehicle text\"\n" + "drive_to " +
           x + " " + north + " 4 200\n" + "drive_along " + x + " " + north + " " + x + " " + z + " 0.5 200\n" +
           "wait_until time > 2 20\n" + Snapshot(std::string(m.name) + "_sunny") + SunPoints(m) + "mark " + m.name +
           "_shady\n" + "drive_to " + westX + " " + south + " 4 200\n" + "drive_along " + x + " " + south + " " + x +
           " " + z + " 0.5 200\n" + "wait_until time > 2 20\n" + Snapshot(std::string(m.name) + "_shady") +
           SunPoints(m) + "click \"Game Window\" \"vehicle down\"\n" + "wait_until time > 1 20\n";
}

class MachineInTheSun : public SharedPlay<MachineInTheSun, ::testing::TestWithParam<std::size_t>>
{
protected:
    // One game drives them all.
    static void SetUpTestSuite()
    {
        std::string steps = StartFreePlay(0, "dump truck");
        for (std::size_t i = 0; i < std::size(kSunlit); ++i)
            steps += SunSteps(i);
        steps += "mark end\n" + LeaveFreePlay() + "click \"Main Window\" \"quit button\"\n";
        Play("JobsitePictures_Sun", steps, 1200.0, "machines in the sun");
    }
};

TEST_P(MachineInTheSun, KeepsItsColoursOnTheSunnySide)
{
    ASSERT_TRUE(exited) << "still running, killed";
    const SunlitMachine& m = kSunlit[GetParam()];
    double shares[2] = {0.0, 0.0};
    for (int side = 0; side < 2; ++side) {
        const std::string name = std::string(m.name) + (side == 0 ? "_sunny" : "_shady");
        SCOPED_TRACE(name);
        const std::string part = Part(*run, name);
        ASSERT_FALSE(part.empty()) << name << " was never reached\n" << run->Log();
        const std::vector<Drawn> points = LoggedPoints(part);
        ASSERT_EQ(points.size(), std::size_t(m.tracked ? 14 : 10)) << part;
        if (side == 0) {
            EXPECT_EQ(LoggedTextIn(part, "Game Window", "vehicle text"), m.label) << "another machine in use";
        }
        // The camera stands to the machine's left: a point further out that way is behind it.
        EXPECT_FALSE(points[0].inFront) << "the camera is not on the machine's left";
        EXPECT_TRUE(points[1].inFront) << "the camera is not on the machine's left";
        // And that is the sun's side, the east, or the side away from it: the way from the point
        // 40 m to the machine's right to the one 40 m to its left is within 53 degrees of east
        // or of west.
        const double east = (points[0].worldX - points[1].worldX) / 80.0;
        if (side == 0) {
            EXPECT_GT(east, 0.6) << "the camera does not stand on the machine's sunny side";
        } else {
            EXPECT_LT(east, -0.6) << "the camera does not stand on the machine's shady side";
        }

        Box box;
        for (std::size_t k = 2; k < 10; ++k) {
            ASSERT_TRUE(points[k].inFront) << "a corner of the machine's box is behind the camera";
            box.Take(points[k].x, points[k].y);
        }
        const Box seen = box.Clipped();
        ASSERT_GT(seen.Area(), kWidth * kHeight / 20) << "the machine is hardly in view";
        Picture p;
        ASSERT_TRUE(LoadShot(*run, name, kWidth, kHeight, p));
        int cursorX = -100, cursorY = -100;
        EXPECT_TRUE(LoggedCursor(part, cursorX, cursorY));
        long white = 0, all = 0;
        for (int y = seen.top; y < seen.bottom; ++y)
            for (int x = seen.left; x < seen.right; ++x)
                if (!UnderCursor(x, y, cursorX, cursorY)) {
                    ++all;
                    white += NearWhite(p.At(x, y)) ? 1 : 0;
                }
        shares[side] = double(white) / double(all);

        if (m.tracked) {
            // The inside of the stretch's four corners as drawn.
            Box outer;
            for (std::size_t k = 10; k < 14; ++k) {
                ASSERT_TRUE(points[k].inFront);
                outer.Take(points[k].x, points[k].y);
            }
            const auto lo = [&](std::size_t a, std::size_t b, bool x) {
                return std::max(x ? points[a].x : points[a].y, x ? points[b].x : points[b].y);
            };
            const auto hi = [&](std::size_t a, std::size_t b, bool x) {
                return std::min(x ? points[a].x : points[a].y, x ? points[b].x : points[b].y);
            };
            // Corners: 10 back-low, 11 back-high, 12 middle-low, 13 middle-high; the machine's
            // back may be drawn on either side.
            const bool backLeft = points[10].x < points[12].x;
            const int left = int(std::ceil(backLeft ? lo(10, 11, true) : lo(12, 13, true))) + 2;
            const int right = int(std::floor(backLeft ? hi(12, 13, true) : hi(10, 11, true))) - 2;
            const int top = int(std::ceil(lo(11, 13, false))) + 2;
            const int bottom = int(std::floor(hi(10, 12, false))) - 2;
            ASSERT_GT(right - left, 20) << "the track is hardly in view";
            ASSERT_GT(bottom - top, 6) << "the track is hardly in view";
            double sum = 0.0;
            long n = 0;
            for (int y = std::max(top, 0); y < std::min(bottom, kHeight); ++y)
                for (int x = std::max(left, 0); x < std::min(right, kWidth); ++x, ++n)
                    sum += Brightness(p.At(x, y));
            ASSERT_GT(n, 0);
            EXPECT_LT(sum / double(n), 255.0 / 3.0)
                << "the black track reads light: mean " << sum / double(n) << " over " << left << "," << top << " - "
                << right << "," << bottom;
        }
    }
    // Near-white pixels as a share of the machine's box: within 2x of each other. A share below
    // one in five hundred (a lamp's lens, a glint of glass) counts as that floor on either side.
    constexpr double kFloor = 0.002;
    const double sunny = std::max(shares[0], kFloor), shady = std::max(shares[1], kFloor);
    EXPECT_LT(std::max(sunny, shady) / std::min(sunny, shady), 2.0)
        << m.name << ": near-white " << shares[0] * 100.0 << " % of the machine from its sunny side, "
        << shares[1] * 100.0 << " % from its shady side";
}

INSTANTIATE_TEST_SUITE_P(FreePlay, MachineInTheSun, ::testing::Range(std::size_t(0), std::size(kSunlit)),
                         [](const auto& info) { return std::string(kSunlit[info.param].name); });

// ---- The edge from outside ----

const char* const kSites[] = {"TrainingYard", "Quarry", "OldTown", "LumberYard"};

// A dump truck on the band in an edge's middle, its left to the outside: the orbit camera, which
// stands to the machine's left, is outside the jobsite looking back in.
struct Edge
{
    const char* name;
    double fromX, fromZ; // where it comes from, inside the jobsite
    double x0, z0, x, z; // the line it drives along, ending on the band
    bool alongX;         // the edge runs along x (south, north) or along z (west, east)
    double at;           // the edge's z or x
};
constexpr double kBand = 4.0;
const Edge kEdges[] = {
    {"west", 30, 100, kBand, 90, kBand, 128, false, 0.0},
    {"north", 100, 226, 90, kSite - kBand, 128, kSite - kBand, true, kSite},
    {"east", 226, 156, kSite - kBand, 166, kSite - kBand, 128, false, kSite},
    {"south", 156, 30, 166, kBand, 128, kBand, true, 0.0},
};
// How far along the edge its line is logged each way from the machine, and how finely.
constexpr double kEdgeReach = 70.0, kEdgeStep = 1.0;
// Key number of '[', which takes the orbit camera further out, and the presses that take it as far
// as it goes.
constexpr int kFurtherOut = 26, kPressesOut = 150;

std::string EdgeSteps(const std::string& site, const Edge& e)
{
    std::string zoom;
    for (int i = 0; i < kPressesOut; ++i)
        zoom += "key " + std::to_string(kFurtherOut) + "\n";
    std::string steps = "mark " + site + "_" + e.name + "\n" + "drive_to " + Number(e.fromX) + " " + Number(e.fromZ) +
                        " 6 200\n" + "drive_along " + Number(e.x0) + " " + Number(e.z0) + " " + Number(e.x) + " " +
                        Number(e.z) + " 1 200\n" + "wait_until time > 2 20\n" + zoom + Snapshot(site + "_" + e.name) +
                        // Where the camera stands: a point 2 m outside the edge, straight out from the
                        // machine, is in front of it only when it stands further out.
                        "log_point machine 0 " + Number(kBand + 2.0) +
                        " 0\n"
                        // The horizon: the ground 3 km away, straight in.
                        "log_point machine 0 -3000 0\n";
    const double middle = e.alongX ? e.x : e.z;
    for (double t = std::max(0.0, middle - kEdgeReach); t <= std::min(kSite, middle + kEdgeReach); t += kEdgeStep)
        steps += "log_point " + Number(e.alongX ? t : e.at) + " " + Number(e.alongX ? e.at : t) + " 0\n";
    return steps;
}

class SiteEdges : public SharedPlay<SiteEdges, ::testing::TestWithParam<int>>
{
protected:
    static void SetUpTestSuite()
    {
        std::string steps;
        for (int site = 0; site < int(std::size(kSites)); ++site) {
            // Back on the jobsite page, it shows the jobsite last played.
            steps += site == 0 ? StartFreePlay(0, "dump truck") : ChooseJobsite(1, "dump truck");
            for (const Edge& e : kEdges)
                steps += EdgeSteps(kSites[site], e);
            steps += "mark " + std::string(kSites[site]) + "_end\n" + LeaveFreePlay();
        }
        steps += "click \"Main Window\" \"quit button\"\n";
        Play("JobsitePictures_Edges", steps, 1800.0, "the jobsites' edges");
    }
};

// Below the horizon (12 px of slack under it), along the band (40 px above and below the edge as
// drawn, in every column it is drawn in), nothing is cleared black and nothing is the sky's.
TEST_P(SiteEdges, TheGroundMeetsTheBandFromOutside)
{
    ASSERT_TRUE(exited) << "still running, killed";
    const std::string site = kSites[GetParam()];
    const char* const shown[] = {"Training Yard", "Quarry", "Old Town", "Lumber Yard"};
    EXPECT_EQ(run->LoggedText("Select Jobsite Window", "jobsite name", nullptr, nullptr, GetParam()), shown[GetParam()])
        << "another jobsite played";
    for (const Edge& e : kEdges) {
        const std::string name = site + "_" + e.name;
        SCOPED_TRACE(name);
        const std::string part = Part(*run, name);
        ASSERT_FALSE(part.empty()) << name << " was never reached\n" << run->Log();
        const std::vector<Drawn> points = LoggedPoints(part);
        ASSERT_GT(points.size(), 20u) << part;
        ASSERT_TRUE(points[0].inFront) << "the camera is not outside the edge";
        ASSERT_TRUE(points[1].inFront) << "the horizon is not in view";
        const int from = std::clamp(int(points[1].y) + 12, 0, kHeight);
        ASSERT_LT(from, kHeight - 50) << "the horizon is too low to see the ground";
        std::vector<int> edgeRow(kWidth, -1);
        for (std::size_t k = 3; k < points.size(); ++k) {
            const Drawn& a = points[k - 1];
            const Drawn& b = points[k];
            if (!a.inFront || !b.inFront)
                continue;
            const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
            for (int x = std::max(0, int(std::ceil(x0))); x <= std::min(kWidth - 1, int(std::floor(x1))); ++x) {
                const double t = x1 > x0 ? (x - a.x) / (b.x - a.x) : 0.0;
                edgeRow[std::size_t(x)] = std::max(edgeRow[std::size_t(x)], int(a.y + (b.y - a.y) * t));
            }
        }
        int cursorX = -100, cursorY = -100;
        EXPECT_TRUE(LoggedCursor(part, cursorX, cursorY));
        Picture p;
        ASSERT_TRUE(LoadShot(*run, name, kWidth, kHeight, p));
        long black = 0, sky = 0, all = 0;
        int firstBlackX = -1, firstBlackY = -1, firstSkyX = -1, firstSkyY = -1;
        for (int x = 0; x < kWidth; ++x) {
            if (edgeRow[std::size_t(x)] < 0)
                continue;
            const int top = std::max(from, edgeRow[std::size_t(x)] - 40);
            const int bottom = std::min(kHeight, edgeRow[std::size_t(x)] + 40);
            for (int y = top; y < bottom; ++y) {
                if (UnderCursor(x, y, cursorX, cursorY))
                    continue;
                ++all;
                if (PureBlack(p.At(x, y)) && black++ == 0)
                    firstBlackX = x, firstBlackY = y;
                if (SkyColoured(p.At(x, y)) && sky++ == 0)
                    firstSkyX = x, firstSkyY = y;
            }
        }
        ASSERT_GT(all, kWidth * 10) << "the edge is hardly in view";
        EXPECT_EQ(black, 0) << "pixels cleared black along the band, the first at " << firstBlackX << ","
                            << firstBlackY;
        EXPECT_EQ(sky, 0) << "sky-coloured pixels along the band under the horizon, the first at " << firstSkyX << ","
                          << firstSkyY << " " << (sky ? Describe(p.At(firstSkyX, firstSkyY)) : std::string());
    }
}

INSTANTIATE_TEST_SUITE_P(FreePlay, SiteEdges, ::testing::Range(0, int(std::size(kSites))),
                         [](const auto& info) { return std::string(kSites[info.param]); });

// ---- The HUD arrow ----

// A career job on each jobsite whose first objective has the arrow point somewhere.
struct ArrowJob
{
    const char* site;
    int job;
};
const ArrowJob kArrowJobs[] = {{"TrainingYard", 1}, {"Quarry", 3}, {"LumberYard", 5}, {"OldTown", 6}};

// The arrow's colours in the shipped model, lit or in shade: its head red, its shaft yellow.
bool ArrowRed(const std::array<int, 3>& c)
{
    return c[0] >= 60 && c[0] > 3 * c[1] && c[0] > 3 * c[2];
}
bool ArrowYellow(const std::array<int, 3>& c)
{
    return c[0] >= 90 && c[1] * 10 >= c[0] * 6 && c[2] * 2 < c[1];
}

// The first objective's tip, which stands over the arrow, is gone after this many seconds.
constexpr double kTipSeconds = 6.0;

class ArrowView : public SharedPlay<ArrowView, ::testing::TestWithParam<ArrowJob>>
{
protected:
    static void SetUpTestSuite()
    {
        std::string steps = StartSteps() + "click \"Main Window\" \"career button\"\n"
                                           "wait_window \"Choose Player Window\"\n"
                                           "click \"Choose Player Window\" \"continue button\"\n";
        for (const ArrowJob& j : kArrowJobs) {
            const std::string name = std::string("arrow_") + j.site;
            // Esc ends the intro's flight; the orbit camera follows the first machine.
            steps += "mark " + name + "\n" + BeginJob(j.job, true) + "key 1\nwait_until time > " + Number(kTipSeconds) +
                     " 20\nkey " + std::to_string(kF2) + "\nkey " + std::to_string(kF2) +
                     "\nwait_until time > 1 20\nlog_text \"Game Window\" tips\nscreenshot " + name +
                     "\n"
                     // The horizon: the ground 3 km straight ahead.
                     "log_point machine 3000 0 0\n"
                     "key 1\n"
                     "wait_window \"Quit Popup\"\n"
                     "click \"Quit Popup\" \"yes\"\n" +
                     LeaveResultPage() + "wait_window \"Career Status Window\" 60\n";
        }
        steps += "mark end\nclick \"Main Window\" \"quit button\"\n";
        Play("JobsitePictures_Arrow", steps, 1200.0, "the arrow on each jobsite",
             [](EndToEndRun& game) { EXPECT_TRUE(WriteVeteran(game.Game() / "Data/Users.xml")); });
    }
};

// The arrow floats in the sky over the machine: its red head is the red above the horizon, and
// the arrow all of its colours joined to that red, wherever they reach.
TEST_P(ArrowView, ShowsItsShapeInsideTheView)
{
    ASSERT_TRUE(exited) << "still running, killed";
    const std::string name = std::string("arrow_") + GetParam().site;
    const std::string part = Part(*run, name);
    ASSERT_FALSE(part.empty()) << name << " was never reached\n" << run->Log();
    const std::vector<Drawn> points = LoggedPoints(part);
    ASSERT_EQ(points.size(), 1u) << part;
    ASSERT_TRUE(points[0].inFront) << "the horizon is not in view";
    const int horizon = std::clamp(int(points[0].y), 0, kHeight);
    // Nothing of the display stands over the arrow.
    bool logged = false, shown = true;
    LoggedTextIn(part, "Game Window", "tips", &logged, &shown);
    ASSERT_TRUE(logged) << part;
    EXPECT_FALSE(shown) << name << ": the tip still stands over the arrow";
    Picture p;
    ASSERT_TRUE(LoadShot(*run, name, kWidth, kHeight, p));
    std::vector<int> label(std::size_t(kWidth) * kHeight, 0);
    const auto coloured = [&](int x, int y) { return ArrowRed(p.At(x, y)) || ArrowYellow(p.At(x, y)); };
    struct Patch
    {
        long pixels = 0, red = 0;
        Box box;
    };
    std::vector<Patch> patches(1);
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (label[std::size_t(y) * kWidth + std::size_t(x)] != 0 || !coloured(x, y))
                continue;
            const int id = int(patches.size());
            patches.emplace_back();
            Patch& patch = patches.back();
            stack.assign(1, {x, y});
            label[std::size_t(y) * kWidth + std::size_t(x)] = id;
            while (!stack.empty()) {
                const auto [cx, cy] = stack.back();
                stack.pop_back();
                ++patch.pixels;
                patch.red += ArrowRed(p.At(cx, cy)) && cy < horizon ? 1 : 0;
                patch.box.Take(cx, cy);
                patch.box.Take(cx + 1, cy + 1);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = cx + dx, ny = cy + dy;
                        if (nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight)
                            continue;
                        int& l = label[std::size_t(ny) * kWidth + std::size_t(nx)];
                        if (l == 0 && coloured(nx, ny)) {
                            l = id;
                            stack.push_back({nx, ny});
                        }
                    }
            }
        }
    const auto best =
        std::max_element(patches.begin(), patches.end(), [](const Patch& a, const Patch& b) { return a.red < b.red; });
    ASSERT_GT(best->red, 30) << name << ": no arrow in the picture";
    const Box& b = best->box;
    EXPECT_GT(b.left, 0) << name << ": the arrow is cut off at the left";
    EXPECT_GT(b.top, 0) << name << ": the arrow is cut off at the top";
    EXPECT_LT(b.right, kWidth) << name << ": the arrow is cut off at the right";
    EXPECT_LT(b.bottom, kHeight) << name << ": the arrow is cut off at the bottom";
    const double fill = double(best->pixels) / double(b.Area());
    const double aspect = double(b.right - b.left) / double(b.bottom - b.top);
    EXPECT_FALSE(fill > 0.7 && aspect > 0.6 && aspect < 1.67)
        << name << ": the arrow is a filled square (" << b.right - b.left << " x " << b.bottom - b.top << " px, "
        << fill * 100.0 << " % filled)";
    // Nor a large blot: the arrow stays a HUD mark, no more than a fifth of the view's height.
    EXPECT_LE(b.bottom - b.top, kHeight / 5) << name << ": the arrow is drawn too large";
}

INSTANTIATE_TEST_SUITE_P(Career, ArrowView, ::testing::ValuesIn(kArrowJobs),
                         [](const auto& info) { return std::string(info.param.site); });

} // namespace
} // namespace bftest
