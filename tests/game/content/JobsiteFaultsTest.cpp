// The shipped dump-truck training on a damaged copy of its jobsite's files. A height map the terrain
// refuses, or a machine whose files are missing, leaves no jobsite: the job is not started, the
// player is told the file and the cause, the file is named once in the log, and once the file is
// back the same job starts; a machine parameter file that fails its check is such a fault, and so are
// a dig, force-LOD or placement map that does not fit the ground and a prop model the script names.
// Files the jobsite goes on without (its colour map, the world's edge model) are each named once in
// the log, and the job starts.

#include "tests/game/content/MissionPlayFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/render/ImageWriters.h"

#include "services/base/qwDiagnostics.h"
#include "world/level/qwLevel.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using game::MissionDetail;

namespace contenttest {
namespace {

namespace fs = std::filesystem;

// The dump truck's training on the Training Yard.
constexpr int kTraining = 11;
constexpr const char* kMaps = "Resources/Levels/TrainingYard/";

void WriteBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file of the size with only its head written: the disk holds no bytes for the rest.
void WriteSparse(const fs::path& file, const std::vector<std::uint8_t>& head, std::uintmax_t size)
{
    WriteBytes(file, head);
    fs::resize_file(file, size);
}

// The number of lines of the text that name the file.
int LinesNaming(const std::string& text, const std::string& file)
{
    int lines = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines += line.find(file) != std::string::npos;
    return lines;
}

struct Fault
{
    const char* name;
    std::function<void(const fs::path& game)> damage;
    const char* file;  // as the script or the machine names it
    const char* cause; // what the player is told of it
};

void PrintTo(const Fault& f, std::ostream* out)
{
    *out << f.name;
}

class JobsiteFaults : public MissionPlay, public ::testing::WithParamInterface<Fault>
{
};

TEST_P(JobsiteFaults, LeaveNoJobsiteSayWhyAndTheJobStartsOnceTheFileIsBack)
{
    const Fault& f = GetParam();
    const MissionDetail detail = Detail(kTraining);
    const fs::path saved = dir.Path() / "saved";
    fs::copy(dir.Path() / "Resources", saved, fs::copy_options::recursive);
    f.damage(dir.Path());

    {
        qw::DiagnosticsCapture capture;
        EXPECT_EQ(Begin(detail), nullptr);
        EXPECT_EQ(missions.GetStartFailure(),
                  std::string("The jobsite could not be built: ") + f.file + ": " + f.cause + ".");
        EXPECT_EQ(LinesNaming(capture.output, f.file), 1) << capture.output;
    }
    EXPECT_EQ(levels.GetCurrentLevel(), nullptr);
    EXPECT_EQ(missions.GetMission(), nullptr);

    // The same job starts once the files are whole again.
    fs::remove_all(dir.Path() / "Resources");
    fs::rename(saved, dir.Path() / "Resources");
    ASSERT_NE(Begin(detail), nullptr) << scripts->AllErrors();
    EXPECT_TRUE(missions.GetStartFailure().empty());
    EXPECT_GT(levels.GetCurrentLevel()->Vehicles().Count(), 0);
}

const std::string kHeight = std::string(kMaps) + "height.bmp";
constexpr const char* kTruckParameters = "Resources/DumpTruck/DumpTruck.hkv";
constexpr const char* kTruckModel = "Resources/DumpTruck/DumpTruck.qmf";

Fault Faults[] = {
    {"HeightMapOf24Bits", [](const fs::path& g) { WriteBytes(g / kHeight, bftest::GreyBmp(129, 129, 24)); },
     "Resources\\Levels\\TrainingYard\\height.bmp", "it is a 24-bit image; a height map is 8-bit"},
    {"HeightMapOfOnePixel", [](const fs::path& g) { WriteBytes(g / kHeight, bftest::GreyBmp(1, 1, 8)); },
     "Resources\\Levels\\TrainingYard\\height.bmp", "it is 1 x 1 pixels; a height map is 2 to 2049 pixels a side"},
    {"HeightMapOf8193Pixels",
     [](const fs::path& g) {
         const std::vector<std::uint8_t> head = bftest::GreyBmp(2, 2, 8);
         std::vector<std::uint8_t> header(head.begin(), head.begin() + 14 + 40 + 1024);
         header[18] = header[22] = 0x01; // 8193 = 0x2001
         header[19] = header[23] = 0x20;
         WriteSparse(g / kHeight, header, header.size() + 8196ull * 8193ull);
     },
     "Resources\\Levels\\TrainingYard\\height.bmp", "it is larger than 67108864 bytes"},
    {"HeightMapCutShort", [](const fs::path& g) { fs::resize_file(g / kHeight, fs::file_size(g / kHeight) / 2); },
     "Resources\\Levels\\TrainingYard\\height.bmp", "it is not a BMP image the game reads (damaged or cut short)"},
    {"HeightMapMissing", [](const fs::path& g) { fs::remove(g / kHeight); },
     "Resources\\Levels\\TrainingYard\\height.bmp", "the file is missing"},
    {"HeightMapClaiming65535Pixels",
     [](const fs::path& g) {
         std::vector<std::uint8_t> bytes = bftest::GreyBmp(129, 129, 8);
         for (int at : {18, 19, 22, 23})
             bytes[std::size_t(at)] = 0xFF;
         WriteBytes(g / kHeight, bytes);
     },
     "Resources\\Levels\\TrainingYard\\height.bmp", "it is not a BMP image the game reads (damaged or cut short)"},
    {"MachineFilesMissing", [](const fs::path& g) { fs::remove_all(g / "Resources/DumpTruck"); },
     "Resources/DumpTruck/DumpTruck.qmf", "the file is missing"},
    // A parameter file the machine's own check fails: the first finding is the cause.
    {"ParametersEmpty", [](const fs::path& g) { WriteBytes(g / kTruckParameters, {}); }, kTruckParameters,
     "it holds no parameters (it is empty or not a parameter file)"},
    {"ParametersOfRandomBytes",
     [](const fs::path& g) {
         // Bytes above 0x7F: no line break, section or key among them.
         std::vector<std::uint8_t> bytes(4096);
         std::uint32_t x = 12345;
         for (std::uint8_t& b : bytes) {
             x = x * 1664525u + 1013904223u;
             b = std::uint8_t(0x80 | (x >> 24));
         }
         WriteBytes(g / kTruckParameters, bytes);
     },
     kTruckParameters, "it holds no parameters (it is empty or not a parameter file)"},
    {"ParametersWithoutASteeringAngle",
     [](const fs::path& g) {
         std::string text = bftest::ReadFileText(g / kTruckParameters), kept;
         std::istringstream lines(text);
         for (std::string line; std::getline(lines, line);)
             if (line.rfind("MaxSteeringAngle=", 0) != 0)
                 kept += line + "\n";
         ASSERT_NE(kept.size(), text.size());
         std::ofstream(g / kTruckParameters, std::ios::binary | std::ios::trunc) << kept;
     },
     kTruckParameters, "it fails its check (Key[Steering:MaxSteeringAngle] - not defined)"},
    // A later line wins: the angle is 120 degrees, past the hard limit of 90.
    {"ParametersWithASteeringAngleOutOfRange",
     [](const fs::path& g) {
         std::ofstream(g / kTruckParameters, std::ios::app) << "\n[Steering]\nMaxSteeringAngle=120\n";
     },
     kTruckParameters,
     "it fails its check (ERROR: Steering.MaxSteeringAngle(120.000000) outside range(0.000,90.000). Suggest 30.000)"},
    // Outside the soft range is refused as well: a truck without gears, or as heavy as a mountain,
    // cannot be driven. The finding names the key the file holds, not a figure derived from it.
    {"ParametersWithoutGears",
     [](const fs::path& g) { std::ofstream(g / kTruckParameters, std::ios::app) << "\n[General]\nNumberOfGears=0\n"; },
     kTruckParameters,
     "it fails its check (WARNING: General.NumberOfGears(0.000000) outside range(1.000,10.000). Suggest 4.000)"},
    {"ParametersWithAHugeMass",
     [](const fs::path& g) { std::ofstream(g / kTruckParameters, std::ios::app) << "\n[Chassis]\nMass=1e38\n"; },
     kTruckParameters,
     "it fails its check (ERROR: Chassis.Mass(99999996802856924650656260769173209088.000000) outside "
     "range(1.000,10000000.000). Suggest 10000.000)"},
    {"ParametersWithANegativeMass",
     [](const fs::path& g) { std::ofstream(g / kTruckParameters, std::ios::app) << "\n[Chassis]\nMass=-10000\n"; },
     kTruckParameters,
     "it fails its check (ERROR: Chassis.Mass(-10000.000000) outside range(1.000,10000000.000). Suggest 10000.000)"},
    {"ParametersWithALightMass",
     [](const fs::path& g) { std::ofstream(g / kTruckParameters, std::ios::app) << "\n[Chassis]\nMass=50\n"; },
     kTruckParameters,
     "it fails its check (WARNING: Chassis.Mass(50.000000) outside range(100.000,200000.000). Suggest 10000.000)"},
    // Values that build a machine that cannot be driven are refused under the key the file wrote,
    // one only the builder reads included.
    {"ParametersWithoutTorque",
     [](const fs::path& g) { std::ofstream(g / kTruckParameters, std::ios::app) << "\n[Engine]\nTorque=0\n"; },
     kTruckParameters,
     "it fails its check (ERROR: Engine.Torque(0.000000) An engine without torque cannot move the machine)"},
    {"ParametersWithANaNOnlyTheBuilderReads",
     [](const fs::path& g) { std::ofstream(g / kTruckParameters, std::ios::app) << "\n[Wheel]\nWheel1Width=nan\n"; },
     kTruckParameters, "it fails its check (Key[Wheel:Wheel1Width] - not a finite number)"},
    // Maps the jobsite's script names that cannot be laid on its ground, and a prop model it names.
    {"TreesMapOfOnePixel", [](const fs::path& g) { WriteBytes(g / kMaps / "trees.bmp", bftest::GreyBmp(1, 1, 24)); },
     "Resources\\Levels\\TrainingYard\\trees.bmp", "it is 1 x 1 pixels; a placement map is 2 to 4096 pixels a side"},
    {"PropsMapOf8193Pixels",
     [](const fs::path& g) {
         const std::vector<std::uint8_t> head = bftest::GreyBmp(2, 2, 24);
         std::vector<std::uint8_t> header(head.begin(), head.begin() + 14 + 40);
         header[18] = header[22] = 0x01;
         header[19] = header[23] = 0x20;
         WriteSparse(g / kMaps / "props.bmp", header, header.size() + 24580ull * 8193ull);
     },
     "Resources\\Levels\\TrainingYard\\props.bmp", "it is larger than 67108864 bytes"},
    {"PropsMapOfOtherGround",
     [](const fs::path& g) { WriteBytes(g / kMaps / "props.bmp", bftest::GreyBmp(64, 300, 24)); },
     "Resources\\Levels\\TrainingYard\\props.bmp",
     "it is 64 x 300 pixels, its ground's height map 129 x 129; a placement map is drawn at its height map's size "
     "(half to twice it a side)"},
    {"DigMapOnePixelShort", [](const fs::path& g) { WriteBytes(g / kMaps / "dig.bmp", bftest::GreyBmp(128, 129, 8)); },
     "Resources\\Levels\\TrainingYard\\dig.bmp", "it is 128 x 129 pixels; its ground's height map is 129 x 129"},
    {"DigMapOf24Bits", [](const fs::path& g) { WriteBytes(g / kMaps / "dig.bmp", bftest::GreyBmp(129, 129, 24)); },
     "Resources\\Levels\\TrainingYard\\dig.bmp", "it is a 24-bit image; a dig map is 8-bit"},
    {"DigMapMissing", [](const fs::path& g) { fs::remove(g / kMaps / "dig.bmp"); },
     "Resources\\Levels\\TrainingYard\\dig.bmp", "the file is missing"},
    {"ForceLodMapOfOtherSize",
     [](const fs::path& g) { WriteBytes(g / kMaps / "forcelod.bmp", bftest::GreyBmp(129, 130, 8)); },
     "Resources\\Levels\\TrainingYard\\forcelod.bmp", "it is 129 x 130 pixels; its ground's height map is 129 x 129"},
    {"PropModelMissing", [](const fs::path& g) { fs::remove(g / "Resources/Levels/Models/wood_crate.qmf"); },
     "Resources\\Levels\\Models\\wood_crate.qmf", "the file is missing"},
};

INSTANTIATE_TEST_SUITE_P(Files, JobsiteFaults, ::testing::ValuesIn(Faults),
                         [](const auto& info) { return std::string(info.param.name); });

// A machine model that holds nothing, or stops inside its objects, is refused for that and not for
// the chassis it lacks; the reader names the file once more with what it found. (A model read once
// is kept for the run, so the job is not begun again here.)
class MachineModelFaults : public MissionPlay, public ::testing::WithParamInterface<Fault>
{
};

TEST_P(MachineModelFaults, LeaveNoJobsiteAndSayWhy)
{
    const Fault& f = GetParam();
    f.damage(dir.Path());
    qw::DiagnosticsCapture capture;
    EXPECT_EQ(Begin(Detail(kTraining)), nullptr);
    EXPECT_EQ(missions.GetStartFailure(),
              std::string("The jobsite could not be built: ") + f.file + ": " + f.cause + ".");
    EXPECT_LE(LinesNaming(capture.output, f.file), 2) << capture.output;
    EXPECT_EQ(levels.GetCurrentLevel(), nullptr);
    EXPECT_EQ(missions.GetMission(), nullptr);
}

Fault ModelFaults[] = {
    {"MachineModelEmpty", [](const fs::path& g) { WriteBytes(g / kTruckModel, {}); }, kTruckModel, "it is empty"},
    {"MachineModelCutShort",
     [](const fs::path& g) { fs::resize_file(g / kTruckModel, fs::file_size(g / kTruckModel) / 2); }, kTruckModel,
     "it is damaged or cut short"},
};

INSTANTIATE_TEST_SUITE_P(Files, MachineModelFaults, ::testing::ValuesIn(ModelFaults),
                         [](const auto& info) { return std::string(info.param.name); });

struct MissingAsset
{
    const char* name;
    std::function<void(const fs::path& game)> damage;
    const char* file; // named once in the log
};

void PrintTo(const MissingAsset& m, std::ostream* out)
{
    *out << m.name;
}

class MissingAssets : public MissionPlay, public ::testing::WithParamInterface<MissingAsset>
{
};

TEST_P(MissingAssets, AreNamedOnceAndTheJobStarts)
{
    const MissingAsset& m = GetParam();
    m.damage(dir.Path());
    qw::DiagnosticsCapture capture;
    ASSERT_NE(Begin(Detail(kTraining)), nullptr) << scripts->AllErrors();
    EXPECT_TRUE(missions.GetStartFailure().empty());
    EXPECT_EQ(LinesNaming(capture.output, m.file), 1) << capture.output;
}

MissingAsset Assets[] = {
    {"ColourMap", [](const fs::path& g) { fs::remove(g / kMaps / "colour.bmp"); },
     "Resources\\Levels\\TrainingYard\\colour.bmp"},
    // The props and the world's edge are models of this folder; each model is named once however
    // many props stand on the map.
    // The world's edge is a model of the game's own, named by no script; it is named once.
    {"BarrierModel", [](const fs::path& g) { fs::remove(g / "Resources/Levels/Models/world_barrier.qmf"); },
     "world_barrier.qmf"},
};

INSTANTIATE_TEST_SUITE_P(Files, MissingAssets, ::testing::ValuesIn(Assets),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace contenttest
