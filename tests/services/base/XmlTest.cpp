/*
 * Tests the tinyxml2 helpers. The GetXml* readers throw std::bad_cast on text they refuse. The
 * qw::TryGetXml* forms return false and leave their target unchanged. The Set/AddXml* writers
 * append child elements. LoadXmlFile and SaveXmlFile go through the case-insensitive path lookup
 * and a size cap. Every case first parses its text with qw::ParseXmlText.
 */
#include "services/base/qwDiagnostics.h"
#include "services/base/qwXml.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TempDir.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <tinyxml2.h>

namespace {

struct IntCase
{
    const char* text; // the element's content
    bool ok;
    std::int32_t value;
};

class XmlIntTest : public testing::TestWithParam<IntCase>
{
};

// Each row runs through both the throwing reader and the try form, so the two must agree on what
// they accept.
TEST_P(XmlIntTest, ConvertsWholeTextOrFails)
{
    const IntCase& c = GetParam();
    tinyxml2::XMLDocument doc;
    std::string xml = std::string("<v>") + c.text + "</v>";
    ASSERT_TRUE(qw::ParseXmlText(doc, xml));
    const tinyxml2::XMLElement* v = doc.FirstChildElement("v");
    if (c.ok) {
        EXPECT_EQ(GetXmlInt(v), c.value);
    } else {
        EXPECT_THROW(GetXmlInt(v), std::bad_cast);
        try {
            GetXmlInt(v);
        } catch (const std::bad_cast& e) {
            EXPECT_STREQ(e.what(), "bad cast");
        }
    }
    // The sentinel -99 shows that a refused text leaves t untouched.
    std::int32_t t = -99;
    EXPECT_EQ(qw::TryGetXmlInt(v, t), c.ok);
    EXPECT_EQ(t, c.ok ? c.value : -99);
}

// Surrounding spaces and a sign are allowed. Empty content, and an element holding only a child
// element, read as 0. Trailing characters, an inner space, a decimal, a doubled sign and a value
// past the int32 range are refused.
INSTANTIATE_TEST_SUITE_P(Cases, XmlIntTest,
                         testing::Values(IntCase{" 42 ", true, 42}, IntCase{"42", true, 42}, IntCase{"-7", true, -7},
                                         IntCase{"+8", true, 8}, IntCase{"", true, 0}, IntCase{"42a", false, 0},
                                         IntCase{"4 2", false, 0}, IntCase{"x", false, 0},
                                         IntCase{"99999999999", false, 0}, IntCase{"1.5", false, 0},
                                         IntCase{"+-1", false, 0}, IntCase{"<b/>", true, 0}));

struct BoolCase
{
    const char* xml; // the document; the flag is the element "v", when there is one
    bool ok;
    bool value;
};

class XmlBoolTest : public testing::TestWithParam<BoolCase>
{
};

// A missing element is passed as null. The "<other>" row shows null reads as false and counts as
// success.
TEST_P(XmlBoolTest, ReadsTheFlagsItsWriterWritesAndRefusesOtherText)
{
    const BoolCase& c = GetParam();
    tinyxml2::XMLDocument doc;
    ASSERT_TRUE(qw::ParseXmlText(doc, c.xml));
    const tinyxml2::XMLElement* v = doc.FirstChildElement("v");
    if (c.ok)
        EXPECT_EQ(GetXmlBool(v), c.value);
    else
        EXPECT_THROW(GetXmlBool(v), std::bad_cast);
    // Both starting values are tried, so leaving the target alone cannot be confused with writing
    // false.
    for (bool before : {false, true}) {
        bool t = before;
        EXPECT_EQ(qw::TryGetXmlBool(v, t), c.ok);
        EXPECT_EQ(t, c.ok ? c.value : before) << "a refused text leaves the target alone";
    }
}

// Only "0", "1" and empty content, with surrounding spaces allowed, are taken. "true", "yes", "2",
// "-1" and "1x" are refused.
INSTANTIATE_TEST_SUITE_P(Cases, XmlBoolTest,
                         testing::Values(BoolCase{"<v>1</v>", true, true}, BoolCase{"<v>0</v>", true, false},
                                         BoolCase{"<v></v>", true, false}, BoolCase{"<other>1</other>", true, false},
                                         BoolCase{"<v> 1 </v>", true, true}, BoolCase{"<v>true</v>", false, false},
                                         BoolCase{"<v>yes</v>", false, false}, BoolCase{"<v>2</v>", false, false},
                                         BoolCase{"<v>-1</v>", false, false}, BoolCase{"<v>1x</v>", false, false}));

TEST(Xml, FlagsReadBackAsWritten)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* root = AddXmlElement(&doc, "Player");
    SetXmlBool(root, "on", true);
    SetXmlBool(root, "off", false);
    EXPECT_TRUE(GetXmlBool(root->FirstChildElement("on")));
    EXPECT_FALSE(GetXmlBool(root->FirstChildElement("off")));
}

// The unsigned reader takes 4000000000, above the int32 range, but refuses -1. An empty element
// reads as 0, and a null element as "" or 0.
TEST(Xml, NumbersOfOtherTypes)
{
    tinyxml2::XMLDocument doc;
    ASSERT_TRUE(qw::ParseXmlText(doc, "<f> 2.5 </f><u>4000000000</u><n>-1</n><e/>"));
    EXPECT_EQ(GetXmlFloat(doc.FirstChildElement("f")), 2.5f);
    EXPECT_EQ(GetXmlUnsigned(doc.FirstChildElement("u")), 4000000000u);
    EXPECT_THROW(GetXmlUnsigned(doc.FirstChildElement("n")), std::bad_cast);
    EXPECT_EQ(GetXmlInt(doc.FirstChildElement("e")), 0);
    EXPECT_EQ(GetXmlText(nullptr), "");
    EXPECT_EQ(GetXmlInt(nullptr), 0);
}

// ParseXmlText must accept several elements at the top level.
TEST(Xml, SeveralTopLevelElementsReadAndWrite)
{
    // The controls file has no root element.
    tinyxml2::XMLDocument doc;
    ASSERT_TRUE(qw::ParseXmlText(doc, "<Control><name>A</name></Control>\n<Control><name>B</name></Control>\n"));
    std::vector<std::string> names;
    for (auto* c = doc.FirstChildElement("Control"); c; c = c->NextSiblingElement("Control"))
        names.push_back(GetXmlText(c->FirstChildElement("name")));
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));

    bftest::TempDir dir;
    std::string path = dir.Str() + "/Data/controls.xml";
    dir.MakeDir("Data");
    ASSERT_TRUE(qw::SaveXmlFile(doc, path));
    tinyxml2::XMLDocument back;
    // The file saved as "Data/controls.xml" is loaded back through a path with backslashes and
    // different case.
    ASSERT_TRUE(qw::LoadXmlFile(back, dir.Str() + "\\data\\Controls.XML"));
    int count = 0;
    for (auto* c = back.FirstChildElement("Control"); c; c = c->NextSiblingElement("Control"))
        ++count;
    EXPECT_EQ(count, 2);
}

TEST(Xml, WritersAppendElements)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* root = AddXmlElement(&doc, "Station");
    ASSERT_NE(root, nullptr);
    SetXmlValue(root, "directory", "Sounds\\Music\\Rock");
    SetXmlFloat(root, "frequency", 101.25f);
    SetXmlFloat(root, "third", 1.0f / 3.0f);
    SetXmlInt(root, "preset", -3);
    SetXmlBool(root, "on", true);
    // A null parent yields null from AddXmlElement and nothing from SetXmlValue.
    EXPECT_EQ(AddXmlElement(nullptr, "x"), nullptr);
    SetXmlValue(nullptr, "x", "y"); // nothing

    // The printer's second argument asks for compact output, so the text has no whitespace between
    // elements. Floats print with six significant digits: 101.25 as is, one third as 0.333333.
    // true is written as 1.
    tinyxml2::XMLPrinter p(nullptr, true);
    doc.Print(&p);
    EXPECT_STREQ(p.CStr(), "<Station><directory>Sounds\\Music\\Rock</directory><frequency>101.25</frequency>"
                           "<third>0.333333</third><preset>-3</preset><on>1</on></Station>");
}

// A file the reader does not take says why in one line; a missing one is no news.
TEST(Xml, LoadRefusesWhatIsNoSmallRegularFile)
{
    bftest::TempDir dir;
    // big.xml is MAX_XML_FILE_SIZE plus the 7 bytes of "<a></a>", so it is over the cap. fits.xml
    // comes to exactly MAX_XML_FILE_SIZE bytes and must load.
    dir.Write("big.xml", "<a>" + std::string(qw::MAX_XML_FILE_SIZE, ' ') + "</a>");
    dir.Write("fits.xml", "<a>" + std::string(qw::MAX_XML_FILE_SIZE - 7, ' ') + "</a>");
    ASSERT_TRUE(bftest::MakeHostile(dir.Path() / "fifo.xml", bftest::Hostile::Fifo));
    // Each name pairs with the reason expected in the output. none.xml has an empty reason, so its
    // only check is that nothing is written.
    for (const auto& [name, reason] : {std::pair{"big.xml", "larger than 4194304 bytes"},
                                       std::pair{"fifo.xml", "not a regular file"}, std::pair{"none.xml", ""}}) {
        qw::DiagnosticsCapture capture;
        tinyxml2::XMLDocument doc;
        EXPECT_FALSE(qw::LoadXmlFile(doc, dir.Str() + "/" + name)) << name;
        // A refused file writes exactly one line, and a missing one writes none.
        EXPECT_EQ(std::count(capture.output.begin(), capture.output.end(), '\n'), *reason ? 1 : 0) << capture.output;
        EXPECT_NE(capture.output.find(reason), std::string::npos) << capture.output;
    }
    tinyxml2::XMLDocument doc;
    EXPECT_TRUE(qw::LoadXmlFile(doc, dir.Str() + "/fits.xml"));
}

} // namespace
