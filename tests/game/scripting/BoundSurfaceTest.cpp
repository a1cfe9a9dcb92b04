// The whole interface "plus" gives the scripts, as the interpreter lists it, against the listing
// kept beside the bindings (game/scripting/bindings/PlusSurface.txt): every function, class,
// method and data member with its argument names and types. A change to the interface fails here
// until the listing is written again and plus.API_REVISION raised, so it is always deliberate.
// Every bound callable also names its arguments and says in a line what it does, and the console's
// help() shows both.

#include "tests/game/scripting/ScriptFixture.h"

#include <filesystem>
#include <fstream>
#include <ostream>

namespace bftest {
namespace {

// One line per name, classes followed by their members, indented; every line that can carry a
// docstring is checked for one, and every signature for argument names of its own.
constexpr const char* kListing = R"(
import plus

def _split(doc):
    lines = (doc or '').strip().split('\n')
    signature = lines[0]
    rest = [line.strip() for line in lines[1:] if line.strip()]
    return signature, rest

def _check(where, doc, faults, signed=True):
    signature, rest = _split(doc)
    if signed:
        if '(' not in signature:
            faults.append(where + ': no signature')
        import re
        if re.search(r'\barg\d+\s*:', signature):
            faults.append(where + ': an argument without a name: ' + signature)
        if '::' in signature:
            faults.append(where + ': a type without its script name: ' + signature)
        if len(rest) != 1:
            faults.append(where + ': not a one-line docstring: %r' % rest)
    elif len(rest) + (1 if signature else 0) != 1:
        faults.append(where + ': not a one-line docstring: %r' % doc)
    return signature

def surface():
    lines, faults = [], []
    for name in sorted(n for n in dir(plus) if not n.startswith('_')):
        value = getattr(plus, name)
        if isinstance(value, type):
            lines.append('class ' + name)
            _check(name, value.__doc__, faults, signed=False)
            for member in sorted(value.__dict__):
                item = value.__dict__[member]
                where = name + '.' + member
                if member in ('__module__', '__doc__', '__dict__', '__weakref__'):
                    continue
                if type(item).__name__ == 'wrapper_descriptor':
                    continue  # the bridge's own refusal of a class scripts cannot make
                if isinstance(item, property):
                    _check(where, item.__doc__, faults, signed=False)
                    getter = _split(item.fget.__doc__)[0]
                    kind = 'read-write' if item.fset is not None else 'read-only'
                    lines.append('    %s %s%s' % (kind, member, getter[getter.index(')') + 1:]))
                elif hasattr(item, '__func__') or callable(item):
                    lines.append('    def ' + _check(where, getattr(item, '__doc__', ''), faults))
                else:
                    lines.append('    %s = %r' % (member, item))
        elif callable(value):
            lines.append('def ' + _check(name, value.__doc__, faults))
        else:
            lines.append('%s = %r' % (name, value))
    return '\n'.join(lines) + '\n', faults
)";

// Where ctest started the test: the fixture moves into a scratch folder.
const std::filesystem::path g_startFolder = std::filesystem::current_path();

std::string ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(ScriptFixture, TheBoundSurfaceIsTheOneKeptBesideTheBindings)
{
    DefinePlus();
    ASSERT_TRUE(Run(kListing)) << AllErrors();
    const py::tuple result = Eval("surface()");
    const std::string listed = result[0].cast<std::string>();
    const auto faults = result[1].cast<std::vector<std::string>>();

    std::string faultText;
    for (const std::string& fault : faults)
        faultText += fault + "\n";
    EXPECT_TRUE(faults.empty()) << faultText;

    const char* source = std::getenv("BF_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::filesystem::path kept = std::filesystem::path(source) / "game/scripting/bindings/PlusSurface.txt";
    const std::filesystem::path written = g_startFolder / "PlusSurface.txt";
    if (listed != ReadAll(kept)) {
        std::ofstream(written, std::ios::binary) << listed;
        ADD_FAILURE() << "plus differs from " << kept << ": the interpreter's listing is in " << written
                      << "; if the change is meant, copy it over and raise API_REVISION\n"
                      << listed;
    }
}

TEST_F(ScriptFixture, HelpInTheConsoleShowsTheArgumentsAndTheDocstring)
{
    StartLikeTheGame();
    const std::size_t before = outputs().size();
    ASSERT_TRUE(Run("help(plus.Level.AddTerrain)\n")) << AllErrors();
    std::string shown;
    for (std::size_t i = before; i < outputs().size(); ++i)
        shown += outputs()[i];
    EXPECT_NE(shown.find("AddTerrain(self: plus.Level, heightMap: str, sizeX: float, height: float, sizeZ: float, "
                         "colourMap: str, detailTexture: str, lit: int, lodFlag: int, overlayTexture: str) -> None"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Builds the ground from an 8-bit height map"), std::string::npos) << shown;
    EXPECT_TRUE(errors().empty()) << AllErrors();
}

// help() of a class in the console lists the class's own methods with their arguments, and ends
// with them: the console shows the last few lines, which must not be what every bound class
// inherits from the script bridge (its __new__).
struct ClassHelp
{
    const char* name;
    const char* method; // one of its methods, as help shows its signature
};

void PrintTo(const ClassHelp& c, std::ostream* out)
{
    *out << c.name;
}

class HelpOfAClass : public ScriptFixture, public ::testing::WithParamInterface<ClassHelp>
{
};

TEST_P(HelpOfAClass, ListsItsMethods)
{
    StartLikeTheGame();
    const std::size_t before = outputs().size();
    ASSERT_TRUE(Run(std::string("help(plus.") + GetParam().name + ")\n")) << AllErrors();
    std::string shown;
    for (std::size_t i = before; i < outputs().size(); ++i)
        shown += outputs()[i];
    EXPECT_NE(shown.find(GetParam().method), std::string::npos) << shown;
    EXPECT_EQ(shown.find("__new__"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("pybind11_object:"), std::string::npos) << shown;
    EXPECT_TRUE(errors().empty()) << AllErrors();
}

INSTANTIATE_TEST_SUITE_P(
    Plus, HelpOfAClass,
    ::testing::Values(ClassHelp{"Level", "AddTerrain(self: plus.Level, heightMap: str"},
                      ClassHelp{"Mission",
                                "ZoneEvent(self: plus.Mission, object: object, zoneId: int, direction: int)"},
                      ClassHelp{"MissionDetail", "hard_accuracyfail"}, ClassHelp{"Vehicle", "Vehicle"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bftest
