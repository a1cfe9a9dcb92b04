#include "services/base/SafeFile.h"
#include "services/base/qwDiagnostics.h"
#include "services/control/ControlBindings.h"
#include "tests/support/TempDir.h"
#include "tests/support/control/ControlFixtures.h"

#include <tinyxml2.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using bftest::Binding;
using bftest::ControlsFileText;
using qw::ControlBindings;
using qw::Input;

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
        ++n;
    return n;
}

class Bindings : public testing::Test
{
protected:
    std::string ControlsPath() const { return (dir.Path() / "Data/controls.xml").string(); }
    std::string BackupPath() const { return ControlsPath() + ".bad"; }
    void WriteControls(std::string_view text) const { dir.Write("Data/controls.xml", text); }

    bftest::TempDir dir;
    ControlBindings bindings;
};

struct Row
{
    std::size_t number; // 1-based place in the list
    const char* vehicle;
    const char* name;
    int key;
};

TEST_F(Bindings, NoFileGivesTheDefaultTableInOrder)
{
    dir.MakeDir("Data");
    bindings.LoadControls(ControlsPath());
    EXPECT_TRUE(bindings.GetControls().empty());
    bindings.AddDefaultControls();
    const auto& list = bindings.GetControls();
    ASSERT_EQ(list.size(), 58u);

    const Row rows[] = {
        {1, "Common", "Parking Brake On/Off", 82},
        {7, "Common", "Honk Horn", 57},
        {8, "DumpTruck", "Raise Bed", 73},
        {25, "Excavator", "Cab Right", 55},
        {27, "Bulldozer", "Lower Scoop", 156},
        {28, "CraneWreckingBall", "Raise Outrigger", 78},
        {37, "CraneWreckingBall", "Lower Cable", 81},
        {38, "CraneHook", "Raise Outrigger", 78},
        {47, "CraneHook", "Lower Cable", 81},
        {48, "CraneHook", "Disengage Hook", 76},
        {49, "CraneSpecialCow", "Raise Outrigger", 78},
        {58, "CraneSpecialCow", "Lower Cable", 81},
    };
    for (const Row& row : rows) {
        const qw::Control& c = *list[row.number - 1];
        EXPECT_EQ(c.vehicle, row.vehicle) << row.number;
        EXPECT_EQ(c.name, row.name) << row.number;
        EXPECT_EQ(c.input, Input(0, 0, row.key, 0)) << row.number;
    }
    // Every pair appears once.
    for (std::size_t i = 0; i < list.size(); ++i)
        for (std::size_t j = i + 1; j < list.size(); ++j)
            EXPECT_FALSE(list[i]->vehicle == list[j]->vehicle && list[i]->name == list[j]->name) << i << " " << j;
}

TEST_F(Bindings, SaveWritesBareControlElementsAndReloadsTheSameList)
{
    dir.MakeDir("Data");
    bindings.AddDefaultControls();
    bindings.SetControl("Common", "Brake", Input(1, 2, 99, 100));
    bindings.SetControl("Common", "Tag & <name>", Input(-1, 0, 2147483647, -2147483647 - 1));
    ASSERT_TRUE(bindings.SaveControls(ControlsPath()));

    const std::string text = bftest::ReadFileText(ControlsPath());
    EXPECT_EQ(text.rfind("<Control>", 0), 0u);
    EXPECT_EQ(text.find("<?xml"), std::string::npos);
    EXPECT_EQ(Count(text, "<Control>"), 59u);
    EXPECT_NE(text.find("<Input>"), std::string::npos);

    ControlBindings reloaded;
    reloaded.LoadControls(ControlsPath());
    ASSERT_EQ(reloaded.GetControls().size(), bindings.GetControls().size());
    for (std::size_t i = 0; i < bindings.GetControls().size(); ++i) {
        const qw::Control& a = *bindings.GetControls()[i];
        const qw::Control& b = *reloaded.GetControls()[i];
        EXPECT_EQ(a.vehicle, b.vehicle);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.input, b.input) << a.name;
    }
}

TEST_F(Bindings, FileBindingsWinOverTheDefaults)
{
    WriteControls(ControlsFileText({Binding("Common", "Brake", 1, 0, 17, 0)}));
    bindings.LoadControls(ControlsPath());
    bindings.AddDefaultControls();
    const auto& list = bindings.GetControls();
    ASSERT_EQ(list.size(), 58u);
    EXPECT_EQ(list[0]->name, "Brake");
    EXPECT_EQ(list[0]->input, Input(1, 0, 17, 0));
    EXPECT_EQ(bindings.GetControl("Common", "Brake"), Input(1, 0, 17, 0));
    EXPECT_EQ(list[1]->name, "Parking Brake On/Off");
}

TEST_F(Bindings, TheFileIsFoundWhateverItsLetterCaseAndSeparators)
{
    dir.Write("DATA/Controls.XML", ControlsFileText({Binding("Common", "Brake", 1, 0, 17, 0)}));
    bftest::ScopedCurrentDir cwd(dir.Path());
    bindings.LoadControls("Data\\controls.xml");
    ASSERT_EQ(bindings.GetControls().size(), 1u);
    bindings.AddDefaultControls();
    ASSERT_TRUE(bindings.SaveControls("Data\\controls.xml"));
    // The save replaces the file that was read rather than adding a second one.
    EXPECT_EQ(Count(bftest::ReadFileText(dir.Path() / "DATA/Controls.XML"), "<Control>"), 58u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "DATA"), fs::directory_iterator()), 1);
}

TEST_F(Bindings, LookUpAndSetUseTheFirstOfDuplicates)
{
    WriteControls(ControlsFileText({Binding("Common", "Brake", 0, 0, 10, 0), Binding("Common", "Brake", 0, 0, 11, 0),
                                    Binding("common", "Brake", 0, 0, 12, 0)}));
    bindings.LoadControls(ControlsPath());
    ASSERT_EQ(bindings.GetControls().size(), 3u);
    EXPECT_EQ(bindings.GetControl("Common", "Brake").code, 10);
    EXPECT_EQ(bindings.GetControl("common", "Brake").code, 12);
    EXPECT_EQ(bindings.GetControl("Common", "brake"), Input(0, 0, 0, 0));
    EXPECT_EQ(bindings.GetControl("Ventura", "Brake"), Input(0, 0, 0, 0));

    bindings.SetControl("Common", "Brake", Input(1, 1, 20, 0));
    EXPECT_EQ(bindings.GetControls()[0]->input, Input(1, 1, 20, 0));
    EXPECT_EQ(bindings.GetControls()[1]->input.code, 11);

    bindings.SetControl("Ventura", "Horn", Input(0, 0, 35, 0));
    ASSERT_EQ(bindings.GetControls().size(), 4u);
    EXPECT_EQ(bindings.GetControls().back()->vehicle, "Ventura");
    EXPECT_EQ(bindings.GetControls().back()->input.code, 35);

    // A default never replaces a binding that exists.
    bindings.AddDefaultControl("Ventura", "Horn", Input(0, 0, 1, 0));
    EXPECT_EQ(bindings.GetControl("Ventura", "Horn").code, 35);

    bindings.Clear();
    EXPECT_TRUE(bindings.GetControls().empty());
}

TEST_F(Bindings, MissingPartsAndUnknownElements)
{
    bftest::ControlFixture noInput{"Common", "Brake", {}};
    bftest::ControlFixture noNames{std::nullopt, std::nullopt, {"1", "2", "3", "4"}};
    bftest::ControlFixture partial{"DumpTruck", "Raise Bed", {"0", "0"}};
    WriteControls("<Other><Control><vehicle>Nested</vehicle></Control></Other>\n" +
                  ControlsFileText({noInput, noNames, partial}) +
                  "<Control><vehicle>X</vehicle><Extra>1</Extra><name>Y</name><Input><junk/><code>5</code></Input>"
                  "</Control><!-- a comment -->");
    bindings.LoadControls(ControlsPath());
    const auto& list = bindings.GetControls();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->name, "Brake");
    EXPECT_EQ(list[0]->input, Input());
    EXPECT_EQ(list[1]->vehicle, "");
    EXPECT_EQ(list[1]->name, "");
    EXPECT_EQ(list[1]->input, Input(1, 2, 3, 4));
    EXPECT_EQ(list[2]->input, Input());
    EXPECT_EQ(list[3]->vehicle, "X");
    EXPECT_EQ(list[3]->input, Input(0, 0, 5, 0));
}

struct UnreadableCase
{
    const char* what;
    std::string content;
};

class UnreadableControls : public Bindings, public testing::WithParamInterface<UnreadableCase>
{
};

TEST_P(UnreadableControls, DefaultsAreUsedAndTheFileIsBackedUpOnce)
{
    const std::string& original = GetParam().content;
    WriteControls(original);
    {
        qw::DiagnosticsCapture capture;
        bindings.LoadControls(ControlsPath());
        EXPECT_NE(capture.output.find("could not be read"), std::string::npos);
        EXPECT_EQ(Count(capture.output, "\n"), 1u) << capture.output;
    }
    EXPECT_TRUE(bindings.GetControls().empty());
    bindings.AddDefaultControls();
    EXPECT_EQ(bindings.GetControls().size(), 58u);
    EXPECT_FALSE(fs::exists(BackupPath()));

    ASSERT_TRUE(bindings.SaveControls(ControlsPath()));
    EXPECT_EQ(bftest::ReadFileText(BackupPath()), original);
    ControlBindings reloaded;
    reloaded.LoadControls(ControlsPath());
    EXPECT_EQ(reloaded.GetControls().size(), 58u);

    // Later saves in the run leave the backup alone.
    dir.Write("Data/controls.xml.bad", "older");
    ASSERT_TRUE(bindings.SaveControls(ControlsPath()));
    EXPECT_EQ(bftest::ReadFileText(BackupPath()), "older");
}

std::string DeepNesting()
{
    std::string s;
    for (int i = 0; i < 120; ++i)
        s += "<Control>";
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableControls,
    testing::Values(UnreadableCase{"CutOff", ControlsFileText({Binding("Common", "Brake", 1, 0, 17, 0)}).substr(0, 40)},
                    UnreadableCase{"Junk", std::string("\x01\xff\x00<<>>\x7f", 9)},
                    UnreadableCase{"Mismatched", "<Control><vehicle>Common</name></Control>"},
                    UnreadableCase{"TooDeep", DeepNesting()},
                    UnreadableCase{"TooLarge", ControlsFileText({Binding("Common", "Brake", 1, 0, 17, 0)}) +
                                                   std::string(ControlBindings::MAX_FILE_SIZE, ' ')}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return info.param.what; });

TEST_F(Bindings, AnEmptyFileIsNoBindingsAndNotBackedUp)
{
    WriteControls(" \n\t");
    {
        qw::DiagnosticsCapture capture;
        bindings.LoadControls(ControlsPath());
        EXPECT_EQ(capture.output, "");
    }
    bindings.AddDefaultControls();
    ASSERT_TRUE(bindings.SaveControls(ControlsPath()));
    EXPECT_FALSE(fs::exists(BackupPath()));
}

TEST_F(Bindings, AFailedSaveLeavesTheOldFileAsItWas)
{
    const std::string original = ControlsFileText({Binding("Common", "Brake", 1, 0, 17, 0)});
    WriteControls(original);
    bindings.LoadControls(ControlsPath());
    bindings.AddDefaultControls();
    qw::FailSafeFileWrite(1);
    EXPECT_FALSE(bindings.SaveControls(ControlsPath()));
    qw::FailSafeFileWrite(0);
    EXPECT_EQ(bftest::ReadFileText(ControlsPath()), original);

    // A folder that does not exist cannot take the file either.
    EXPECT_FALSE(bindings.SaveControls((dir.Path() / "Missing/controls.xml").string()));
}

TEST_F(Bindings, AFailedBackupKeepsTheUnreadableFile)
{
    WriteControls("<Control>");
    bindings.LoadControls(ControlsPath());
    bindings.AddDefaultControls();
    qw::FailSafeFileWrite(1);
    EXPECT_FALSE(bindings.SaveControls(ControlsPath()));
    qw::FailSafeFileWrite(0);
    EXPECT_EQ(bftest::ReadFileText(ControlsPath()), "<Control>");
    // The next save tries the backup again.
    ASSERT_TRUE(bindings.SaveControls(ControlsPath()));
    EXPECT_EQ(bftest::ReadFileText(BackupPath()), "<Control>");
}

TEST(InputXml, SaveWritesTheFourFieldsInOrder)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* element = doc.NewElement("Input");
    doc.InsertEndChild(element);
    Input(1, 2, 49, -3).Save(element);
    tinyxml2::XMLPrinter printer(nullptr, true);
    doc.Print(&printer);
    EXPECT_STREQ(printer.CStr(), "<Input><control_type>1</control_type><control_number>2</control_number>"
                                 "<code>49</code><value>-3</value></Input>");
}

struct LoadCase
{
    const char* xml;
    Input expected;
};

class InputLoad : public testing::TestWithParam<LoadCase>
{
};

TEST_P(InputLoad, BadFieldsReadZeroOneByOne)
{
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(GetParam().xml), tinyxml2::XML_SUCCESS);
    Input input(9, 9, 9, 9);
    input.Load(doc.FirstChildElement("Input"));
    EXPECT_EQ(input, GetParam().expected) << GetParam().xml;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, InputLoad,
    testing::Values(LoadCase{"<Input/>", {}},
                    LoadCase{"<Input><control_type></control_type><code> 42 </code></Input>", {0, 0, 42, 0}},
                    LoadCase{"<Input><control_type>1</control_type><control_number>2</control_number><code>17x</code>"
                             "<value>5</value></Input>",
                             {1, 2, 0, 5}},
                    LoadCase{"<Input><control_type>99999999999</control_type><code>-7</code><value>1.5</value></Input>",
                             {0, 0, -7, 0}},
                    LoadCase{"<Input><code><b>3</b></code><value>100</value><value>7</value></Input>",
                             {0, 0, 0, 100}}));

} // namespace
