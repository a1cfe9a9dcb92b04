/*
 * A widget that shows one of four state pictures, kept as image children, and turns mouse presses,
 * releases and hover into state changes and clicks. Input handlers move m_State and m_Shown
 * through SetState. m_Pressed and m_MouseOver decide whether a release clicks and whether Update
 * fires repeats. Records write the button's fields before the widget's, so reading collects child
 * indices first and binds them in TakeStateImages only after the widget's record has made the
 * children. A click runs a copy of the handler and, when sound is on, plays a fixed sound through
 * the GUI manager.
 */
#include "gui/widgets/guiButton.h"

#include "gui/core/guiProperties.h"
#include "gui/core/guiUpdateContext.h"
#include "gui/drawing/guiText.h"
#include "gui/drawing/guiImage.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "gui/manager/guiManager.h"

#include <cmath>
#include <vector>

namespace {

const char* const kClickSound = "Sounds\\button_click.wav";
// A held button fires at most this many repeats in one update: a tiny rate from a layout file
// must not stall the frame.
constexpr int kMaxRepeatsPerUpdate = 64;

// True only for the four slot indices, kNormal 0 to kDisabled 3.
bool ValidState(int index)
{
    return index >= 0 && index < 4;
}

// Shows a state picture and nothing above it: showing a glyph shows its parents, and a button
// that a layout hides (or whose window is closed) must stay hidden when its state changes.
void ShowPicture(guiGlyph& picture)
{
    std::vector<guiGlyph*> hidden;
    for (guiGlyph* g = picture.GetParent(); g; g = g->GetParent())
        if (!g->IsVisible())
            hidden.push_back(g);
    picture.SetVisible(true);
    for (guiGlyph* g : hidden)
        g->SetVisible(false);
}

} // namespace

guiButton::guiButton() = default;

guiButton::guiButton(const guiCoord& position, const guiCoord& size)
{
    SetPosition(position);
    SetSize(size);
    const qwColor colors[4] = {
        {0.5f, 0.5f, 0.5f, 0.5f}, {0.75f, 0.75f, 0.75f, 0.5f}, {1.0f, 1.0f, 1.0f, 0.5f}, {0.25f, 0.25f, 0.25f, 0.25f}};
    // SetStateImage makes each picture hidden, as its slot was empty; SetState(kNormal) below then
    // shows only the Normal one.
    for (int i = 0; i < 4; ++i) {
        guiImageParams params;
        params._Size = guiCoord(1.0f, 1.0f, 1);
        params._ForeColor = colors[i];
        SetStateImage(i, params);
    }
    SetState(kNormal);
}

guiButton::guiButton(std::string name, const guiCoord& position, const guiImageParams& normal)
    : guiWidget(std::move(name))
{
    SetPosition(position);
    auto* image = new guiImage(normal);
    m_StateImages[kNormal] = image;
    // The Normal picture's size in pixels becomes the button's size. The other three slots stay
    // empty, so SetState falls back to Normal and this picture shows in every state.
    const gui::Point size = image->ToPixels(image->GetSize());
    SetSize(guiCoord(static_cast<float>(size.x), static_cast<float>(size.y)));
    AddChild(image);
    SetState(kNormal);
}

guiButton::guiButton(gui::TextReader& in)
{
    // Reading ends in TakeStateImages, which binds the slots and shows Normal.
    ReadText(in);
}

guiButton::guiButton(gui::BinaryReader& in)
{
    ReadBinary(in);
}

guiButton::~guiButton()
{
    RemoveAllChildren();
}

guiImage* guiButton::GetStateImageGlyph(int index) const
{
    return ValidState(index) ? m_StateImages[index] : nullptr;
}

bool guiButton::HitTest(gui::Point point, guiWidget*& out)
{
    // The alpha test below can only turn a hit into a miss, and a miss returns false without
    // touching out.
    guiWidget* hit = nullptr;
    if (!guiWidget::HitTest(point, hit))
        return false;
    if (m_AlphaHitTesting) {
        const guiImage* shown = ValidState(m_Shown) ? m_StateImages[m_Shown] : nullptr;
        const gui::Point topLeft = m_DrawOrigin + m_PixelPosition;
        // The point is made relative to the button's top-left on screen (draw origin plus pixel
        // position), where the shown picture is sampled. For example, a button at (100, 50) hit at
        // (110, 57) samples pixel (10, 7).
        const gui::Point local{gui::AddPixels(point.x, -topLeft.x), gui::AddPixels(point.y, -topLeft.y)};
        // No shown picture counts as a miss, and the negated comparison also treats a NaN alpha as
        // clear.
        if (!shown || !(shown->GetPixelColor(local).a > 0.0f))
            return false;
    }
    out = hit;
    return true;
}

int guiButton::RemoveChild(guiGlyph* child)
{
    // The slot is cleared before the base removal, so no slot keeps pointing at a child that has
    // gone.
    for (int slot : {kRollover, kClicked, kDisabled, kNormal})
        if (child && static_cast<guiGlyph*>(m_StateImages[slot]) == child) {
            m_StateImages[slot] = nullptr;
            break;
        }
    return guiWidget::RemoveChild(child);
}

void guiButton::SetStateImage(int index, const guiImageParams& params)
{
    if (!ValidState(index))
        return;
    // The replacement takes the old picture's visibility. m_Shown is unchanged, so replacing the
    // picture that shows keeps the new one on screen, while a slot that was empty starts hidden.
    bool visible = false;
    if (guiImage* old = m_StateImages[index]) {
        visible = old->IsVisible();
        RemoveChild(old);
    }
    auto* image = new guiImage(params);
    m_StateImages[index] = image;
    AddChild(image);
    image->SetVisible(visible);
}

guiImageParams guiButton::GetStateImage(int index) const
{
    if (!ValidState(index) || !m_StateImages[index])
        return {};
    return m_StateImages[index]->GetParams();
}

void guiButton::SetState(int index)
{
    // SetState(kDisabled) with no Disabled picture and no press picks Normal, so m_Shown is 0 but
    // m_State is 3 and the handlers ignore input. SetState(7) picks the same picture, and m_State
    // becomes 0.
    int chosen = index;
    if (!ValidState(chosen) || !m_StateImages[chosen])
        chosen = m_Pressed && m_StateImages[kClicked] ? kClicked : kNormal;
    // The previous picture is hidden first; when it is also the chosen one, ShowPicture shows it
    // again.
    if (ValidState(m_Shown) && m_StateImages[m_Shown])
        m_StateImages[m_Shown]->SetVisible(false);
    if (m_StateImages[chosen])
        ShowPicture(*m_StateImages[chosen]);
    m_Shown = chosen;
    m_State = ValidState(index) ? index : chosen;
}

void guiButton::Enable(bool enable)
{
    // Enabling only shows Normal; the press and hover flags stay as they are.
    if (enable) {
        SetState(kNormal);
        return;
    }
    SetState(kDisabled);
    m_Pressed = false;
    m_MouseOver = false;
}

void guiButton::PlayClick() const
{
    if (!m_PlayClickSound)
        return;
    // Without a manager instance the click is silent.
    if (guiManager* manager = guiManager::GetInstance())
        manager->PlaySound(kClickSound);
}

void guiButton::Click(int value) const
{
    // A copy: the handler may replace itself.
    if (const ClickHandler handler = m_ClickHandler)
        handler(value);
}

namespace {

// The button's caption: its one text, hung from it or from one of its own children (a face's
// rectangle); null when it has none or several.
guiText* FindCaption(guiGlyph& button)
{
    guiText* found = nullptr;
    int count = 0;
    const auto look = [&](guiGlyph& glyph) {
        if (auto* text = dynamic_cast<guiText*>(&glyph)) {
            found = text;
            ++count;
        }
    };
    for (std::size_t i = 0; i < button.GetChildCount(); ++i)
        if (guiGlyph* child = button.GetChild(i)) {
            look(*child);
            for (std::size_t k = 0; k < child->GetChildCount(); ++k)
                if (guiGlyph* inner = child->GetChild(k))
                    look(*inner);
        }
    // One text directly under the button, or inside one child such as a face rectangle, is the
    // caption. A text at each level, or two in one rectangle, gives a count of 2 and no caption.
    // Texts deeper than a grandchild are not looked at.
    return count == 1 ? found : nullptr;
}

} // namespace

void guiButton::CentreCaption()
{
    guiText* caption = FindCaption(*this);
    if (!caption)
        return;
    const std::int32_t width = GetPixelSize().x;
    const gui::Rect text = caption->GetLocalRect();
    const std::int32_t textWidth = text.right - text.left;
    if (width <= 0 || textWidth <= 0)
        return;
    // The centred left edge in pixels, never less than 2, shifted by the text's own left offset. A
    // face 200 wide with a text rect 3..83 gives textWidth 80, (200 - 80) / 2 = 60, so x = 57. A
    // 50-wide face with the same text gives max(2, -15) = 2, so x = -1.
    const auto left = static_cast<float>(std::max<std::int32_t>(2, (width - textWidth) / 2) - text.left);
    const guiCoord at = caption->GetPosition();
    // When the caption is already there, skipping the set avoids setting the same position on
    // every update.
    if (!at.xRelative && at.x == left)
        return;
    // x becomes this pixel value; y keeps its value and whether it is relative.
    caption->SetPosition(guiCoord(left, 0, at.y, at.yRelative));
}

bool guiButton::Update(gui::UpdateContext& context)
{
    CentreCaption();
    // Repeats need focus, a held press, the pointer over the button and a positive rate; the
    // default rate of zero turns repeating off.
    if (m_Focused && m_Pressed && m_MouseOver && m_RepeatRate > 0.0f) {
        m_RepeatTimer += context.elapsed;
        bool due = true;
        if (!m_Repeating) {
            // Take delay 0.4 and rate 0.1. Once the timer passes 0.4, say at 0.45, repeating
            // starts with 0.05 left. The next 0.1 of time brings it to 0.15, fires one click and
            // leaves 0.05. Both comparisons are strict.
            due = m_RepeatTimer > m_RepeatDelay;
            if (due) {
                m_Repeating = true;
                m_RepeatTimer -= m_RepeatDelay;
            }
        }
        // After 64 clicks in one update the backlog is dropped, and fmod keeps only the part of a
        // period already elapsed. With rate 0.1 and a 10-second timer, 64 clicks fire and the
        // remaining 3.6 shrinks below 0.1.
        for (int n = 0; due && m_RepeatTimer > m_RepeatRate; ++n) {
            if (n == kMaxRepeatsPerUpdate) {
                m_RepeatTimer = std::fmod(m_RepeatTimer, m_RepeatRate);
                break;
            }
            m_RepeatTimer -= m_RepeatRate;
            Click(1);
        }
    }
    return guiWidget::Update(context);
}

bool guiButton::OnMouseButton(int button, const gui::MouseData& data)
{
    // Only the first mouse button presses an enabled button; other buttons, and any press on a
    // Disabled one, go to the widget.
    if (m_State == kDisabled || button != 0)
        return guiWidget::OnMouseButton(button, data);
    SetState(kClicked);
    m_MouseOver = true;
    m_Pressed = true;
    // The repeat delay counts from this press.
    m_RepeatTimer = 0.0f;
    m_Repeating = false;
    PlayClick();
    // With OnClick the click fires on the press; otherwise OnMouseRelease fires it. Either way a
    // press gives at most one click.
    if (m_OnClick)
        Click(1);
    return true;
}

// The released button's index is not looked at: the press was the first button's.
bool guiButton::OnMouseRelease(int, const gui::MouseData&)
{
    if (m_State == kDisabled)
        return true;
    // OnMouseLeave clears m_MouseOver, so here it tells whether the release happened over the
    // button. A release after leaving shows Normal and does not click.
    SetState(m_MouseOver ? kRollover : kNormal);
    const bool click = m_Pressed && m_MouseOver && !m_OnClick;
    m_Pressed = false;
    if (click)
        Click(1);
    return true;
}

bool guiButton::OnMouseEnter()
{
    if (m_State == kDisabled)
        return true;
    SetState(m_Pressed ? kClicked : kRollover);
    m_MouseOver = true;
    return true;
}

// The press stays, so coming back over the button still holding shows Clicked and a release
// there clicks.
bool guiButton::OnMouseLeave()
{
    if (m_State == kDisabled)
        return true;
    // While the pointer is away, Update fires no repeats, since they need m_MouseOver.
    SetState(kNormal);
    m_MouseOver = false;
    return true;
}

// ---- Records ----

void guiButton::WriteText(gui::TextWriter& out) const
{
    out.Float("RepeatRate", m_RepeatRate);
    out.Float("RepeatDelay", m_RepeatDelay);
    out.Bool("OnClick", m_OnClick);
    out.Bool("AlphaHitTesting", m_AlphaHitTesting);
    // Each slot writes one line: "StateImage", the slot, the present flag, and the child index
    // only for a filled slot.
    for (int i = 0; i < 4; ++i) {
        out.UseBoolWords();
        const bool present = m_StateImages[i] != nullptr;
        std::string line = std::to_string(i) + ' ' + out.FormatBool(present);
        if (present)
            line += ' ' + std::to_string(GetChildIndex(m_StateImages[i]));
        out.Line("StateImage", line);
    }
    guiWidget::WriteText(out);
}

void guiButton::ReadText(gui::TextReader& in)
{
    in.Float("RepeatRate", m_RepeatRate);
    in.Float("RepeatDelay", m_RepeatDelay);
    // Records older than 1.03 or 1.10 have no OnClick or AlphaHitTesting line, and those fields
    // keep their current values.
    if (in.Version() >= 1.03f)
        in.Bool("OnClick", m_OnClick);
    if (in.Version() >= 1.10f)
        in.Bool("AlphaHitTesting", m_AlphaHitTesting);
    int indices[4] = {-1, -1, -1, -1};
    // A malformed or missing StateImage line stops the loop and leaves the later slots empty. The
    // stored state picks the slot, so lines may come in any order and a repeated state overwrites
    // the earlier one.
    for (int i = 0; i < 4 && !in.Failed(); ++i) {
        std::int32_t state = -1;
        bool present = false;
        std::int32_t index = -1;
        if (!in.Key("StateImage") || !in.ReadInt(state) || !in.ReadBool(present) || (present && !in.ReadInt(index)))
            break;
        // A state outside the four slots names nothing.
        if (ValidState(state))
            indices[state] = present ? index : -1;
    }
    guiWidget::ReadText(in);
    TakeStateImages(indices);
}

void guiButton::WriteBinary(gui::BinaryWriter& out) const
{
    out.Float(m_RepeatRate);
    out.Float(m_RepeatDelay);
    out.Bool(m_OnClick);
    out.Bool(m_AlphaHitTesting);
    for (int i = 0; i < 4; ++i) {
        out.Int(i);
        const bool present = m_StateImages[i] != nullptr;
        // An empty slot writes the flag false with an index of 0.
        out.ChildRef(present, present ? GetChildIndex(m_StateImages[i]) : 0);
    }
    guiWidget::WriteBinary(out);
}

void guiButton::ReadBinary(gui::BinaryReader& in)
{
    in.Float(m_RepeatRate);
    in.Float(m_RepeatDelay);
    if (in.Version() >= 1.03f)
        in.Bool(m_OnClick);
    if (in.Version() >= 1.10f)
        in.Bool(m_AlphaHitTesting);
    int indices[4] = {-1, -1, -1, -1};
    // The stored state numbers are not looked at: the entries fill the slots in order.
    for (int i = 0; i < 4 && !in.Failed(); ++i) {
        std::int32_t state = 0;
        bool present = false;
        std::int32_t index = -1;
        // A failed read stops here, leaving this slot and the later ones empty.
        if (!in.Int(state) || !in.ChildRef(present, index))
            break;
        indices[i] = present ? index : -1;
    }
    guiWidget::ReadBinary(in);
    TakeStateImages(indices);
}

void guiButton::TakeStateImages(const int (&indices)[4])
{
    // The current pictures are dropped as children first; each slot is cleared before RemoveChild,
    // so the override finds nothing to clear.
    for (guiImage*& slot : m_StateImages) {
        if (guiImage* old = slot) {
            slot = nullptr;
            RemoveChild(old);
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (indices[i] < 0)
            continue;
        // Only an image can play a state, whatever the file says the child is.
        m_StateImages[i] = static_cast<guiImage*>(
            gui::DynamicCast(GetChild(static_cast<std::size_t>(indices[i])), guiImage::TypeRecord()));
    }
    // Resetting both to -1 keeps SetState from hiding a picture through a slot from before the
    // read. It then shows Normal, or nothing when the record named no Normal image.
    m_State = -1;
    m_Shown = -1;
    SetState(kNormal);
}

bool guiButton::GetProperties(gui::PropertyList& list) const
{
    const char* const names[4] = {"Normal", "Rollover", "Clicked", "Disabled"};
    // Empty slots are not listed; each listed state carries its picture's child index.
    for (int i : {kDisabled, kClicked, kRollover, kNormal}) {
        if (!m_StateImages[i])
            continue;
        const std::int32_t index = GetChildIndex(m_StateImages[i]);
        list.Add(names[i], std::to_string(index), gui::ActiveChildIndex{index});
    }
    list.Add("OnClick", m_OnClick ? "1" : "0", m_OnClick);
    list.Add("AlphaHitTesting", m_AlphaHitTesting ? "1" : "0", m_AlphaHitTesting);
    return guiWidget::GetProperties(list);
}

bool guiButton::SetProperties(const gui::PropertyList& list)
{
    // Only the three optional states can be cleared, by the text "-1", and RemoveChild then
    // empties the slot. Normal cannot be cleared, and any other value leaves the slot as it is.
    const std::pair<const char*, int> removable[3] = {
        {"Rollover", kRollover}, {"Clicked", kClicked}, {"Disabled", kDisabled}};
    for (const auto& [name, slot] : removable) {
        const gui::Property* p = list.Find(name);
        if (p && p->text == "-1" && m_StateImages[slot])
            RemoveChild(m_StateImages[slot]);
    }
    bool flag = false;
    // Each flag changes only when its property is present and reads as a bool.
    if (list.GetBool("OnClick", flag))
        m_OnClick = flag;
    if (list.GetBool("AlphaHitTesting", flag))
        m_AlphaHitTesting = flag;
    return guiWidget::SetProperties(list);
}
