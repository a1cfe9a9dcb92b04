// The engine's shut-down, in a program of its own so that the interpreter finalises with nothing
// else of the process around: the scripts clean up first, then every script object the program
// holds is released, and only then does the interpreter finalise. Markers that script objects
// write as they go prove the order.

#include "tests/game/scripting/ScriptFixture.h"

namespace bftest {
namespace {

// Writes its line to "order.txt" when the object goes.
const char* const kMarker = "class Marker:\n"
                            "    def __init__(self, text):\n"
                            "        self.text = text\n"
                            "    def __call__(self):\n"
                            "        pass\n"
                            "    def __del__(self):\n"
                            "        with open('order.txt', 'a') as out:\n"
                            "            out.write(self.text + '\\n')\n";

class Shutdown : public ScriptFixture
{
protected:
    void Prepare()
    {
        StartLikeTheGame();
        dir.Write("Levels/site.py", std::string("import Levels, atexit, qwScript\n") + kMarker +
                                        "def build():\n"
                                        "    return Marker('built level, dropped by cleanup')\n"
                                        "class Detail:\n"
                                        "    id = 1\n"
                                        "Levels.register(Detail(), build)\n"
                                        "atexit.register(lambda: Marker('interpreter finalising'))\n"
                                        "qwScript.register_function(Marker('registered callable released'))\n");
        ASSERT_TRUE(engine().CompileScript("Levels\\site.py", "Levels"));
        ASSERT_TRUE(engine().CallFunction("Levels", "createLevel", "(i)", 1));
        // An object the program holds, as the level manager holds a script-made level.
        auto* held = new py::object(Eval("sys.modules['Levels.site'].Marker('held by the program, released')"));
        engine().AddReleaseHook([held] { delete held; });
        ASSERT_TRUE(errors().empty()) << AllErrors();
    }

    std::string Order() const { return ReadFileText(dir.Path() / "order.txt"); }

    static constexpr const char* kExpected = "built level, dropped by cleanup\n"
                                             "held by the program, released\n"
                                             "registered callable released\n"
                                             "interpreter finalising\n";
};

TEST_F(Shutdown, CleansUpThenReleasesThenFinalises)
{
    Prepare();
    engine().Shutdown();
    EXPECT_FALSE(engine().IsRunning());
    EXPECT_FALSE(Py_IsInitialized());
    EXPECT_EQ(Order(), kExpected);
    EXPECT_TRUE(errors().empty()) << AllErrors();
}

TEST_F(Shutdown, TheDestructorDoesTheSameWhenShutdownNeverRan)
{
    Prepare();
    session.reset();
    EXPECT_FALSE(Py_IsInitialized());
    EXPECT_EQ(Order(), kExpected);
}

} // namespace
} // namespace bftest
