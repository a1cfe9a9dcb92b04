// The text export and the qmfdump tool against committed golden files.
//
// To rewrite the goldens after an intended change of layout, run the test with
// BF_UPDATE_GOLDENS=1 (for example `BF_UPDATE_GOLDENS=1 ctest -R test_model_file`) and review the
// change to tests/model/golden/ as a diff before committing it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

#include "model/QM_File.h"
#include "services/base/qwDiagnostics.h"
#include "tests/model/ModelTestUtil.h"
#include "tests/support/TempDir.h"
#include "tests/support/model/ModelFileFixtures.h"

namespace {

namespace fs = std::filesystem;

fs::path GoldenPath(const char* name)
{
    const char* source = std::getenv("BF_SOURCE_DIR");
    return fs::path(source ? source : ".") / "tests" / "model" / "golden" / name;
}

bool Updating()
{
    const char* v = std::getenv("BF_UPDATE_GOLDENS");
    return v && std::string(v) == "1";
}

void ExpectGolden(const char* name, const std::string& actual)
{
    const fs::path path = GoldenPath(name);
    if (Updating()) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f) << path;
        std::fwrite(actual.data(), 1, actual.size(), f);
        std::fclose(f);
        return;
    }
    ASSERT_TRUE(fs::exists(path)) << path << " is missing; run with BF_UPDATE_GOLDENS=1";
    // Compared whole so a difference shows as one diff in the failure.
    EXPECT_EQ(actual, bftest::ReadFileText(path)) << "differs from " << path;
}

std::string ExportText(QM_File& file)
{
    QM_Stream s;
    s.OpenMemoryWrite(QM_Stream::kModeText);
    EXPECT_TRUE(file.WriteText(&s));
    return s.Text();
}

// Exports the golden fixture and checks it against golden_model.txt, then spot-checks layout rules
// the golden itself would not explain, and finally checks that a binary round trip exports the
// very same text.
TEST(QM_FileGolden, TextExportEqualsItsGolden)
{
    auto fixture = bftest::MakeGoldenModel();
    const std::string text = ExportText(*fixture);
    ExpectGolden("golden_model.txt", text);

    // The shared layout rules, each visible in the export.
    EXPECT_EQ(text.rfind("*SCENE\n{\n", 0), 0u) << "nothing comes before the first record";
    EXPECT_TRUE(modeltest::HasLine(text, "\t*GEOMOBJECT"));
    EXPECT_TRUE(modeltest::HasLine(text, "\t\t\t\t*MESH_VERTEX\t0\t0.000000\t0.000000\t0.000000"));
    EXPECT_TRUE(modeltest::HasLine(text, "\t\t*LIGHT_COLOR\t0xff"));
    EXPECT_NE(text.find("*MATERIAL_TWOSIDED\n"), std::string::npos);
    EXPECT_NE(text.find("*MATERIAL_FALLOFF\tOut\n"), std::string::npos);
    EXPECT_NE(text.find("\n}\n*OBJECT_LIST\n{\n\t*COUNT\t"), std::string::npos);

    // A loaded copy exports the same text.
    QM_File loaded;
    // Header and body are read as two steps: ReadBinaryHeader must succeed before Read can see the
    // blocks that follow it.
    const auto bytes = bftest::SaveToBytes(*fixture);
    QM_Stream in;
    in.OpenMemory(bytes, QM_Stream::kModeBinary);
    ASSERT_TRUE(in.ReadBinaryHeader());
    ASSERT_TRUE(loaded.Read(&in));
    EXPECT_EQ(ExportText(loaded), text);
}

// Level zero puts no tab before the record's own lines and one before each field, so a transform
// takes 8 lines: name, brace, node name, four TM_ROW lines and the closing brace.
TEST(QM_FileGolden, NodeTransformAtLevelZero)
{
    QM_NodeTM tm = bftest::MakeNodeTM("root");
    const auto lines = modeltest::Lines(bftest::WriteText(tm, 0));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "*NODE_TM");
    EXPECT_EQ(lines[1], "{");
    EXPECT_EQ(lines[2], "\t*NODE_NAME\troot");
    EXPECT_EQ(lines[3], "\t*TM_ROW0 1.000000\t1.500000\t2.000000");
    EXPECT_EQ(lines[6], "\t*TM_ROW3 5.500000\t6.000000\t6.500000");
    EXPECT_EQ(lines[7], "}");
}

// --- The tool -------------------------------------------------------------------------------

struct ToolResult
{
    int status = -1;
    std::string out;
};

// Runs qmfdump in dir with the given arguments; standard error is dropped.
ToolResult RunTool(const fs::path& dir, const std::string& args)
{
    // The command changes into dir so relative file names in args resolve there, and QMFDUMP_PATH
    // joins the command as an adjacent string literal. Standard error goes to /dev/null, so out
    // holds standard output only.
    const std::string command = "cd '" + dir.string() + "' && '" QMFDUMP_PATH "' " + args + " 2>/dev/null";
    ToolResult r;
    std::FILE* p = popen(command.c_str(), "r");
    if (!p)
        return r;
    char buffer[4096];
    std::size_t n;
    // Everything is drained before pclose, so out is the tool's whole standard output.
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        r.out.append(buffer, n);
    const int raw = pclose(p);
    // A tool killed by a signal has no exit code and reports -1, the same as a failed popen.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

class QmfDump : public ::testing::Test
{
protected:
    // A fresh temporary folder per test holds Golden.qmf, written by the same fixture that
    // produced the golden text.
    void SetUp() override
    {
        auto fixture = bftest::MakeGoldenModel();
        ASSERT_TRUE(fixture->Save((dir_.Path() / "Golden.qmf").c_str()));
    }
    bftest::TempDir dir_;
};

TEST_F(QmfDump, TextEqualsTheExportGolden)
{
    // With no flag the tool prints the same text as --text, so both runs must match the export
    // golden.
    for (const char* args : {"Golden.qmf", "--text Golden.qmf"}) {
        ToolResult r = RunTool(dir_.Path(), args);
        EXPECT_EQ(r.status, 0) << args;
        // While updating, golden_model.txt is rewritten by the export test and not here, so
        // comparing against it is skipped.
        if (!Updating()) {
            EXPECT_EQ(r.out, bftest::ReadFileText(GoldenPath("golden_model.txt"))) << args;
        }
    }
}

TEST_F(QmfDump, IndexSummaryEqualsItsGolden)
{
    ToolResult r = RunTool(dir_.Path(), "--index Golden.qmf");
    EXPECT_EQ(r.status, 0);
    ExpectGolden("golden_model_index.txt", r.out);

    // With both flags the text export comes first and the index summary after it, byte for byte as
    // the two separate runs print them.
    ToolResult both = RunTool(dir_.Path(), "--index --text Golden.qmf");
    EXPECT_EQ(both.status, 0);
    if (!Updating()) {
        EXPECT_EQ(both.out, bftest::ReadFileText(GoldenPath("golden_model.txt")) + r.out);
    }
}

TEST_F(QmfDump, FailuresAndUsage)
{
    // Exit status 1 means the input could not be read as a model: a missing file, or a file that
    // opens but is no model. Status 2 means the command line itself is wrong: no file, an unknown
    // flag, or two files.
    dir_.Write("picture.bmp", bftest::ByteBuilder().Str("BM").U32(70).U32(0).U32(54).U32(40).Fill(0, 50).Data());
    EXPECT_EQ(RunTool(dir_.Path(), "missing.qmf").status, 1);
    EXPECT_EQ(RunTool(dir_.Path(), "picture.bmp").status, 1);
    EXPECT_EQ(RunTool(dir_.Path(), "--index picture.bmp").status, 1);
    EXPECT_EQ(RunTool(dir_.Path(), "").status, 2);
    EXPECT_EQ(RunTool(dir_.Path(), "--bogus Golden.qmf").status, 2);
    EXPECT_EQ(RunTool(dir_.Path(), "Golden.qmf Golden.qmf").status, 2);
}

// The spring keeps its type as constructed, which the export cannot write. The tool therefore
// exits 1, but the light written before the spring is already on standard output.
TEST_F(QmfDump, ExportFailureExitsOneAfterWhatItPrinted)
{
    QM_File file;
    auto list = std::make_unique<QM_ObjectList>();
    list->Append(bftest::MakeLight(false));
    auto spring = std::make_unique<QM_HavokSpring>();
    spring->name = "unset";
    list->Append(std::move(spring));
    file.SetObjectList(std::move(list));
    ASSERT_TRUE(file.Save((dir_.Path() / "spring.qmf").c_str()));
    ToolResult r = RunTool(dir_.Path(), "spring.qmf");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("*LIGHT"), std::string::npos);
}

} // namespace
