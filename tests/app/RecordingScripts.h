#pragma once
// The scripts a start-up loads, for the tests that follow the real scripting engine through Init
// and Shutdown: the shipped Main and mission package, and a jobsite package that records, through
// the script module "applog" (one call-log entry per record), when Main imports it and when the
// scripts clean up at shut-down; it offers no jobsite. Script files a test writes may call applog
// too.

#include "app/standins/StandinLog.h"
#include "game/scripting/ScriptModule.h"
#include "game/scripting/qwScriptingEngine.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>

using game::qwScriptingEngine;
using game::ScriptModule;

namespace bftest {

inline void InstallRecordingScripts(const TempDir& dir, qwScriptingEngine& engine)
{
    const std::filesystem::path data = std::filesystem::path(std::getenv("BF_SOURCE_DIR")) / "data";
    dir.Write("Scripts/Main.py", ReadFileText(data / "Scripts/Main.py"));
    dir.Write("Missions/__init__.py", ReadFileText(data / "Missions/__init__.py"));
    dir.Write("Levels/__init__.py", "import applog, plus\n"
                                    "applog.record('Main imports Levels; plus.test() = %d; plus.createSound: %s'\n"
                                    "              % (plus.test(), hasattr(plus, 'createSound')))\n"
                                    "print('printed while Main is imported')\n"
                                    "def enumAvailable():\n"
                                    "    pass\n"
                                    "def clearLevels():\n"
                                    "    applog.record('cleanup')\n");
    engine.RegisterModule("applog", [](ScriptModule& module) {
        module.Def("record", [](const qwPython::Text& name) { standin::CallLog::Record(name.value); });
    });
}

} // namespace bftest
