#include "gui/manager/guiManager.h"

#include "gui/layout/guiLayout.h"

guiGlyph* guiManager::LoadLayout(const std::string& path, bool* ok)
{
    gui::LayoutResult result = gui::LoadLayout(path);
    if (ok)
        *ok = result.ok;
    return result.root;
}
