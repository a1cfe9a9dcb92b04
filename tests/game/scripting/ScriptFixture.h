#pragma once
// A running scripting engine with the text it reports recorded (the output and error handlers keep
// every text), alone in a fresh working folder with the debugger output captured (ScriptFixture) or
// beside the services a test builds (ScriptSession).

#include "game/scripting/ScriptModule.h"
#include "game/scripting/bindings/Bindings.h"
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

using game::qwScriptingEngine;

namespace bftest {

namespace py = pybind11;

// A running engine with the text it reports recorded. Made after the services it needs and gone
// before them.
class ScriptSession
{
public:
    ScriptSession() : engine(std::make_unique<qwScriptingEngine>("Scripts")) {}
    ~ScriptSession() { engine.reset(); }
    ScriptSession(const ScriptSession&) = delete;
    ScriptSession& operator=(const ScriptSession&) = delete;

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
    static void InstallShippedScripts(const TempDir& dir)
    {
        const std::filesystem::path data = std::filesystem::path(std::getenv("BF_SOURCE_DIR")) / "data";
        for (const char* file : {"Scripts/Main.py", "Levels/__init__.py", "Missions/__init__.py"})
            dir.Write(file, ReadFileText(data / file));
    }

    // "plus" as the game defines it.
    void DefinePlus() { engine->RegisterModule("plus", &RegisterPlusModule); }

    // The shipped scripts, "plus", and Main imported, with the handlers recording; "plus" is
    // imported into the main module.
    bool StartLikeTheGame(const TempDir& dir)
    {
        InstallShippedScripts(dir);
        DefinePlus();
        const bool imported = engine->ImportMain();
        RecordText();
        return imported && Run("import plus\n");
    }

    // The value of an expression in the main module.
    static py::object Eval(const std::string& expression)
    {
        py::object globals = py::module_::import("__main__").attr("__dict__");
        return py::eval(expression, globals);
    }
    // Runs statements in the main module; false (with the error reported) when they raised.
    bool Run(const std::string& source) { return engine->RunString(source) == 0; }
    // True when the statement raised exactly that exception; any other error is reported.
    bool Raises(const std::string& statement, const std::string& exception)
    {
        return Run("caught = False\ntry:\n    " + statement + "\nexcept " + exception + ":\n    caught = True\n") &&
               Eval("caught").cast<bool>();
    }

    // All error text so far, joined.
    std::string AllErrors() const
    {
        std::string all;
        for (const std::string& e : errors)
            all += e;
        return all;
    }

    std::unique_ptr<qwScriptingEngine> engine;
    std::vector<std::string> outputs;
    std::vector<std::string> errors;
};

class ScriptFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        capture = std::make_unique<qw::DiagnosticsCapture>();
        session = std::make_unique<ScriptSession>();
        ASSERT_TRUE(engine().IsRunning());
    }

    void TearDown() override
    {
        session.reset();
        delete qwSingleton<qwFileManager>::GetInstance();
        capture.reset();
    }

    qwScriptingEngine& engine() { return *session->engine; }
    void RecordText() { session->RecordText(); }
    void InstallShippedScripts() { ScriptSession::InstallShippedScripts(dir); }
    void DefinePlus() { session->DefinePlus(); }
    void StartLikeTheGame() { ASSERT_TRUE(session->StartLikeTheGame(dir)) << AllErrors(); }
    static py::object Eval(const std::string& expression) { return ScriptSession::Eval(expression); }
    bool Run(const std::string& source) { return session->Run(source); }
    bool Raises(const std::string& statement, const std::string& exception)
    {
        return session->Raises(statement, exception);
    }
    std::string AllErrors() const { return session->AllErrors(); }
    const std::vector<std::string>& errors() const { return session->errors; }
    const std::vector<std::string>& outputs() const { return session->outputs; }

    TempDir dir;
    ScopedCurrentDir cwd{dir.Path()};
    std::unique_ptr<qw::DiagnosticsCapture> capture;
    std::unique_ptr<ScriptSession> session;
};

} // namespace bftest
