#pragma once
// A fresh copy of the generated game folder (BF_GAME_DIR) for the tests that start the real game as a
// player would on a first start.

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace bftest {

// The tree copied to the folder, less the players and settings files a first start has not saved.
inline void CopyGameTree(const std::filesystem::path& game)
{
    const char* tree = std::getenv("BF_GAME_DIR");
    EXPECT_NE(tree, nullptr);
    if (tree)
        std::filesystem::copy(tree, game, std::filesystem::copy_options::recursive);
    std::filesystem::remove(game / "Data/Users.xml");
    std::filesystem::remove(game / "Brickfall.cfg");
}

// The copy in <dir>/game, without the controls file either: nothing saved yet, so every such file
// found afterwards was saved by the run.
inline std::filesystem::path CopyFreshGame(const TempDir& dir)
{
    const std::filesystem::path game = dir.Path() / "game";
    CopyGameTree(game);
    std::filesystem::remove(game / "Data/controls.xml");
    return game;
}

// The step file <dir>/<name>.steps holding the steps, for a game started to play them.
inline std::filesystem::path WriteSteps(const TempDir& dir, const std::string& steps, const std::string& name = "steps")
{
    const std::filesystem::path file = dir.Path() / (name + ".steps");
    std::ofstream(file) << steps;
    return file;
}

} // namespace bftest
