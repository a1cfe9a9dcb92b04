#include "tools/content/LayoutFiles.h"

#include "gui/core/guiGlyph.h"
#include "gui/layout/guiLayout.h"
#include "services/base/IRefCountable.h"

#include "gui/core/guiKinds.h"
#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiText.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace content {

std::string CaptionFor(const std::string& name)
{
    std::string words = name;
    for (const char* suffix : {" button", " tab", " checkbox"})
        if (words.size() > std::string(suffix).size() && words.ends_with(suffix))
            words.resize(words.size() - std::string(suffix).size());
    bool start = true;
    for (char& c : words) {
        if (start)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        start = c == ' ';
    }
    return words;
}

guiCoord Scaled(float x, float y, float ownerWidth, float ownerHeight)
{
    auto fraction = [](float pixels, float owner) {
        const float nudged = pixels > 0.0f ? pixels + 0.25f : pixels < 0.0f ? pixels - 0.25f : 0.0f;
        return nudged / owner;
    };
    return Rel(fraction(x, ownerWidth), fraction(y, ownerHeight));
}

guiImage* Backdrop(const qwColor& colour)
{
    auto* image = new guiImage(Rel(0, 0), Rel(1, 1));
    image->SetColor(colour);
    return image;
}

void AddLabel(guiGlyph& button, const std::string& text)
{
    auto* label = new guiText(guiCoord(8.0f, 0, 0.68f, 1), guiCoord(1, 1, 1));
    label->SetText(text);
    label->SetColor(qwColor(0.08f, 0.08f, 0.12f, 1.0f));
    // A rectangle's fill lies a layer above the rectangle: the label hangs from the face's
    // rectangle, ordered after the fill, so it draws over it.
    guiGlyph* face = &button;
    for (std::size_t i = button.GetChildCount(); i-- > 0;)
        if (&button.GetChild(i)->GetTypeRecord() == &gui::kinds::Rectangle()) {
            face = button.GetChild(i);
            break;
        }
    face->AddChild(label);
    if (face != &button)
        label->SetChildOrder(1);
}

bool SaveLayoutFile(const guiGlyph& root, const std::filesystem::path& path)
{
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    // A tree built in code carries a derived field a read tree takes from elsewhere (a window's
    // aligned corner, which a read window takes from its anchor). The file holds the tree as read
    // back, so converting it with the layout tool, which reads and writes, changes nothing.
    const std::string text = gui::WriteLayout(root, gui::LayoutForm::Text);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    gui::LayoutResult back = gui::ReadLayout(bytes, path.string());
    const qwRefPtr<guiGlyph> keep(back.root);
    if (back.ok && back.root && gui::SaveLayout(*back.root, gui::LayoutForm::Text, path.string()))
        return true;
    std::fprintf(stderr, "make_content: cannot write %s\n", path.string().c_str());
    return false;
}

} // namespace content
