/*
 * Runs the developer console. Print appends coloured text to the output box and keeps a count of
 * characters and glyphs for each text in m_Held, and TrimScrollback uses those counts to drop the
 * oldest texts. CycleSize goes through small, large and hidden. Before each change it saves the
 * scroll place with KeepOutputPlace, and Update restores that place once the output has been laid
 * out again. A line typed into the input box runs through the scripting engine.
 */
#include "game/menu/DebugWindow.h"

#include "game/scripting/qwScriptingEngine.h"
#include "gui/core/guiCreateParams.h"
#include "gui/core/guiMessages.h"
#include "gui/manager/guiManager.h"
#include "gui/richtext/guiCompositor.h"
#include "gui/widgets/guiDisplayBox.h"
#include "gui/widgets/guiTextBox.h"
#include "services/input/VirtualKeys.h"

#include <algorithm>
#include <limits>

namespace game {
namespace {

using keys::kPageDown;
using keys::kPageUp;
constexpr int kSmallWidth = 250, kLargeWidth = 500, kHeight = 125;

} // namespace

DebugWindow::DebugWindow() : DebugWindow(kLayout) {}

DebugWindow::DebugWindow(const std::string& layoutFile) : guiWindow(layoutFile)
{
    // The window starts hidden, which matches the initial m_SizeState of 2.
    SetPosition(guiCoord(float(kLeft), float(kTop)));
    GetChild("OutputBox", m_Output);
    if (GetChild("InputBox", m_Input))
        m_Input->AddEventHandler(guiWidgetEvent::EVENT_VALUE_CHANGED,
                                 [this](const guiWidgetEvent&) { return RunInputLine(); });
    SetVisible(false);
}

DebugWindow::~DebugWindow() = default;

void DebugWindow::Print(const std::string& text, float r, float g, float b, float a)
{
    if (!m_Output)
        return;
    guiTextParams line;
    if (text.size() > kMaxPrintChars) {
        // Counted in bytes: a 20000-byte text keeps the part from byte 3616 on, moved forward past
        // any continuation bytes. The number in the note is that starting byte.
        std::size_t from = text.size() - kMaxPrintChars;
        // A UTF-8 continuation byte (10xxxxxx) is no character's start.
        while (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80)
            ++from;
        line._Text = "[" + std::to_string(from) + " characters before these were cut]\n" + text.substr(from);
    } else {
        line._Text = text;
    }
    line._ForeColor = qwColor(r, g, b, a);
    // If Append adds no item, nothing is recorded and the counts stay matched to the output.
    const std::size_t before = m_Output->GetCompositor() ? m_Output->GetCompositor()->GetItems().size() : 0;
    m_Output->Append(line, 0);
    const guiCompositor* output = m_Output->GetCompositor();
    if (!output || output->GetItems().size() == before)
        return;
    // The last item is taken to be the text that was just appended.
    const std::vector<guiGlyph*>& units = output->GetItems().back().units;
    // A space keeps its place in the list but has no glyph.
    const auto glyphs = std::count_if(units.begin(), units.end(), [](const guiGlyph* unit) { return unit; });
    // The character count includes the note added to a cut text.
    const Held held{line._Text.size(), static_cast<std::size_t>(glyphs)};
    m_Held.push_back(held);
    m_Chars += held.chars;
    m_Units += held.units;
    TrimScrollback();
}

void DebugWindow::TrimScrollback()
{
    const auto over = [this](std::size_t items, std::size_t slack) {
        // Slack 1 means a quarter over the limit (2500 items, 7500 units or 160 KiB); slack 0
        // means the limit itself.
        return items > kScrollbackItems + kScrollbackItems * slack / 4 ||
               m_Units > kScrollbackUnits + kScrollbackUnits * slack / 4 ||
               m_Chars > kScrollbackChars + kScrollbackChars * slack / 4;
    };
    if (!over(m_Held.size(), 1))
        return;
    const bool atEnd = IsOutputAtEnd();
    std::size_t drop = 0;
    // Drops from the oldest end until all three sums are within their limits, always keeping at
    // least the newest text.
    while (m_Held.size() - drop > 1 && over(m_Held.size() - drop, 0)) {
        m_Chars -= m_Held[drop].chars;
        m_Units -= m_Held[drop].units;
        ++drop;
    }
    m_Held.erase(m_Held.begin(), m_Held.begin() + static_cast<std::ptrdiff_t>(drop));
    // The limit drops the oldest at once and lays the rest out once; none holds afterwards.
    m_Output->SetParamLimit(static_cast<std::int32_t>(m_Held.size()));
    m_Output->SetParamLimit(0);
    // The output shrank under the place it was read at: one reading its end keeps reading it.
    if (atEnd)
        ScrollOutput(std::numeric_limits<int>::max() / 2);
}

void DebugWindow::ClearAndPrint(const std::string& text)
{
    Clear();
    Print(text, 1.0f, 1.0f, 1.0f, 1.0f);
}

void DebugWindow::Clear()
{
    m_Held.clear();
    m_Chars = 0;
    m_Units = 0;
    if (m_Output)
        m_Output->Clear();
}

void DebugWindow::PlaceOnScreen()
{
    // On an unknown screen size the console stays where it is.
    const gui::Point screen = guiGlyph::ScreenSize();
    if (screen.x <= 0 || screen.y <= 0)
        return;
    const int width = m_SizeState == 1 ? kLargeWidth : kSmallWidth;
    // A small console on a 640 x 480 screen stands at (390, 355); a screen narrower than the
    // console puts it at x 0.
    const gui::Point place{std::max(0, std::min(kLeft, screen.x - width)),
                           std::max(0, std::min(kTop, screen.y - kHeight))};
    if (ToPixels(GetPosition()) != place)
        SetPosition(guiCoord(float(place.x), float(place.y)));
}

void DebugWindow::CycleSize()
{
    // The place has to be noted before the size changes the layout; Update restores it later.
    KeepOutputPlace();
    // Cycles 2, 0, 1, then back to 2.
    m_SizeState = m_SizeState >= 2 ? 0 : m_SizeState + 1;
    guiManager* gui = guiManager::GetInstance();
    switch (m_SizeState) {
    case 0:
        if (gui)
            gui->ShowWindow(this);
        else
            SetVisible(true);
        SetSize(guiCoord(float(kSmallWidth), float(kHeight)));
        PlaceOnScreen();
        break;
    case 1:
        SetSize(guiCoord(float(kLargeWidth), float(kHeight)));
        PlaceOnScreen();
        break;
    default:
        if (gui)
            gui->CloseWindow(this, 1);
        else
            SetVisible(false);
        break;
    }
}

bool DebugWindow::IsOutputAtEnd() const
{
    const guiCompositor* text = m_Output ? m_Output->GetCompositor() : nullptr;
    // An output with nothing to scroll counts as being at its end.
    if (!text || text->GetScrollHeight() <= 0)
        return true;
    const std::int32_t shown = m_Output->GetPixelSize().y;
    const float scrolled = text->GetScrollFraction() * static_cast<float>(text->GetScrollHeight());
    // Allows one pixel: with a height of 1000, a 200-pixel box and a fraction of 0.8, 800 + 200
    // reaches 999, so this is the end.
    return scrolled + static_cast<float>(shown) >= static_cast<float>(text->GetScrollHeight()) - 1.0f;
}

void DebugWindow::ScrollOutput(int pixels)
{
    guiCompositor* text = m_Output ? m_Output->GetCompositor() : nullptr;
    if (!text || text->GetScrollHeight() <= 0)
        return;
    const float height = static_cast<float>(text->GetScrollHeight());
    // The farthest forward keeps the box full: the last line at its bottom, not alone at its top.
    const float last = std::max(0.0f, (height - static_cast<float>(m_Output->GetPixelSize().y)) / height);
    // The move is relative to the current fraction, so 100 pixels from 0.75 gives 0.85, which is
    // clamped to 0.8.
    const float fraction = std::clamp(text->GetScrollFraction() + static_cast<float>(pixels) / height, 0.0f, last);
    m_Output->ApplyVerticalPosition(fraction);
    text->Layout();
}

void DebugWindow::KeepOutputPlace()
{
    const guiCompositor* text = m_Output ? m_Output->GetCompositor() : nullptr;
    m_PlaceAtEnd = IsOutputAtEnd();
    m_PlaceFraction = text ? text->GetScrollFraction() : 0.0f;
    m_RestorePlace = true;
}

bool DebugWindow::OnKey(const guiMsgKey& key)
{
    if (key.special && (key.code == kPageUp || key.code == kPageDown) && m_Output) {
        // A line of the page before stays in view, so the reader keeps the thread.
        const int page = std::max(1, m_Output->GetPixelSize().y - 16);
        ScrollOutput(key.code == kPageUp ? -page : page);
        return true;
    }
    return guiWindow::OnKey(key);
}

bool DebugWindow::OnMouseMove(const gui::MouseData& data)
{
    // The wheel's motion is in the third component. Scrolling only happens over the output, and
    // the base class still gets the move.
    if (data.motion[2] != 0.0f && m_Output && m_Output->GetHitRect().Contains(data.position)) {
        const int notch = std::max(1, m_Output->GetPixelSize().y / 4);
        ScrollOutput(data.motion[2] > 0.0f ? -notch : notch);
    }
    return guiWindow::OnMouseMove(data);
}

bool DebugWindow::Update(gui::UpdateContext& context)
{
    const bool result = guiWindow::Update(context);
    // The screen may have changed size since the console was opened.
    if (IsVisible())
        PlaceOnScreen();
    guiCompositor* text = m_Output ? m_Output->GetCompositor() : nullptr;
    // Waits until the output is no longer dirty, so the place is applied to the new layout rather
    // than the old one.
    if (m_RestorePlace && text && !m_Output->IsDirty()) {
        m_RestorePlace = false;
        if (m_PlaceAtEnd) {
            // Scrolling by the whole height is clamped to the last place.
            ScrollOutput(text->GetScrollHeight());
        } else {
            m_Output->ApplyVerticalPosition(m_PlaceFraction);
            text->Layout();
        }
    }
    return result;
}

bool DebugWindow::RunInputLine()
{
    // The whole box's text runs as one string. Without an engine nothing runs, but the line is
    // still selected.
    const std::string text = m_Input->GetText();
    // The line's output and errors come back through the application's print handlers.
    if (qwScriptingEngine* scripts = qwScriptingEngine::GetInstance())
        scripts->RunString(text);
    // The next typing replaces the line; Enter runs it again.
    m_Input->SelectText(text);
    SetFocus(m_Input);
    return true;
}

} // namespace game
