#pragma once
// The committed gallery loaded as the game would load it: the data tree's folders and the
// gallery's own searched, the text file or its binary copy read, the window filled and added.

#include "gui/core/guiWidget.h"
#include "gui/decorators/guiDecorator.h"
#include "gui/layout/guiLayout.h"
#include "gui/windows/guiWindow.h"
#include "services/files/qwFileManager.h"
#include "tests/support/gui/Gallery.h"
#include "tests/support/gui/GuiScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace gallerytest {

inline std::string DataDir()
{
    const char* dir = std::getenv("BF_GAME_DIR");
    return dir ? dir : "";
}

inline std::string LayoutDir()
{
    const char* dir = std::getenv("BF_SOURCE_DIR");
    return dir ? std::string(dir) + "/tests/gui/data" : "";
}

// The committed text file, or the binary copy the build made of it.
inline std::string GalleryFile(bool binary)
{
    return binary ? std::string(BF_GALLERY_BINARY) : LayoutDir() + "/gallery.qwb";
}

// Adds the gallery's search folders and takes them back.
class SearchPaths
{
public:
    SearchPaths()
    {
        for (const std::string& folder : Folders())
            qwFileManager::GetInstance()->AddSearchPath(folder);
    }
    ~SearchPaths()
    {
        for (const std::string& folder : Folders())
            qwFileManager::GetInstance()->RemoveOneSearchPath(folder);
    }
    static std::vector<std::string> Folders() { return {DataDir(), DataDir() + "/UI", LayoutDir()}; }
};

// The gallery window read from a file with no read failure, or null (and a test failure).
inline guiWindow* ReadGallery(bool binary)
{
    std::vector<std::uint8_t> bytes;
    const std::string file = GalleryFile(binary);
    if (!gui::ReadLayoutFile(file, bytes)) {
        ADD_FAILURE() << "cannot read " << file;
        return nullptr;
    }
    gui::LayoutResult result = gui::ReadLayout(bytes, file);
    EXPECT_TRUE(result.ok) << result.context.Reason() << " at " << result.context.Where();
    auto* window = static_cast<guiWindow*>(gui::DynamicCast(result.root, guiWindow::TypeRecord()));
    if (!window && result.root) {
        result.root->AddRef();
        result.root->Release();
    }
    EXPECT_NE(window, nullptr) << file;
    return window;
}

// Every glyph of the tree, decorators' wrapped widgets included.
inline void Walk(guiGlyph& glyph, std::vector<guiGlyph*>& out)
{
    out.push_back(&glyph);
    for (std::size_t i = 0; i < glyph.GetChildCount(); ++i)
        Walk(*glyph.GetChild(i), out);
    if (gui::IsA(&glyph.GetTypeRecord(), &guiDecorator::TypeRecord()))
        if (guiWidget* widget = static_cast<guiDecorator&>(glyph).GetWidget())
            Walk(*widget, out);
}

// Hides or shows an instance for good: a decorator takes its widget's visibility at each update.
inline void Show(guiGlyph& glyph, bool visible)
{
    if (gui::IsA(&glyph.GetTypeRecord(), &guiDecorator::TypeRecord()))
        if (guiWidget* widget = static_cast<guiDecorator&>(glyph).GetWidget())
            Show(*widget, visible);
    glyph.SetVisible(visible);
}

// The screen rectangle an instance was last given (the window's whole for the window).
inline gui::Rect ScreenRect(const guiGlyph& glyph)
{
    const gui::Point at = glyph.GetDrawOrigin() + glyph.GetPixelPosition();
    const gui::Point size = glyph.GetPixelSize();
    return {at.x, at.y, at.x + size.x, at.y + size.y};
}

} // namespace gallerytest
