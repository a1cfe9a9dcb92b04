#pragma once
// The game's own scripts as the game folder ships them: every script of "Scripts", "Levels" and
// "Missions" copied into the test's folder, "plus" defined as the game defines it, and the level
// and mission scripts compiled the way the game compiles them at start-up.

#include "tests/game/scripting/ScriptFixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using game::qwScriptingEngine;

namespace contenttest {

// The shipped scripts of one folder of the source tree's data, by file name, sorted.
inline std::vector<std::string> ShippedScripts(const char* folder)
{
    std::vector<std::string> names;
    const std::filesystem::path data = std::filesystem::path(std::getenv("BF_SOURCE_DIR")) / "data" / folder;
    for (const auto& entry : std::filesystem::directory_iterator(data))
        if (entry.is_regular_file() && entry.path().extension() == ".py")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Copies every shipped script into the folder, as the game folder holds them.
inline void InstallAllShippedScripts(const bftest::TempDir& dir)
{
    const std::filesystem::path data = std::filesystem::path(std::getenv("BF_SOURCE_DIR")) / "data";
    for (const char* folder : {"Scripts", "Levels", "Missions"})
        for (const std::string& name : ShippedScripts(folder))
            dir.Write(std::string(folder) + "/" + name, bftest::ReadFileText(data / folder / name));
}

// Compiles the folder's scripts as the game does: names beginning with "__" are the package's
// own. Returns the names that did not compile.
inline std::vector<std::string> CompileShippedScripts(qwScriptingEngine& engine, const char* folder)
{
    std::vector<std::string> failed;
    for (const std::string& name : ShippedScripts(folder))
        if (name.rfind("__", 0) != 0 && !engine.CompileScript(std::string(folder) + "\\" + name, folder))
            failed.push_back(name);
    return failed;
}

// Starts the scripts like the game with every shipped script in place, then compiles the jobsites
// and the missions.
inline void StartShippedScripts(const bftest::TempDir& dir, bftest::ScriptSession& session)
{
    InstallAllShippedScripts(dir);
    ASSERT_TRUE(session.StartLikeTheGame(dir)) << session.AllErrors();
    EXPECT_EQ(CompileShippedScripts(*session.engine, "Levels"), std::vector<std::string>{});
    EXPECT_EQ(CompileShippedScripts(*session.engine, "Missions"), std::vector<std::string>{});
}

} // namespace contenttest
