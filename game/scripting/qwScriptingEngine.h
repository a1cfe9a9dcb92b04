#pragma once
// The scripting engine: owns the embedded Python interpreter. Jobsites and missions are Python
// scripts under "Levels" and "Missions", with the support module Main under "Scripts"; the engine
// starts the interpreter, gives the scripts the module "qwScript" (their output channel) and the
// program's own modules ("plus"), compiles every script at start-up, runs source text and calls
// script functions for the game.
//
// Life: the application's manager list builds it (home "Scripts") after every other manager; the
// constructor starts the interpreter and runs the start-up lines, so Python runs before the
// application's Init. Shutdown runs "cleanup()", releases every Python object the program holds
// (the release hooks, newest first) and finalises; the destructor does the same when Shutdown never
// ran. A finalising that does not end within kFinaliseLimit (a script thread that never ends) ends
// the process with the exit status Shutdown was given: the game's saves come before it. One engine runs at a time: an
// engine built while another runs stays inert and says so.
//
// Threads: Python runs on the game thread only. The engine holds the interpreter's lock from start
// to finalise and never lets go of it; no other thread may call anything here.
//
// Every failed call into Python is reported once, through ReportError: the traceback goes to the
// error handler (the debugger output while none is installed) and the error is cleared.
//
// Every call from the game into a script runs inside a ScriptCall, which the engine's watchdog
// times: a call that runs past its budget without the game drawing a frame is stopped with an
// exception and reported by name (ScriptWatchdog.h), and so is a call running when the game is
// asked to close.

#include "game/scripting/ScriptWatchdog.h"
#include "services/base/qwSingleton.h"
#include "world/base/IWorldScripts.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct _object; // the interpreter's object type
struct PyModuleDef;
namespace game {

class ScriptModule;

// One new reference to a script object, released when the holder goes (and left alone once the
// interpreter is gone). Empty after a failed call.
class ScriptResult
{
public:
    ScriptResult() = default;
    explicit ScriptResult(_object* object) : m_Object(object) {}
    ScriptResult(ScriptResult&& other) noexcept : m_Object(other.m_Object) { other.m_Object = nullptr; }
    ScriptResult& operator=(ScriptResult&& other) noexcept;
    ScriptResult(const ScriptResult&) = delete;
    ScriptResult& operator=(const ScriptResult&) = delete;
    ~ScriptResult() { Reset(); }

    _object* Get() const { return m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }
    void Reset();

private:
    _object* m_Object = nullptr;
};

class qwScriptingEngine : public qwSingleton<qwScriptingEngine>
{
public:
    // How long one call from the game into a script may run without the game drawing a frame.
    static constexpr std::chrono::seconds kCallBudget{5};
    // How long the interpreter may take to finalise after the game's saves before the process ends
    // without it.
    static constexpr std::chrono::seconds kFinaliseLimit{2};

    using TextHandler = std::function<bool(const std::string&)>;
    using ModuleDefinition = std::function<void(ScriptModule&)>;

    // Whether CompileScript imports what it compiled (the game) or only compiles it.
    enum class CompileStep
    {
        Import,
        CompileOnly,
    };

    explicit qwScriptingEngine(const std::string& home);
    virtual ~qwScriptingEngine();
    qwScriptingEngine(const qwScriptingEngine&) = delete;
    qwScriptingEngine& operator=(const qwScriptingEngine&) = delete;

    // True from a successful start to Shutdown.
    bool IsRunning() const { return m_Running; }
    // Counts the interpreter's starts in this process: what was made in one run is never handed
    // back to the next.
    static std::uint64_t GetGeneration();
    const std::string& GetHome() const { return m_Home; }

    // Where script output and error text go; before one is installed, to the debugger output.
    void SetOutputHandler(TextHandler handler) { m_OutputHandler = std::move(handler); }
    void SetErrorHandler(TextHandler handler) { m_ErrorHandler = std::move(handler); }
    void SetOutputCallback(TextHandler handler) { SetOutputHandler(std::move(handler)); }
    void SetErrorCallback(TextHandler handler) { SetErrorHandler(std::move(handler)); }
    bool Output(const std::string& text);
    bool Error(const std::string& text);

    // Creates the module under that name (in sys.modules) and runs the definition with it once.
    void RegisterModule(const std::string& name, ModuleDefinition definition);

    // Runs source text in the main module; 0, or -1 after a reported error. Only fixed lines and
    // the console's typed line come here: program data never goes into source text.
    int RunString(const std::string& text);
    int RunSimpleString(const char* text) { return RunString(text ? text : ""); }
    // "from Main import *"; false, named once, when Main fails or lacks the functions the engine
    // calls (SetCompileFilename, Compile, cleanup): scripts are then not compiled.
    bool ImportMain();

    // Reads one script through the file manager, compiles it with Main.Compile under its name with
    // '/' and imports it as the module named by ModuleNameFromPath. A file that cannot be read,
    // compiled or imported is reported with its name and skipped. The package is not used.
    bool CompileScript(const std::string& path, const std::string& package, CompileStep step = CompileStep::Import);
    // The summary (GetLastErrorSummary) of each script that raised while compiled or imported, in
    // order, the first kKeptCompileFailures of them: the game shows the first when its menu opens,
    // since what never registered is never offered and so could not say why.
    static constexpr std::size_t kKeptCompileFailures = 16;
    const std::vector<std::string>& GetCompileFailures() const { return m_CompileFailures; }
    // "Levels\Sub/a.py" -> "Levels.Sub.a": the extension of the last component goes, both
    // separators become dots.
    static std::string ModuleNameFromPath(std::string_view path);

    // module.function(value) with the format "(i)"; the module must already be in sys.modules. A
    // missing module or function, or a failing call, is reported and gives an empty result.
    ScriptResult CallFunction(const std::string& module, const std::string& function, const char* format, int value);
    // The same with one string, format "(s)" (Main.Compile).
    ScriptResult CallModuleFunction(const std::string& module, const std::string& function, const char* format,
                                    const std::string& value);

    // Formats the pending script error with the traceback module, sends it (after the context
    // line, when given) to the error handler and clears it. Nothing happens when none is pending.
    void ReportError(const std::string& context = {});
    // Counts the errors ReportError sent; a caller compares it around a call to learn whether the
    // call raised, and then GetLastErrorSummary says what and where.
    std::uint64_t GetReportedErrorCount() const { return m_ReportedErrors; }
    // The last reported error in two lines for a message box: the exception's first line, and the
    // file and line of the script frame it was raised in ("Missions/Job01.py, line 12").
    const std::string& GetLastErrorSummary() const { return m_LastErrorSummary; }
    // That summary made from a traceback as the traceback module formats it; each line is capped,
    // but the forms a function takes, listed after a wrong type's error, are kept whole.
    static std::string SummariseError(const std::string& traceback);

    // Parts of the program that hold script objects give a hook that lets go of them; Shutdown
    // runs the hooks newest first, before the interpreter finalises.
    void AddReleaseHook(std::function<void()> release);

    // The exit status is the process's if the finalising overruns its limit.
    void Shutdown(int exitStatus = 0);

    // A frame of the game ended: the script output held back for it goes to the handlers.
    void EndOutputFrame();
    // The budget of the running call starts again (the game drew a frame inside it).
    void NoteProgress() { m_Watchdog.NoteProgress(); }
    // The running call, if any, stops at its next line: the game is closing.
    void StopRunningCall() { m_Watchdog.Stop(); }
    ScriptWatchdog& GetWatchdog() { return m_Watchdog; }
    // Tests time calls with a shorter budget.
    void SetCallBudget(ScriptWatchdog::Clock::duration budget) { m_Watchdog.SetBudget(budget); }

private:
    bool Startup();
    // module.function(argument), taking the new reference to the argument (null: its making
    // failed and the error is pending); failures are reported under the context, or under the
    // caller's name and the call's when none is given.
    ScriptResult Call(const std::string& module, const std::string& function, _object* argument, const char* caller,
                      const std::string* context = nullptr);
    static std::string CallContext(const char* caller, const std::string& module, const std::string& function);
    void NoteCompileFailure();
    void Finalize();

    std::string m_Home;
    TextHandler m_OutputHandler;
    TextHandler m_ErrorHandler;
    std::map<std::string, ModuleDefinition> m_Definitions;
    // The module records the interpreter keeps pointers to; they outlive it.
    std::map<std::string, std::unique_ptr<PyModuleDef>> m_ModuleDefs;
    std::vector<std::function<void()>> m_ReleaseHooks;
    bool m_Running = false;
    // Whether "from Main import *" ran: only then does Shutdown run the scripts' cleanup().
    bool m_MainImported = false;
    // Whether ImportMain found Main unusable (its import failed, or its functions are missing).
    bool m_MainFault = false;
    int m_ExitStatus = 0;
    std::uint64_t m_ReportedErrors = 0;
    std::string m_LastErrorSummary;
    std::vector<std::string> m_CompileFailures;
    ScriptWatchdog m_Watchdog{kCallBudget};

    // The engine as the world runs its script lines and calls, handed to the world's environment
    // while the interpreter runs.
    class WorldScripts final : public IWorldScripts
    {
    public:
        explicit WorldScripts(qwScriptingEngine& engine) : m_Engine(engine) {}
        bool RunString(const std::string& text) override;
        bool CallFunction(const std::string& module, const std::string& function, const std::string& format,
                          int argument) override;

    private:
        qwScriptingEngine& m_Engine;
    };
    WorldScripts m_WorldScripts{*this};
};

// One call from the game into the scripts, as the running engine's watchdog times it: made around
// every such call, named as a player would look for it ("Mission.Tick", "Missions.createMission")
// by up to three parts in a row, each left in place by the caller while the call runs. Nothing
// without a running engine.
class ScriptCall
{
public:
    explicit ScriptCall(const char* name, const char* second = nullptr, const char* third = nullptr);
    ~ScriptCall();
    ScriptCall(const ScriptCall&) = delete;
    ScriptCall& operator=(const ScriptCall&) = delete;

    // Why the call is being stopped; None while it runs freely.
    ScriptWatchdog::Reason StopReason() const;

private:
    ScriptWatchdog* m_Watchdog = nullptr;
};

} // namespace game
