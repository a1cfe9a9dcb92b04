// The in-game display's music radio over five fixture stations: the switch, the preset boxes, the
// station buttons and the frequency, with the music the display asks for recorded.

#include "gui/widgets/guiCheckBox.h"
#include "gui/widgets/guiOptionGroup.h"
#include "services/sound/StationManager.h"
#include "tests/game/display/DisplayFixture.h"
#include "tests/support/audio/AudioWriter.h"

namespace displaytest {
namespace {

using game::GameWindow;

// Five stations, preset n on "Music\Radio<n>" at "9n.n FM", each folder with one generated track.
class RadioTest : public DisplayTest
{
protected:
    // Builds five station folders, each holding one generated tone, writes an XML list naming them
    // and loads it; the size assert stops the test at setup if the list did not parse to five
    // stations.
    void SetUp() override
    {
        DisplayTest::SetUp();
        std::string xml;
        // n runs 1 to 5 so that each preset number matches the box named "station n" that Box
        // looks up.
        for (int n = 1; n <= 5; ++n) {
            const std::string folder = "Music/Radio" + std::to_string(n);
            // The folder is created first because the tone is written inside it.
            std::filesystem::create_directories(dir.Path() / folder);
            ASSERT_TRUE(bftest::WriteTone(dir.Path() / folder / "track.wav", {}));
            // For n = 3 this line reads directory "Music\Radio3", frequency "93.3 FM", preset 3;
            // the directory string is the same one Playing(n) puts in the expected music call.
            xml += "<Station><directory>" + Folder(n) + "</directory><frequency>" + Frequency(n) +
                   "</frequency><preset>" + std::to_string(n) + "</preset></Station>\n";
        }
        dir.Write("Data/Stations.xml", xml);
        stations = std::make_unique<StationManager>();
        stations->Load((dir.Path() / "Data/Stations.xml").string());
        ASSERT_EQ(stations->GetStations().size(), 5u);
    }
    static std::string Folder(int n) { return "Music\\Radio" + std::to_string(n); }
    // The digit appears twice: n = 2 gives "92.2 FM", which is the text expected in the
    // "frequency" box.
    static std::string Frequency(int n) { return "9" + std::to_string(n) + "." + std::to_string(n) + " FM"; }
    // The recorded call for a station's music, e.g. "music Music\Radio1" for preset 1.
    static std::string Playing(int n) { return "music " + Folder(n); }

    // A career job's display with its panels where the mouse reaches them.
    GameWindow* StartJob()
    {
        // The panels are brought where the mouse reaches them so that ClickButton can press the
        // radio buttons.
        GameWindow* hud = Start(GameWindow::kCareer);
        if (hud)
            PanelsInView(*hud);
        return hud;
    }
    guiCheckBox* Box(GameWindow& hud, int n)
    {
        // Returns null when the layout has no such box; Checked and Enabled skip missing boxes.
        return Child<guiCheckBox>(hud, ("station " + std::to_string(n)).c_str());
    }
    // The numbers of the checked and of the enabled preset boxes.
    std::vector<int> Checked(GameWindow& hud)
    {
        // Numbers are collected in ascending order, so tests compare them with sorted literals
        // such as {1, 2, 3, 4, 5}.
        std::vector<int> out;
        for (int n = 1; n <= 5; ++n)
            if (Box(hud, n) && Box(hud, n)->IsChecked())
                out.push_back(n);
        return out;
    }
    std::vector<int> Enabled(GameWindow& hud)
    {
        std::vector<int> out;
        for (int n = 1; n <= 5; ++n)
            if (Box(hud, n) && Box(hud, n)->GetState() != guiButton::kDisabled)
                out.push_back(n);
        return out;
    }

    std::unique_ptr<StationManager> stations;
};

TEST_F(RadioTest, TheDisplayIsBuiltWithTheLayoutsRadioOff)
{
    GameWindow* hud = StartJob();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(Child<guiCheckBox>(*hud, "music on/off"), nullptr);
    EXPECT_FALSE(Child<guiCheckBox>(*hud, "music on/off")->IsChecked());
    // With the radio switch off, no preset box can be picked.
    EXPECT_TRUE(Enabled(*hud).empty());
    EXPECT_EQ(Text(*hud, "frequency"), "");
    // The layout's chosen box is the one the radio comes back to.
    EXPECT_EQ(hud->Panels().GetStationPreset(), 1);
    EXPECT_TRUE(sound.calls.empty());
}

TEST_F(RadioTest, TheRadioComesBackOnTheLastCheckedPreset)
{
    GameWindow* hud = StartJob();
    ASSERT_NE(hud, nullptr);
    // The first switch-on plays the layout's chosen preset 1 and enables all five boxes.
    ClickButton(*hud, "music on/off");
    EXPECT_EQ(sound.calls, std::vector<std::string>{Playing(1)});
    EXPECT_EQ(Enabled(*hud), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Checked(*hud), std::vector<int>{1});
    EXPECT_EQ(Text(*hud, "frequency"), Frequency(1));

    sound.calls.clear();
    ClickButton(*hud, "station 2");
    EXPECT_EQ(sound.calls, std::vector<std::string>{Playing(2)});
    EXPECT_EQ(Text(*hud, "frequency"), Frequency(2));
    ClickButton(*hud, "station 3");
    EXPECT_EQ(Checked(*hud), std::vector<int>{3});
    EXPECT_EQ(Text(*hud, "frequency"), Frequency(3));

    sound.calls.clear();
    // Switching off records one stop and clears the frequency, but GetStationPreset keeps 3, the
    // preset the next switch-on plays again.
    ClickButton(*hud, "music on/off");
    EXPECT_EQ(sound.calls, std::vector<std::string>{"stop music"});
    EXPECT_EQ(Text(*hud, "frequency"), "");
    EXPECT_EQ(hud->Panels().GetStationPreset(), 3);
    EXPECT_TRUE(Enabled(*hud).empty());

    sound.calls.clear();
    ClickButton(*hud, "music on/off");
    EXPECT_EQ(sound.calls, std::vector<std::string>{Playing(3)});
    EXPECT_EQ(Checked(*hud), std::vector<int>{3});
    EXPECT_EQ(Text(*hud, "frequency"), Frequency(3));
}

TEST_F(RadioTest, TheStationButtonsWrapAroundTheList)
{
    GameWindow* hud = StartJob();
    ASSERT_NE(hud, nullptr);
    ClickButton(*hud, "music on/off");
    ClickButton(*hud, "station 5");
    sound.calls.clear();
    // From preset 5, "music down" wraps to preset 1, and "music up" then wraps back to 5.
    ClickButton(*hud, "music down");
    EXPECT_EQ(sound.calls, std::vector<std::string>{Playing(1)});
    EXPECT_EQ(Checked(*hud), std::vector<int>{1});
    EXPECT_EQ(Text(*hud, "frequency"), Frequency(1));
    ClickButton(*hud, "music up");
    EXPECT_EQ(sound.calls.back(), Playing(5));
    EXPECT_EQ(Checked(*hud), std::vector<int>{5});
    // The buttons play nothing while the radio is off (the switch's box reports itself again as
    // the pointer leaves it, which only stops the music once more).
    ClickButton(*hud, "music on/off");
    sound.calls.clear();
    ClickButton(*hud, "music down");
    // Zero or more calls pass, provided every one is a stop.
    for (const std::string& call : sound.calls)
        EXPECT_EQ(call, "stop music");
    EXPECT_EQ(Text(*hud, "frequency"), "");
}

TEST_F(RadioTest, PausingOpeningAndClosingTheDisplayFollowTheRadio)
{
    GameWindow* hud = StartJob();
    ASSERT_NE(hud, nullptr);
    ClickButton(*hud, "music on/off");
    sound.calls.clear();
    // A pause and an unpause record a stop and a resume rather than a fresh start; showing the
    // display again restarts preset 1, and hiding it switches to the interface music.
    hud->SetPaused(true, true);
    hud->SetPaused(false, true);
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"stop music", "resume music"}));
    sound.calls.clear();
    hud->Show(true);
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"stop music", Playing(1)}));
    sound.calls.clear();
    hud->Show(false);
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"stop music", "music Sounds\\Music\\Interface"}));
}

TEST_F(RadioTest, WithoutStationsTheRadioStaysSilent)
{
    // The replacement manager loads a file that was never written, so it holds no stations; after
    // that no radio control records any call and the frequency stays blank.
    stations.reset();
    stations = std::make_unique<StationManager>();
    stations->Load((dir.Path() / "Data/Missing.xml").string());
    GameWindow* hud = StartJob();
    ASSERT_NE(hud, nullptr);
    ClickButton(*hud, "music on/off");
    ClickButton(*hud, "music down");
    ClickButton(*hud, "station 2");
    EXPECT_TRUE(sound.calls.empty());
    EXPECT_EQ(Text(*hud, "frequency"), "");
}

} // namespace
} // namespace displaytest
