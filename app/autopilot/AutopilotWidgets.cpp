/*
 * Writes a window and every visible text or widget glyph beneath it to the debugger output, one
 * line each. LogWidgets writes the window's head line and then hands the window to a fresh
 * WidgetLog. The WidgetLog walks the glyph tree depth first, numbering each text or widget as it
 * meets it and passing that number down as the owner of what lies below. Other glyphs are walked
 * through but not written. Each line adds details chosen by the first matching kind.
 */
#include "app/autopilot/AutopilotWidgets.h"

#include "gui/core/guiWidget.h"
#include "gui/decorators/guiDecorator.h"
#include "gui/richtext/guiCompositor.h"
#include "gui/drawing/guiText.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiCheckBox.h"
#include "gui/widgets/guiDisplayBox.h"
#include "gui/widgets/guiDropDown.h"
#include "gui/widgets/guiListBox.h"
#include "gui/widgets/guiTextBox.h"
#include "gui/windows/guiWindow.h"
#include "services/base/qwDiagnostics.h"

#include <algorithm>
#include <sstream>

namespace autopilot {

namespace {

// Escapes only quotes, backslashes and line ends: a"b gives "a\"b", and a line end becomes the two
// characters \n. Other control characters pass through unchanged.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

void Box(std::ostringstream& line, const char* what, const gui::Rect& r)
{
    line << ' ' << what << ' ' << r.left << ' ' << r.top << ' ' << r.right << ' ' << r.bottom;
}

// The draw origin plus the glyph's pixel position gives its top left on the screen. AddPixels adds
// the size to get the right and bottom edges.
gui::Rect ScreenRect(const guiGlyph& glyph)
{
    const gui::Point at = glyph.GetDrawOrigin() + glyph.GetPixelPosition();
    const gui::Point size = glyph.GetPixelSize();
    return {at.x, at.y, gui::AddPixels(at.x, size.x), gui::AddPixels(at.y, size.y)};
}

class WidgetLog
{
public:
    explicit WidgetLog(const std::string& label) : label_(label) {}

    void Walk(const guiGlyph& glyph, int owner)
    {
        for (std::size_t i = 0; i < glyph.GetChildCount(); ++i)
            Visit(glyph.GetChild(i), owner);
        // A decorator's widget is not one of its children.
        if (const auto* decorator = dynamic_cast<const guiDecorator*>(&glyph))
            Visit(decorator->GetWidget(), owner);
    }

private:
    void Visit(const guiGlyph* glyph, int owner)
    {
        // A hidden, culled or out-of-view glyph is skipped together with everything beneath it.
        if (!glyph || !glyph->IsVisible() || glyph->IsCulled() || glyph->IsOutOfView())
            return;
        // A glyph that is neither text nor widget passes its owner down unchanged, so the owner is
        // always the nearest written ancestor.
        int number = owner;
        if (dynamic_cast<const guiText*>(glyph) || dynamic_cast<const guiWidget*>(glyph)) {
            // Pre-incrementing numbers glyphs from 1, leaving 0 for the window.
            number = ++count_;
            Line(*glyph, number, owner);
        }
        Walk(*glyph, number);
    }

    void Line(const guiGlyph& glyph, int number, int owner)
    {
        std::ostringstream line;
        line << "Autopilot: glyph " << label_ << " #" << number << " in #" << owner << ' ' << glyph.GetTypeName() << ' '
             << Quoted(glyph.GetName());
        Box(line, "box", ScreenRect(glyph));
        if (const auto* widget = dynamic_cast<const guiWidget*>(&glyph))
            Box(line, "hit", widget->GetHitRect());
        if (const auto* text = dynamic_cast<const guiText*>(&glyph)) {
            line << " text " << Quoted(text->GetText()) << " cut " << text->GetCutCount();
            Box(line, "extent", text->GetLaidOutExtent());
        } else if (const auto* box = dynamic_cast<const guiTextBox*>(&glyph)) {
            line << " text " << Quoted(box->GetText());
        } else if (const auto* drop = dynamic_cast<const guiDropDown*>(&glyph)) {
            line << " text " << Quoted(drop->GetText());
            // Writes 0 0 when the drop-down has no down button.
            const gui::Point arrow = drop->GetDownButton() ? drop->GetDownButton()->GetPixelSize() : gui::Point{};
            line << " arrow " << arrow.x << ' ' << arrow.y;
        } else if (const auto* list = dynamic_cast<const guiListBox*>(&glyph)) {
            line << " rows " << list->GetItemCount();
            for (std::int32_t row = 0; row < list->GetItemCount(); ++row) {
                line << " row";
                for (std::int32_t column = 0; column < static_cast<std::int32_t>(list->GetColumnCount()); ++column)
                    line << ' ' << Quoted(list->GetItemText(row, column));
            }
        } else if (const auto* display = dynamic_cast<const guiDisplayBox*>(&glyph)) {
            // How tall its laid-out content is and how wide its widest piece: more than the box
            // means the rest is scrolled away or clipped.
            if (const guiCompositor* content = display->GetCompositor()) {
                int widest = 0;
                for (std::size_t i = 0; i < content->GetChildCount(); ++i)
                    if (const guiGlyph* unit = content->GetChild(i))
                        widest = std::max(widest, unit->GetPixelSize().x);
                line << " content " << content->GetContentHeight() << ' ' << widest;
            }
        } else if (const auto* button = dynamic_cast<const guiButton*>(&glyph)) {
            line << " state";
            if (const auto* check = dynamic_cast<const guiCheckBox*>(button))
                line << (check->IsChecked() ? " checked" : " unchecked");
            line << (button->GetState() == guiButton::kDisabled ? " disabled" : " enabled");
        }
        line << '\n';
        qw::DebugOutput(line.str());
    }

    // A reference to the caller's label, so a WidgetLog must not outlive that string. In
    // LogWidgets it lives for a single statement.
    const std::string& label_;
    int count_ = 0;
};

} // namespace

void LogWidgets(guiWindow& window, const std::string& label)
{
    std::ostringstream head;
    head << "Autopilot: widgets " << label << " window " << Quoted(window.GetName());
    // The part of the window on the screen, from its aligned corner.
    Box(head, "box", window.GetHitRect());
    head << '\n';
    qw::DebugOutput(head.str());
    // A fresh WidgetLog is made for each call, so numbering restarts at 1 for every window.
    WidgetLog(label).Walk(window, 0);
    qw::DebugOutput("Autopilot: widgets " + label + " end\n");
}

} // namespace autopilot
