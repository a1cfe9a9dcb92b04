#include "tools/content/LayoutFiles.h"

#include "gui/layout/guiLayout.h"

#include <cstdio>

namespace content {

bool SaveLayoutFile(const guiGlyph& root, const std::filesystem::path& path)
{
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    if (gui::SaveLayout(root, gui::LayoutForm::Text, path.string()))
        return true;
    std::fprintf(stderr, "make_content: cannot write %s\n", path.string().c_str());
    return false;
}

} // namespace content
