/*
 * Tests how StationManager loads a station list from an XML file and steps through it. Each test
 * writes the file into a temporary folder, loads it from there, and then checks several things:
 * which station is current after loading, how NextStation and PreviousStation wrap around, how
 * presets pick a station, and what remains after a bad entry or an unusable file.
 */
#include "services/sound/StationManager.h"

#include "services/base/qwDiagnostics.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Builds one Station element with its directory, frequency and preset children, inserting the
// values unescaped; tests join several of these to make a file.
std::string StationXml(const std::string& folder, const std::string& frequency, const std::string& preset)
{
    return "<Station><directory>" + folder + "</directory><frequency>" + frequency + "</frequency><preset>" + preset +
           "</preset></Station>\n";
}

class StationManagerTest : public testing::Test
{
protected:
    // Writes "Data/Stations.xml" and loads it the way Init does, from the working folder.
    void Load(const std::string& text, bool write = true)
    {
        if (write)
            dir.Write("Data/Stations.xml", text);
        // The load path is relative, so the working folder must be the temporary one; the scoped
        // change restores the old folder when Load returns.
        bftest::ScopedCurrentDir cwd(dir.Path());
        stations.Load("Data/Stations.xml");
    }

    bftest::TempDir dir;
    StationManager stations;
};

TEST_F(StationManagerTest, LoadSelectsPresetOne)
{
    // The preset " 1 " still counts as 1 despite its spaces, and Jazz becomes current rather than
    // News, the later station that also claims preset 1.
    Load(StationXml("Music\\Rock", "98.1 FM", "2") + StationXml("Music\\Jazz", "101.5 FM", " 1 ") +
         StationXml("Music\\News", "AM 720", "1"));
    ASSERT_EQ(stations.GetStations().size(), 3u);
    EXPECT_EQ(stations.GetCurrentDirectory(), "Music\\Jazz");
    EXPECT_EQ(stations.GetCurrentFrequency(), "101.5 FM");
    // From Jazz at index 1, Next goes to News at index 2 and then wraps round to Rock at index 0.
    EXPECT_EQ(stations.NextStation(), "Music\\News");
    EXPECT_EQ(stations.NextStation(), "Music\\Rock");
    EXPECT_EQ(stations.GetCurrentFrequency(), "98.1 FM");
    // From Rock at index 0, Previous wraps round to the last entry.
    EXPECT_EQ(stations.PreviousStation(), "Music\\News");
    EXPECT_EQ(stations.SelectPreset(2), "Music\\Rock");
    // No station has preset 9, so the current station stays Rock and its folder is returned.
    EXPECT_EQ(stations.SelectPreset(9), "Music\\Rock");
    EXPECT_EQ(stations.GetPreset("Music\\Jazz"), 1);
    EXPECT_EQ(stations.GetPreset("music\\jazz"), 0); // folders compare exactly
    EXPECT_EQ(stations.GetPreset("Music\\Classical"), 0);
}

TEST_F(StationManagerTest, WithoutPresetOneNoStationIsCurrentUntilStepped)
{
    // Neither station has preset 1, so nothing is current, and Next starts at the first entry.
    Load(StationXml("a", "1", "2") + StationXml("b", "2", "3"));
    EXPECT_EQ(stations.GetCurrentDirectory(), "");
    EXPECT_EQ(stations.NextStation(), "a");
    // A fresh manager also has no current station, so Previous starts at the last entry and then
    // wraps round.
    StationManager other;
    {
        bftest::ScopedCurrentDir cwd(dir.Path());
        other.Load("Data/Stations.xml");
    }
    EXPECT_EQ(other.PreviousStation(), "b");
    EXPECT_EQ(other.PreviousStation(), "a");
    EXPECT_EQ(other.PreviousStation(), "b");
}

TEST_F(StationManagerTest, StationsSharingAFolderStepFromTheFirstOfThem)
{
    Load(StationXml("x", "1", "1") + StationXml("shared", "2", "2") + StationXml("shared", "3", "3") +
         StationXml("z", "4", "4"));
    // Preset 3 selects the second "shared" entry, the one with frequency 3.
    EXPECT_EQ(stations.SelectPreset(3), "shared");
    EXPECT_EQ(stations.GetCurrentFrequency(), "3");
    // Stepping finds the current station by folder, which matches index 1; Next then lands on
    // index 2, the same station again.
    EXPECT_EQ(stations.NextStation(), "shared"); // the one after the first "shared"
    EXPECT_EQ(stations.GetCurrentFrequency(), "3");
    EXPECT_EQ(stations.NextStation(), "shared");
    EXPECT_EQ(stations.SelectPreset(4), "z");
    // From z, the last entry, Next wraps round to x.
    EXPECT_EQ(stations.NextStation(), "x");
}

TEST_F(StationManagerTest, ABadPresetLeavesTheStationWithoutOne)
{
    qw::DiagnosticsCapture capture;
    // "1x" is not accepted as a preset, so second is the one that becomes current; the bare
    // station still loads with an empty frequency and preset 0.
    Load(StationXml("first", "1", "1x") + StationXml("second", "2", "1") +
         "<Station><directory>bare</directory></Station>");
    ASSERT_EQ(stations.GetStations().size(), 3u);
    EXPECT_EQ(stations.GetPreset("first"), 0);
    EXPECT_EQ(stations.GetCurrentDirectory(), "second");
    EXPECT_EQ(stations.GetStations()[2].frequency, "");
    EXPECT_EQ(stations.GetStations()[2].preset, 0);
    // The diagnostic about the bad preset names the station's folder.
    EXPECT_NE(capture.output.find("first"), std::string::npos);
}

// The name becomes the test's suffix; when write is false, no file is created at all.
struct BadFileCase
{
    const char* name;
    const char* text;
    bool write;
};

class StationBadFileTest : public StationManagerTest, public testing::WithParamInterface<BadFileCase>
{
};

TEST_P(StationBadFileTest, LeavesNoStationsAndEveryOperationGivesEmpty)
{
    Load(GetParam().text, GetParam().write);
    EXPECT_TRUE(stations.GetStations().empty());
    EXPECT_EQ(stations.NextStation(), "");
    EXPECT_EQ(stations.PreviousStation(), "");
    EXPECT_EQ(stations.SelectPreset(1), "");
    EXPECT_EQ(stations.GetPreset(""), 0);
    EXPECT_EQ(stations.GetCurrentFrequency(), "");
}

// The Binary text becomes a std::string at its first NUL, so only the bytes before it are written;
// OtherElements uses a root element other than Station.
INSTANTIATE_TEST_SUITE_P(Files, StationBadFileTest,
                         testing::Values(BadFileCase{"Missing", "", false}, BadFileCase{"Empty", "", true},
                                         BadFileCase{"Malformed", "<Station><directory>a</directory><preset>1</preset>",
                                                     true},
                                         BadFileCase{"Binary", "\x01\xff\xfe<\x00\x00>", true},
                                         BadFileCase{"OtherElements", "<Radio><directory>a</directory></Radio>", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
