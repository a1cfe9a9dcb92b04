#include "tools/content/LayoutFiles.h"

#include "gui/core/guiGlyph.h"
#include "gui/layout/guiLayout.h"
#include "services/base/IRefCountable.h"

#include "gui/core/guiKinds.h"
#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiRectangle.h"
#include "gui/drawing/guiText.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiDropDown.h"
#include "gui/widgets/guiSlider.h"
#include "gui/widgets/guiTextBox.h"

#include "render/fonts/qwFontBuilder.h"

#include <algorithm>
#include <array>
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

namespace {

qwColor Scale(const qwColor& c, float f)
{
    return qwColor(std::min(1.0f, c.r * f), std::min(1.0f, c.g * f), std::min(1.0f, c.b * f), c.a);
}

guiImageParams Picture(const qwColor& colour, const std::string& file = {})
{
    guiImageParams params;
    params._Size = Rel(1, 1);
    params._ForeColor = colour;
    params._Filename = file;
    return params;
}

// The unfilled rectangle with a thin dark frame that a caption hangs from: a layer above the
// button's pictures, which a tint written later (a job box's) adds again, so nothing the button
// draws covers the caption.
guiRectangle* CaptionHolder(guiGlyph& button)
{
    for (std::size_t i = button.GetChildCount(); i-- > 0;)
        if (&button.GetChild(i)->GetTypeRecord() == &gui::kinds::Rectangle())
            return static_cast<guiRectangle*>(button.GetChild(i));
    auto* holder = new guiRectangle(Rel(0, 0), Rel(1, 1));
    holder->SetFilled(false);
    holder->SetBorderColor(qwColor(0.1f, 0.1f, 0.14f, 1.0f));
    holder->SetBorderWidth(1.0f);
    button.AddChild(holder);
    return holder;
}

} // namespace

void FaceButton(guiButton& button, const qwColor& face)
{
    FaceChoice(button, face, Scale(face, 0.8f));
}

void FaceChoice(guiButton& box, const qwColor& face, const qwColor& chosen)
{
    box.SetStateImage(guiButton::kNormal, Picture(face));
    box.SetStateImage(guiButton::kRollover, Picture(Scale(face, 1.15f)));
    box.SetStateImage(guiButton::kClicked, Picture(chosen));
    box.SetStateImage(guiButton::kDisabled, Picture(Scale(face, 0.6f)));
    box.SetState(guiButton::kNormal);
}

void FaceTickBox(guiButton& box)
{
    for (int state = guiButton::kNormal; state <= guiButton::kDisabled; ++state)
        box.SetStateImage(state, Picture(qwColor(1, 1, 1, 1), kTickBoxPictures[state]));
    box.SetState(guiButton::kNormal);
}

guiTextBox* Caption(guiGlyph& parent, const std::string& text, const guiCoord& at, const guiCoord& size, int align)
{
    auto* box = new guiTextBox(at, size);
    box->SetName(text + " caption");
    box->SetEditable(false);
    box->SetScrollable(false);
    box->SetAlignment(align);
    box->SetText(text);
    parent.AddChild(box);
    return box;
}

void AddTrack(guiSlider& slider, float from, float to, float width, float height)
{
    constexpr float kGroove = 6.0f;
    auto* track =
        new guiImage(Rel(from / width, (height - kGroove) / 2 / height), Rel((to - from) / width, kGroove / height));
    track->SetName("track");
    track->SetColor(qwColor(0.12f, 0.12f, 0.15f, 1.0f));
    slider.AddChild(track);
    // The thumb draws over it.
    track->SetChildOrder(0);
    if (guiImage* thumb = slider.GetThumb())
        thumb->SetChildOrder(1);
}

void LayOutDropDown(guiDropDown& drop, float width, float height, float popupHeight)
{
    const float arrow = height / width;
    if (guiButton* button = drop.GetDownButton()) {
        button->SetPosition(Rel(1 - arrow, 0));
        button->SetSize(Rel(arrow, 1));
        for (int state = guiButton::kNormal; state <= guiButton::kDisabled; ++state)
            if (guiImage* image = button->GetStateImageGlyph(state)) {
                image->SetPosition(Rel(0, 0));
                image->SetSize(Rel(1, 1));
            }
    }
    if (guiTextBox* field = drop.GetTextBox()) {
        field->SetPosition(Rel(0, 0));
        field->SetSize(Rel(1 - arrow, 1));
        field->SetColor(qwColor(0.08f, 0.08f, 0.12f, 1.0f));
        field->SetBuffer(4);
        // The field's box: behind the text, which its box draws a layer above.
        auto* back = new guiImage(Rel(0, 0), Rel(1 - arrow, 1));
        back->SetName("field");
        back->SetColor(qwColor(0.92f, 0.92f, 0.88f, 1.0f));
        drop.AddChild(back);
    }
    if (guiWidget* popup = drop.GetDecoratedList()) {
        popup->SetPosition(Rel(0, 1));
        // The list's rows keep their pixels at every size, so its height does too: every choice
        // stays in view on a small screen.
        popup->SetSize(guiCoord(1, 1, popupHeight, 0));
    }
}

void AddLabel(guiGlyph& button, const std::string& text, const qwColor& colour)
{
    auto* label = new guiText(guiCoord(8.0f, 0, 0.68f, 1), guiCoord(1, 1, 1));
    label->SetName(kLabelName);
    label->SetText(text);
    label->SetColor(colour);
    // A rectangle's fill lies a layer above the rectangle: the label hangs from the face's
    // rectangle, ordered after the fill, so it draws over it. A face of pictures gets an empty
    // rectangle to hang it from.
    guiGlyph* face = CaptionHolder(button);
    face->AddChild(label);
    label->SetChildOrder(1);
}

namespace {

struct SystemFace
{
    bool found = false;
    std::array<std::int32_t, qwFontData::GlyphCount> advances{};
};

const SystemFace& System()
{
    static const SystemFace face = [] {
        SystemFace f;
        std::string file;
        qwFontPage page;
        // A page as wide as any device takes: a 16-pixel face fits without being scaled.
        if (FindFontFile("Arial", file) && RenderFontPage(file, 16, 0, 4096, page)) {
            f.found = true;
            for (int i = 0; i < qwFontData::GlyphCount; ++i)
                f.advances[static_cast<std::size_t>(i)] = page.data.glyphs[static_cast<std::size_t>(i)].advance;
        }
        return f;
    }();
    return face;
}

float Resolve(float value, int relative, float owner)
{
    return relative ? value * owner : value;
}

// Centres every caption under the glyph across its parent, whose width is known from the owner's,
// and keeps every text box's text 3 pixels in from its sides, where a glyph reaching past its
// advance (a 'T', a 'W') is not cut at the box's edge.
void FinishLayout(guiGlyph& glyph, float ownerWidth, float ownerHeight)
{
    if (auto* box = dynamic_cast<guiTextBox*>(&glyph); box && box->GetBuffer() == 0)
        box->SetBuffer(3);
    const guiCoord size = glyph.GetSize();
    const float width = Resolve(size.x, size.xRelative, ownerWidth);
    const float height = Resolve(size.y, size.yRelative, ownerHeight);
    for (std::size_t i = 0; i < glyph.GetChildCount(); ++i) {
        guiGlyph* child = glyph.GetChild(i);
        auto* label = dynamic_cast<guiText*>(child);
        if (label && label->GetName() == kLabelName && width > 0.0f) {
            const float left = std::max(2.0f, (width - static_cast<float>(SystemTextWidth(label->GetText()))) / 2);
            const guiCoord at = label->GetPosition();
            label->SetPosition(guiCoord(left / width, 1, at.y, at.yRelative));
            continue;
        }
        if (child)
            FinishLayout(*child, width, height);
    }
}

} // namespace

int SystemTextWidth(const std::string& text)
{
    const SystemFace& face = System();
    int width = 0;
    for (unsigned char c : text)
        if (face.found && c >= qwFontData::FirstChar && c < qwFontData::FirstChar + qwFontData::GlyphCount)
            width += face.advances[c - qwFontData::FirstChar];
    return width;
}

bool SaveLayoutFile(guiGlyph& root, const std::filesystem::path& path, float ownerWidth, float ownerHeight)
{
    FinishLayout(root, ownerWidth, ownerHeight);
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
