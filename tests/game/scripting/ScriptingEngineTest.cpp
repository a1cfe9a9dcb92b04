// The embedded interpreter: its start, where script text goes, compiling the jobsite and mission
// scripts (broken and hostile ones too), calls into scripts, and engines in turn.

#include "tests/game/scripting/ScriptFixture.h"

#include <sys/stat.h>

#include <algorithm>

using game::qwScriptingEngine;
using game::ScriptModule;
using game::ScriptResult;

namespace bftest {
namespace {

using Engine = ScriptFixture;

// Tests the embedded Python interpreter behind qwScriptingEngine through ScriptFixture. It covers
// how the interpreter is started and isolated, and where print, stderr and uncaught errors go
// before and after handlers are installed. It also covers how CompileScript names and reports
// script files, how CallFunction reaches script functions, how SummariseError condenses
// tracebacks, and that engines run one at a time. Most tests start the engine, write scripts into
// the fixture's folder, compile them and read results back through Eval, sys.modules, outputs()
// and errors(). CompileFolder repeats the game's sorted compile loop so order-dependent checks
// match.
bool HasModule(const std::string& name)
{
    return py::module_::import("sys").attr("modules").contains(name);
}

TEST_F(Engine, StartsTheSystemInterpreterIsolatedWithTheFoldersOnThePath)
{
    // The interpreter must be the system's own 3.11 under /usr, in isolated and UTF-8 mode, with
    // bytecode writing switched off so no cache files appear beside the scripts.
    EXPECT_TRUE(Eval("sys.version_info[:2] == (3, 11)").cast<bool>());
    EXPECT_EQ(Eval("sys.base_prefix").cast<std::string>(), "/usr");
    EXPECT_EQ(Eval("sys.flags.isolated").cast<int>(), 1);
    EXPECT_EQ(Eval("sys.flags.utf8_mode").cast<int>(), 1);
    EXPECT_TRUE(Eval("sys.dont_write_bytecode").cast<bool>());
    // The folder is compared in canonical form, with symlinks and relative parts resolved, so the
    // string matches how the engine's sys.path entries are checked below.
    const std::string folder = std::filesystem::canonical(dir.Path()).string();
    EXPECT_TRUE(Eval("'" + folder + "' in sys.path").cast<bool>());
    EXPECT_TRUE(Eval("'" + folder + "/Scripts' in sys.path").cast<bool>());
    // qwScript, sys and os must already be present in the globals that Run and Eval use, without
    // any import by the test.
    for (const char* name : {"qwScript", "sys", "os"})
        EXPECT_TRUE(Eval(std::string("'") + name + "' in globals()").cast<bool>()) << name;
    // No Python exception may stay pending once a test is done; most tests below end with this
    // check.
    EXPECT_FALSE(PyErr_Occurred());
}

// Scripts are the game's own code: they import from the game's folders and the standard library
// only, never from the folder the process happens to be in, the user's site folder or an
// environment variable.
TEST_F(Engine, ScriptsImportOnlyFromTheGameFoldersAndTheStandardLibrary)
{
    // An empty entry or '.' would let imports resolve against the current working directory, which
    // the chdir check below depends on being impossible.
    EXPECT_FALSE(Eval("'' in sys.path or '.' in sys.path").cast<bool>());
    EXPECT_FALSE(Eval("any('site-packages' in p or 'dist-packages' in p for p in sys.path)").cast<bool>());
    EXPECT_EQ(Eval("sys.flags.no_user_site").cast<int>(), 1);
    EXPECT_EQ(Eval("sys.flags.ignore_environment").cast<int>(), 1);
    // stray.py sits in a folder that is on no sys.path entry, so only a lookup relative to the
    // working directory could find it.
    dir.Write("elsewhere/stray.py", "reached = True\n");
    // Raises runs the statements and expects ImportError; the chdir changes the working directory
    // of the whole test process.
    EXPECT_TRUE(Raises("import os\n    os.chdir('elsewhere')\n    import stray", "ImportError"));
    // The chdir above applies to the test process, so going back up restores the working directory
    // for the tests that follow.
    ASSERT_TRUE(Run("os.chdir('..')\n"));
    EXPECT_FALSE(PyErr_Occurred());
}

// The place where Routing expects a piece of script text to appear.
enum class Where
{
    // The engine's diagnostic output, read through capture; text goes there while no handlers are
    // set.
    DebuggerOutput,
    OutputHandler,
    ErrorHandler,
};

// One routing scenario: name becomes the test name, handlers says whether RecordText runs before
// source, and text must be found in the place given by where.
struct RoutingCase
{
    const char* name;
    bool handlers;
    const char* source;
    Where where;
    const char* text;
};

class Routing : public ScriptFixture, public ::testing::WithParamInterface<RoutingCase>
{
};

TEST_P(Routing, TextReachesItsPlace)
{
    const RoutingCase& c = GetParam();
    // InstallShippedScripts and DefinePlus must come before ImportMain, which loads the shipped
    // Main script; the test stops if that import fails.
    InstallShippedScripts();
    DefinePlus();
    ASSERT_TRUE(engine().ImportMain());
    // Without this call no output or error handler exists, so everything falls back to the
    // captured diagnostic output.
    if (c.handlers)
        RecordText();
    // The result is not checked: the error cases fail by design, and only where their text went
    // matters here.
    engine().RunString(c.source);
    std::string found;
    switch (c.where) {
    case Where::DebuggerOutput:
        found = capture->output;
        break;
    case Where::OutputHandler:
        // Output pieces are joined first, because one print may reach the handler as several
        // pieces.
        for (const std::string& t : outputs())
            found += t;
        break;
    case Where::ErrorHandler:
        found = AllErrors();
        break;
    }
    // A substring search, so for example "late\n" is found even if other text surrounds it.
    EXPECT_NE(found.find(c.text), std::string::npos) << found;
    // Once handlers exist the text must go to them alone, not also to the diagnostic output.
    if (c.where != Where::DebuggerOutput) {
        EXPECT_EQ(capture->output.find(c.text), std::string::npos) << "one place only";
    }
    EXPECT_FALSE(PyErr_Occurred());
}

// Each case's name field becomes the test name; SystemExitIsOnlyAnError shows that SystemExit
// raised by a script is reported like any other exception instead of ending the process.
INSTANTIATE_TEST_SUITE_P(
    Scripts, Routing,
    ::testing::Values(
        RoutingCase{"PrintBeforeHandlers", false, "print('early')\n", Where::DebuggerOutput, "early\n"},
        RoutingCase{"PrintAfterHandlers", true, "print('late')\n", Where::OutputHandler, "late\n"},
        RoutingCase{"StderrAfterHandlers", true, "sys.stderr.write('bad\\n')\n", Where::ErrorHandler, "bad\n"},
        RoutingCase{"UncaughtErrorBeforeHandlers", false, "1/0\n", Where::DebuggerOutput, "ZeroDivisionError"},
        RoutingCase{"UncaughtErrorAfterHandlers", true, "raise KeyError('k')\n", Where::ErrorHandler, "KeyError: 'k'"},
        RoutingCase{"SystemExitIsOnlyAnError", true, "raise SystemExit(3)\n", Where::ErrorHandler, "SystemExit: 3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Engine, OutputModuleRefusesWhatItCannotUse)
{
    // RecordText installs handlers that collect what reaches outputs() and errors().
    RecordText();
    // debug_stdout hands its text to the output handler as one piece, with no line end added.
    EXPECT_TRUE(Run("qwScript.debug_stdout('direct')\n"));
    EXPECT_EQ(outputs(), (std::vector<std::string>{"direct"}));
    // The program's script errors are TypeErrors (never SystemError) and leave nothing set.
    EXPECT_TRUE(Run("try:\n    qwScript.debug_stdout(5)\nexcept TypeError:\n    ok = True\n"));
    // Bytes are refused just as an int is, and neither failure reaches the error handler, as the
    // check of errors() below confirms.
    EXPECT_TRUE(Run("try:\n    qwScript.debug_stderr(b'bytes')\nexcept TypeError:\n    ok2 = True\n"));
    EXPECT_FALSE(PyErr_Occurred());
    EXPECT_TRUE(errors().empty());

    // register_function checks that its argument is callable before anything else, and the exact
    // message is part of what scripts see.
    EXPECT_TRUE(Run("try:\n    qwScript.register_function(3)\nexcept TypeError as e:\n    message = str(e)\n"));
    EXPECT_EQ(Eval("message").cast<std::string>(), "parameter must be callable");

    // The module keeps the callable registered last, and only that one.
    EXPECT_TRUE(Run("def first(): pass\ndef second(): pass\n"
                    "before = sys.getrefcount(first)\n"
                    "qwScript.register_function(first)\n"
                    "held = sys.getrefcount(first)\n"
                    "qwScript.register_function(second)\n"
                    "after = sys.getrefcount(first)\n"
                    "secondHeld = sys.getrefcount(second)\n"));
    // Registering first adds exactly one reference to it; registering second releases that
    // reference, so after - before is 0 and a replaced callable is not kept alive by the module.
    EXPECT_EQ(Eval("held - before").cast<int>(), 1);
    EXPECT_EQ(Eval("after - before").cast<int>(), 0);
    EXPECT_EQ(Eval("secondHeld - before").cast<int>(), 1);
}

// A script path, using either separator, and the module name it must map to.
struct NameCase
{
    const char* path;
    const char* module;
};

class ModuleName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(ModuleName, FollowsThePath)
{
    EXPECT_EQ(qwScriptingEngine::ModuleNameFromPath(GetParam().path), GetParam().module);
}

// Both '\\' and '/' become dots, only a trailing ".py" is removed, and dots inside names stay:
// "Levels/Sub\\a.py" gives "Levels.Sub.a", "Levels\\noext" keeps its whole last part, and an empty
// path gives an empty name.
INSTANTIATE_TEST_SUITE_P(Paths, ModuleName,
                         ::testing::Values(NameCase{"Missions\\Mission3.py", "Missions.Mission3"},
                                           NameCase{"Levels/Sub\\a.py", "Levels.Sub.a"},
                                           NameCase{"Levels\\my.site.py", "Levels.my.site"},
                                           NameCase{"Lev.els\\a.py", "Lev.els.a"},
                                           NameCase{"Levels\\noext", "Levels.noext"},
                                           NameCase{"Levels.d/noext", "Levels.d.noext"}, NameCase{"", ""}));

// The game's compile loops: each folder listed in name order, package files skipped.
void CompileFolder(qwScriptingEngine& engine, const std::filesystem::path& root, const std::string& folder)
{
    // Every directory entry is listed, folders and symlinks included, so the filter below decides
    // what is compiled.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root / folder))
        names.push_back(entry.path().filename().string());
    // Names compare case-insensitively first; only an exact tie falls back to byte order, so
    // "A.py", then "a.py", then "b.py".
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        std::string la = a, lb = b;
        std::transform(la.begin(), la.end(), la.begin(), ::tolower);
        std::transform(lb.begin(), lb.end(), lb.begin(), ::tolower);
        // Byte order puts uppercase letters before lowercase, which decides between "A.py" and
        // "a.py".
        return la != lb ? la < lb : a < b;
    });
    // Skips names starting with "__" and names that are not longer than ".py" or do not end in it;
    // each path is built with '\\' and compiled into the folder's package.
    for (const std::string& name : names)
        if (name.rfind("__", 0) != 0 && name.size() > 3 && name.substr(name.size() - 3) == ".py")
            engine.CompileScript(folder + "\\" + name, folder);
}

TEST_F(Engine, CompilesScriptsUnderTheirModuleNames)
{
    StartLikeTheGame();
    // Each recording script appends its own __name__ to a list kept on the Levels package, so the
    // list records the order of compilation.
    const char* record = "import Levels\nLevels.order = getattr(Levels, 'order', []) + [__name__]\n";
    dir.Write("Levels/b.py", record);
    dir.Write("Levels/A.py", record);
    dir.Write("Levels/a.py", record);
    // A file starting with "__" must never be compiled; if it were, the RuntimeError would show up
    // in AllErrors().
    dir.Write("Levels/__skip.py", "raise RuntimeError('never compiled')\n");
    dir.Write("Missions/m.py", record);
    // Sub is a folder without ".py", so the loop skips it; Sub/a.py is compiled directly further
    // down.
    dir.Write("Levels/Sub/a.py", "where = __file__ if '__file__' in globals() else None\n");
    dir.Write("Levels/my.site.py", "value = 7\n");
    // Windows line ends must compile, and y being 2 proves the indented body ran.
    dir.Write("Levels/crlf.py", "x = 1\r\nif x:\r\n    y = 2\r\n");
    // An empty file still becomes a module.
    dir.Write("Levels/empty.py", "");
    CompileFolder(engine(), dir.Path(), "Levels");
    CompileFolder(engine(), dir.Path(), "Missions");
    EXPECT_EQ(AllErrors(), "");
    // "Levels.A" comes before "Levels.a" and "Levels.b" because of CompileFolder's sort, and
    // Missions follows because its folder is compiled second.
    EXPECT_EQ(Eval("Levels.order").cast<std::vector<std::string>>(),
              (std::vector<std::string>{"Levels.A", "Levels.a", "Levels.b", "Missions.m"}));
    for (const char* name : {"Levels.A", "Levels.a", "Levels.b", "Missions.m", "Levels.crlf", "Levels.empty"})
        EXPECT_TRUE(HasModule(name)) << name;
    EXPECT_FALSE(HasModule("Levels.__skip"));
    EXPECT_EQ(Eval("sys.modules['Levels.crlf'].y").cast<int>(), 2);

    // A path mixing '/' and '\\' is accepted and gives the dotted name of the nested file.
    EXPECT_TRUE(engine().CompileScript("Levels/Sub\\a.py", "Levels"));
    EXPECT_TRUE(HasModule("Levels.Sub.a"));
    // The dot inside "my.site" stays part of the module name, giving "Levels.my.site".
    EXPECT_TRUE(engine().CompileScript("Levels\\my.site.py", "Levels"));
    EXPECT_EQ(Eval("sys.modules['Levels.my.site'].value").cast<int>(), 7);

    // The code carries its file name with '/', as tracebacks show it.
    dir.Write("Levels/where.py", "def f():\n    return f.__code__.co_filename\n");
    EXPECT_TRUE(engine().CompileScript("Levels\\where.py", "Levels"));
    // The argument used '\\', yet the compiled code records "Levels/where.py".
    EXPECT_EQ(Eval("sys.modules['Levels.where'].f()").cast<std::string>(), "Levels/where.py");

    // Nothing was written beside the scripts.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path()))
        EXPECT_NE(entry.path().filename(), "__pycache__") << entry.path();
    EXPECT_FALSE(PyErr_Occurred());
}

TEST_F(Engine, InjectedFileNamesStayNames)
{
    StartLikeTheGame();
    // The name contains quotes and a statement; it must be treated only as a file and module name,
    // never run as code.
    const std::string name = "q'); raise SystemExit(3); ('";
    dir.Write("Levels/" + name + ".py", "marker = 'compiled'\n");
    EXPECT_TRUE(engine().CompileScript("Levels\\" + name + ".py", "Levels"));
    EXPECT_EQ(AllErrors(), "");
    // The lookup uses double quotes because the name itself holds single quotes.
    EXPECT_EQ(Eval("sys.modules[\"Levels." + name + "\"].marker").cast<std::string>(), "compiled");
    // Reaching this line is the proof that the process did not exit with code 3.
}

TEST_F(Engine, BrokenScriptsAreReportedWithTheirNameAndSkipped)
{
    StartLikeTheGame();
    dir.Write("Levels/a_ok.py", "fine = True\n");
    // bad.py is a folder, not a file, yet its name passes CompileFolder's ".py" filter.
    dir.Write("Levels/bad.py/inner.txt", "a folder with a script's name");
    // gone.py is a symlink whose target is never created.
    std::filesystem::create_symlink(dir.Path() / "Levels/nowhere.py", dir.Path() / "Levels/gone.py");
    // The length 13 keeps the NUL byte in the middle, which a C-string length would stop at.
    dir.Write("Levels/nul.py", std::string("x = 1\n\0y = 2\n", 13));
    // partial is set before the raise, yet the failed module must not stay in sys.modules.
    dir.Write("Levels/raises.py", "partial = 1\nraise ValueError('at import')\n");
    dir.Write("Levels/syntax.py", "x = 1\n\ndef broken(:\n    pass\n");
    // These two bytes are not valid UTF-8, so decoding the source fails.
    dir.Write("Levels/utf8.py", "text = '\xff\xfe'\n");
    dir.Write("Levels/z_ok.py", "fine = True\n");
    // a_ok sorts first and z_ok last, so both compiling shows that the failures in between do not
    // stop the loop.
    CompileFolder(engine(), dir.Path(), "Levels");

    EXPECT_TRUE(HasModule("Levels.a_ok"));
    EXPECT_TRUE(HasModule("Levels.z_ok"));
    for (const char* name :
         {"Levels.bad", "Levels.gone", "Levels.nul", "Levels.raises", "Levels.syntax", "Levels.utf8"})
        EXPECT_FALSE(HasModule(name)) << name;
    // One report per broken file in sorted compile order, so errors()[i] belongs to files[i].
    ASSERT_EQ(errors().size(), 6u) << AllErrors();
    const char* files[] = {"Levels\\bad.py",    "Levels\\gone.py",   "Levels\\nul.py",
                           "Levels\\raises.py", "Levels\\syntax.py", "Levels\\utf8.py"};
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(errors()[i].find(files[i]), std::string::npos) << errors()[i];
    EXPECT_NE(errors()[3].find("ValueError: at import"), std::string::npos) << errors()[3];
    EXPECT_NE(errors()[4].find("Levels/syntax.py\", line 3"), std::string::npos) << errors()[4];
    EXPECT_NE(errors()[5].find("UnicodeDecodeError"), std::string::npos) << errors()[5];
    EXPECT_FALSE(PyErr_Occurred());
}

// A Main that cannot serve the engine: named once, no script compiled, and the shut-down raises
// nothing (there is no cleanup() to call).
struct BrokenMain
{
    // Becomes the test name through PrintTo and the suite's name generator.
    const char* name;
    const char* source;
    const char* named; // what the one error says
};

// Makes GoogleTest print a case by its name instead of by the raw bytes of the struct.
void PrintTo(const BrokenMain& b, std::ostream* out)
{
    *out << b.name;
}

class BrokenMains : public ScriptFixture, public ::testing::WithParamInterface<BrokenMain>
{
};

TEST_P(BrokenMains, AreNamedOnceAndShutDownQuietly)
{
    const BrokenMain& b = GetParam();
    InstallShippedScripts();
    // Replaces the shipped Main.py after installation, before it is imported.
    dir.Write("Scripts/Main.py", b.source);
    DefinePlus();
    RecordText();
    // ImportMain fails both when Main lacks the functions the engine needs and when it does not
    // compile.
    EXPECT_FALSE(engine().ImportMain());
    for (const char* name : {"a", "b", "c"})
        dir.Write(std::string("Levels/") + name + ".py", "fine = True\n");
    // With a broken Main nothing is compiled, and the skipped files add no reports, so the single
    // error checked below comes from ImportMain.
    CompileFolder(engine(), dir.Path(), "Levels");
    EXPECT_FALSE(HasModule("Levels.a"));
    // Shutdown must not try to call cleanup on a Main without one; a NameError in the errors would
    // show that it did.
    engine().Shutdown();
    ASSERT_EQ(errors().size(), 1u) << AllErrors();
    EXPECT_NE(errors()[0].find(b.named), std::string::npos) << errors()[0];
    EXPECT_EQ(AllErrors().find("NameError"), std::string::npos) << AllErrors();
}

// The messages list just the missing functions, in a fixed order: Empty lacks all three and
// WithoutCleanup lacks only cleanup; Garbage fails to compile, so only its file name is checked.
BrokenMain BrokenMainCases[] = {
    {"Empty", "", "Scripts/Main.py is empty or broken: it defines no SetCompileFilename, Compile, cleanup"},
    {"WithoutCleanup", "def SetCompileFilename(name):\n    pass\ndef Compile(source):\n    return None\n",
     "Scripts/Main.py is empty or broken: it defines no cleanup"},
    {"Garbage", "\x01\x02 not python (\n", "Main.py"},
};

INSTANTIATE_TEST_SUITE_P(Scripts, BrokenMains, ::testing::ValuesIn(BrokenMainCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Script output without a line end goes to the game in pieces of at most 4 KiB, and nothing of it
// is lost or reordered.
TEST_F(Engine, OutputWithoutALineEndGoesOutInBoundedPieces)
{
    StartLikeTheGame();
    // Writes 9000 digits and 20000 x's without any line end, then "tail\nrest", and the final
    // flush pushes out "rest", which has no line end.
    ASSERT_TRUE(Run("import sys\n"
                    "for i in range(1000):\n"
                    "    sys.stdout.write('%09d' % i)\n"
                    "sys.stdout.write('x' * 20000)\n"
                    "sys.stdout.write('tail\\nrest')\n"
                    "sys.stdout.flush()\n"))
        << AllErrors();
    std::string all;
    for (const std::string& piece : outputs()) {
        // Every piece must fit in 4096 bytes, however long the unbroken run of text is.
        EXPECT_LE(piece.size(), 4096u);
        all += piece;
    }
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        char number[16];
        // Matches Python's '%09d': nine zero-padded digits plus the terminating NUL, well inside
        // the 16-byte buffer.
        std::snprintf(number, sizeof number, "%09d", i);
        expected += number;
    }
    expected += std::string(20000, 'x') + "tail\nrest";
    EXPECT_EQ(all, expected);
    // 29009 characters in all cannot arrive in a handful of pieces once each piece is capped at
    // 4096.
    EXPECT_GE(outputs().size(), 7u);
}

// What a message box says of a script error: the exception's first line, then the file and line of
// the frame it was raised in, from the traceback as the traceback module writes it.
struct SummaryCase
{
    // Label for the test name, the traceback text given in, and the summary expected back.
    const char* name;
    const char* traceback;
    const char* summary;
};

class ErrorSummary : public ::testing::TestWithParam<SummaryCase>
{
};

TEST_P(ErrorSummary, NamesTheErrorAndWhereItWasRaised)
{
    EXPECT_EQ(qwScriptingEngine::SummariseError(GetParam().traceback), GetParam().summary);
}

// The innermost "File" line gives the location, and in a chain the last traceback wins. Only the
// message's first line is kept, except that indented continuation lines, as in AWrongType, are
// kept without their indent up to the blank line. Without a frame only the message remains, and
// empty text gives an empty summary.
INSTANTIATE_TEST_SUITE_P(
    Tracebacks, ErrorSummary,
    ::testing::Values(
        SummaryCase{"OneFrame",
                    "Traceback (most recent call last):\n  File \"Missions/Job01.py\", line 12, in build\n"
                    "    raise ValueError('no crane')\nValueError: no crane\n",
                    "ValueError: no crane\nMissions/Job01.py, line 12"},
        SummaryCase{"TheInnermostFrame",
                    "Traceback (most recent call last):\n  File \"Missions/__init__.py\", line 40, in createMission\n"
                    "    return build()\n  File \"Missions/Job01.py\", line 7, in build\n    x = 1 / 0\n"
                    "        ~~^~~\nZeroDivisionError: division by zero\n",
                    "ZeroDivisionError: division by zero\nMissions/Job01.py, line 7"},
        SummaryCase{"TheLastOfAChain",
                    "Traceback (most recent call last):\n  File \"a.py\", line 1, in f\n    g()\nKeyError: 'k'\n\n"
                    "During handling of the above exception, another exception occurred:\n\n"
                    "Traceback (most recent call last):\n  File \"b.py\", line 9, in h\n    raise RuntimeError('r')\n"
                    "RuntimeError: r\n",
                    "RuntimeError: r\nb.py, line 9"},
        SummaryCase{"AMessageOfSeveralLines",
                    "Traceback (most recent call last):\n  File \"c.py\", line 3, in <module>\n    raise E()\n"
                    "E: first line\nsecond line\n",
                    "E: first line\nc.py, line 3"},
        SummaryCase{"AWrongType",
                    "Traceback (most recent call last):\n  File \"Levels/Yard.py\", line 5, in build\n"
                    "    level.SetDigMap(5)\nTypeError: SetDigMap(): incompatible function arguments. The "
                    "following argument types are supported:\n    1. (self: plus.Level, image: str) -> None\n\n"
                    "Invoked with: <plus.Level object at 0x7f>, 5\n",
                    "TypeError: SetDigMap(): incompatible function arguments. The following argument types are "
                    "supported:\n1. (self: plus.Level, image: str) -> None\nLevels/Yard.py, line 5"},
        SummaryCase{"NoFrame", "SystemError: lost its frame\n", "SystemError: lost its frame"},
        SummaryCase{"NoText", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorSummaryLength, AVeryLongLineIsCut)
{
    // A 5000-character message on a single line.
    const std::string message(5000, 'm');
    const std::string summary = qwScriptingEngine::SummariseError(
        "Traceback (most recent call last):\n  File \"d.py\", line 2, in f\n    raise E()\nE: " + message + "\n");
    // The summary is cut below 300 characters, yet it still begins with the message and ends with
    // the full location, so the cut falls inside the message.
    EXPECT_LT(summary.size(), 300u);
    EXPECT_EQ(summary.rfind("E: mmm", 0), 0u);
    EXPECT_EQ(summary.substr(summary.size() - 12), "d.py, line 2");
}

TEST_F(Engine, CompileWarningsAreOutputNotErrors)
{
    StartLikeTheGame();
    // Each compiles, and the compiler warns about it.
    dir.Write("Levels/subscript.py", "value = [1[10] for _ in ()]\n");
    // A number written directly before a keyword, which the compiler warns about but accepts.
    dir.Write("Levels/literal.py", "check = 1if True else 2\n");
    // "\\d" in a normal string literal is an invalid escape, which draws a warning but still
    // compiles.
    dir.Write("Levels/escape.py", "path = '\\d'\n");
    for (const char* name : {"subscript", "literal", "escape"})
        EXPECT_TRUE(engine().CompileScript(std::string("Levels\\") + name + ".py", "Levels")) << name;
    // Warnings neither fail the compilation nor reach the error handler; they arrive as output,
    // which is checked below.
    EXPECT_EQ(AllErrors(), "");
    std::string output;
    for (const auto& text : outputs())
        output += text;
    EXPECT_NE(output.find("SyntaxWarning"), std::string::npos) << output;
    EXPECT_FALSE(PyErr_Occurred());
}

TEST_F(Engine, CallsIntoScripts)
{
    StartLikeTheGame();
    // Registers a Detail whose id is 4 together with build; createLevel(4) below returns what
    // build returns, and an id never registered raises KeyError.
    dir.Write("Levels/site.py", "import Levels\n"
                                "def build():\n    return 'level'\n"
                                "class Detail:\n    id = 4\n"
                                "Levels.register(Detail(), build)\n");
    ASSERT_TRUE(engine().CompileScript("Levels\\site.py", "Levels"));
    // The format "(i)" packs the single int 4 as the argument tuple for Levels.createLevel.
    ScriptResult built = engine().CallFunction("Levels", "createLevel", "(i)", 4);
    ASSERT_TRUE(built);
    // reinterpret_borrow takes its own reference to the object, so the ScriptResult keeps the one
    // it holds.
    EXPECT_EQ(py::reinterpret_borrow<py::object>(built.Get()).cast<std::string>(), "level");
    EXPECT_TRUE(errors().empty());

    // A script function that raises: empty result and one report.
    EXPECT_FALSE(engine().CallFunction("Levels", "createLevel", "(i)", 99));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("KeyError: 99"), std::string::npos) << errors()[0];

    // A module that was never imported is reported, not made.
    EXPECT_FALSE(engine().CallFunction("Nowhere", "createLevel", "(i)", 1));
    // An unknown module is one report and is never created as a side effect of the call.
    ASSERT_EQ(errors().size(), 2u);
    EXPECT_NE(errors()[1].find("Nowhere"), std::string::npos);
    EXPECT_FALSE(HasModule("Nowhere"));
    // "(s)" asks for a string but receives an int, so the arguments cannot be built, and that
    // counts as the third report.
    EXPECT_FALSE(engine().CallFunction("Levels", "createLevel", "(s)", 1));
    EXPECT_EQ(errors().size(), 3u);
    EXPECT_FALSE(PyErr_Occurred());
}

TEST(EngineLife, EnginesRunInTurnAndASecondAtOnceStaysInert)
{
    for (int i = 0; i < 2; ++i) {
        // No fixture here: each round starts and finalises a real interpreter, so the second round
        // shows that an engine can start again after a shutdown.
        qwScriptingEngine engine("Scripts");
        ASSERT_TRUE(engine.IsRunning());
        // RunString returns -1 on failure and 0 on success; plus is unknown until registered, even
        // in the second round after the first engine registered it.
        EXPECT_EQ(engine.RunString("import plus\n"), -1) << "each engine starts empty";
        engine.RegisterModule("plus", [](ScriptModule& module) { module.Def("test", [] { return 3; }); });
        EXPECT_EQ(engine.RunString("import plus\nassert plus.test() == 3\n"), 0);
        {
            // Collects the diagnostic text of the refused engine.
            qw::DiagnosticsCapture capture;
            // While engine runs, a second engine stays inert and reports "already runs"; leaving
            // the scope destroys it without touching the running interpreter.
            qwScriptingEngine second("Scripts");
            EXPECT_FALSE(second.IsRunning());
            EXPECT_NE(capture.output.find("already runs"), std::string::npos);
        }
        EXPECT_TRUE(Py_IsInitialized()) << "the inert engine leaves the running one alone";
        // Shutdown finalises the interpreter, after which RunString refuses with -1.
        engine.Shutdown();
        EXPECT_FALSE(engine.IsRunning());
        EXPECT_FALSE(Py_IsInitialized());
        EXPECT_EQ(engine.RunString("x = 1\n"), -1);
    }
}

} // namespace
} // namespace bftest
