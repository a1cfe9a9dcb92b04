#pragma once
// A running scripting engine in a fresh working folder, with the text it reports recorded: the
// output and error handlers keep every text, and the debugger output is captured too.

#include "game/scripting/LevelApi.h"
#include "game/scripting/ScriptApi.h"
#include "game/scripting/ScriptModule.h"
#include "game/scripting/qwScriptingEngine.h"
#include "services/base/qwDiagnostics.h"
#include "services/files/qwFileManager.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <pybind11/eval.h>
#include <pybind11/stl.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bftest {

namespace py = pybind11;

class ScriptFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        capture = std::make_unique<qw::DiagnosticsCapture>();
        engine = std::make_unique<qwScriptingEngine>("Scripts");
        ASSERT_TRUE(engine->IsRunning());
    }

    void TearDown() override
    {
        engine.reset();
        delete qwSingleton<qwFileManager>::GetInstance();
        capture.reset();
    }

    // The handlers keep what they are given.
    void RecordText()
    {
        engine->SetOutputHandler([this](const std::string& text) {
            outputs.push_back(text);
            return true;
        });
        engine->SetErrorHandler([this](const std::string& text) {
            errors.push_back(text);
            return true;
        });
    }

    // The shipped Main and the two packages, as the game's data tree has them.
    void InstallShippedScripts()
    {
        const std::filesystem::path data = std::filesystem::path(std::getenv("BF_SOURCE_DIR")) / "data";
        for (const char* file : {"Scripts/Main.py", "Levels/__init__.py", "Missions/__init__.py"})
            dir.Write(file, ReadFileText(data / file));
    }

    // "plus" as the game defines it, without the application's own two functions.
    void DefinePlus()
    {
        engine->RegisterModule("plus", [](ScriptModule& module) {
            RegisterScriptApi(module);
            RegisterLevelApi(module);
            RegisterMissionApi(module);
        });
    }

    // The shipped scripts, "plus", and Main imported, with the handlers recording.
    void StartLikeTheGame()
    {
        InstallShippedScripts();
        DefinePlus();
        ASSERT_TRUE(engine->ImportMain());
        RecordText();
    }

    // The value of an expression in the main module.
    static py::object Eval(const std::string& expression)
    {
        py::object globals = py::module_::import("__main__").attr("__dict__");
        return py::eval(expression, globals);
    }
    // Runs statements in the main module; false (with the error reported) when they raised.
    bool Run(const std::string& source) { return engine->RunString(source) == 0; }

    // All error text so far, joined.
    std::string AllErrors() const
    {
        std::string all;
        for (const std::string& e : errors)
            all += e;
        return all;
    }

    TempDir dir;
    ScopedCurrentDir cwd{dir.Path()};
    std::unique_ptr<qw::DiagnosticsCapture> capture;
    std::unique_ptr<qwScriptingEngine> engine;
    std::vector<std::string> outputs;
    std::vector<std::string> errors;
};

} // namespace bftest
