#pragma once
// The generated game folder as the game sees it: the working folder is the folder, the file
// manager searches "UI" as the game's start-up adds it, and a GUI runs over the null renderer so
// layouts load as they do in the game.

#include "gui/core/guiGlyph.h"
#include "gui/layout/guiLayout.h"
#include "services/base/IRefCountable.h"
#include "services/base/qwPath.h"
#include "services/files/qwFileManager.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/GuiScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace contenttest {

inline std::filesystem::path GameFolder()
{
    const char* folder = std::getenv("BF_GAME_DIR");
    return folder ? std::filesystem::path(folder) : std::filesystem::path();
}

// The first glyph of that name below root (root itself included), depth first, and through a
// decorator to the widget it wraps, as a screen binds its children.
inline guiGlyph* FindNamed(const guiGlyph& root, const std::string& name)
{
    return const_cast<guiGlyph&>(root).FindByName(name);
}

inline void ForEach(const guiGlyph& root, const std::function<void(const guiGlyph&)>& visit)
{
    visit(root);
    for (std::size_t i = 0; i < root.GetChildCount(); ++i)
        ForEach(*root.GetChild(i), visit);
}

class GameFolderTest : public ::testing::Test
{
protected:
    struct Loaded
    {
        qwRefPtr<guiGlyph> root;
        bool ok = false;
    };

    void SetUp() override
    {
        ASSERT_FALSE(GameFolder().empty()) << "BF_GAME_DIR names the generated game folder";
        cwd = std::make_unique<bftest::ScopedCurrentDir>(GameFolder());
        ASSERT_TRUE(scene.StartNull());
        qwFileManager::GetInstance()->AddSearchPath("UI");
    }
    void TearDown() override
    {
        scene.Stop();
        delete qwFileManager::GetInstance();
        cwd.reset();
    }

    static std::filesystem::path Folder() { return GameFolder(); }

    // The layout through the file manager, under the name as the game spells it.
    static Loaded Load(const std::string& name)
    {
        gui::LayoutResult result = gui::LoadLayout(name);
        Loaded loaded;
        loaded.root = qwRefPtr<guiGlyph>(result.root);
        loaded.ok = result.ok;
        return loaded;
    }
    // Where the file manager finds a file of the game folder by that name, or empty: the name
    // itself, its file part, then below the "UI" search folder.
    static std::filesystem::path OnDisk(const std::string& name)
    {
        std::string found;
        for (const std::string& candidate : {name, std::string(qwFileManager::FilePart(name)), "UI\\" + name})
            if (qw::FindPath(candidate, found))
                return std::filesystem::absolute(found);
        return {};
    }

    std::unique_ptr<bftest::ScopedCurrentDir> cwd;
    bftest::GuiScene scene;
};

} // namespace contenttest
