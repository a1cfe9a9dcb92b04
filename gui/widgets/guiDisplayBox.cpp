/*
 * A scrollable box whose content is laid out by a reference-counted compositor rather than by
 * children, built from a markup string the box keeps as its Display. The box passes its window,
 * layer, dirtiness and device passes on to the compositor. When dirty, it refits the compositor's
 * margins to its own pixel size, and it draws the compositor after itself. Presses go to the
 * scrollable first, then to the first compositor unit hit. Reading always leaves a compositor in
 * place and rebuilds the content from the stored markup, while Append and SetDisplay may scroll to
 * keep the newest content in view.
 */
#include "gui/widgets/guiDisplayBox.h"

#include "gui/core/guiProperties.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "gui/richtext/guiMarkup.h"
#include "services/base/qwStrings.h"

namespace {

guiCompositor* NewLineCompositor()
{
    // The line-layout compositor used when none is given or read.
    return new guiCompositor(std::make_unique<guiLineLayout>());
}

} // namespace

guiDisplayBox::guiDisplayBox(const guiCoord& position, const guiCoord& size)
{
    SetPosition(position);
    SetSize(size);
    SetCompositor(NewLineCompositor());
}

guiDisplayBox::guiDisplayBox(gui::TextReader& in)
{
    ReadText(in);
}

guiDisplayBox::guiDisplayBox(gui::BinaryReader& in)
{
    ReadBinary(in);
}

guiDisplayBox::~guiDisplayBox()
{
    SetCompositor(nullptr);
    RemoveAllChildren();
}

void guiDisplayBox::SetCompositor(guiCompositor* compositor)
{
    if (compositor) {
        // The new compositor is referenced before the old one is released, so setting the one
        // already held does not free it; null just releases the current one. The new one gets the
        // box's window and layer, and device objects when the device is ready.
        compositor->AddRef();
        compositor->SetWindow(m_Window);
        compositor->SetLayer(m_Layer);
        if (m_DeviceReady)
            compositor->CreateDeviceObjectsPass();
    }
    guiCompositor* old = m_Compositor;
    m_Compositor = compositor;
    if (old)
        old->Release();
}

void guiDisplayBox::SetWindow(guiWindow* window)
{
    guiScrollable::SetWindow(window);
    if (m_Compositor)
        m_Compositor->SetWindow(window);
}

void guiDisplayBox::SetLayer(std::int32_t layer)
{
    guiScrollable::SetLayer(layer);
    if (m_Compositor)
        m_Compositor->SetLayer(layer);
}

void guiDisplayBox::SetDirty(bool dirty)
{
    guiScrollable::SetDirty(dirty);
    if (m_Compositor)
        m_Compositor->SetDirty(dirty);
}

bool guiDisplayBox::IsDirty() const
{
    // A change inside the compositor makes the box dirty even when the box itself is not.
    return m_Dirty || (m_Compositor && m_Compositor->IsDirty());
}

void guiDisplayBox::ResetMargins()
{
    if (!m_Compositor)
        return;
    // The compositor's margins follow the box's size in pixels, and it is marked dirty so it lays
    // out again at that size.
    const gui::Point size = ToPixels(GetSize());
    m_Compositor->ClearMargins();
    m_Compositor->SetMargins(0, size.x, size.y);
    m_Compositor->SetDirty(true);
}

void guiDisplayBox::CreateDeviceObjects()
{
    ResetMargins();
    if (m_Compositor)
        m_Compositor->CreateDeviceObjectsPass();
}

void guiDisplayBox::InvalidateDeviceObjects()
{
    if (m_Compositor)
        m_Compositor->InvalidateDeviceObjectsPass();
}

void guiDisplayBox::RestoreDeviceObjects()
{
    if (m_Compositor)
        m_Compositor->RestoreDeviceObjectsPass();
}

bool guiDisplayBox::Update(gui::UpdateContext& context)
{
    guiScrollable::Update(context);
    // Margins are refitted before the compositor's update, so it lays out at the box's current
    // size.
    if (m_Dirty)
        ResetMargins();
    if (m_Compositor)
        m_Compositor->UpdateTree(context);
    return true;
}

bool guiDisplayBox::Draw()
{
    guiScrollable::Draw();
    if (m_Compositor)
        m_Compositor->Draw();
    return true;
}

bool guiDisplayBox::OnMouseButton(int button, const gui::MouseData& data)
{
    // A handler may take the box out of its tree; it lives until this press is handled.
    const qwRefPtr<guiDisplayBox> keep(this);
    guiScrollable::OnMouseButton(button, data);
    if (m_Compositor) {
        // Only the first unit whose hit test finds a widget gets the press; the press counts as
        // handled whether or not one was hit.
        for (std::size_t i = 0; i < m_Compositor->GetChildCount(); ++i) {
            guiGlyph* unit = m_Compositor->GetChild(i);
            guiWidget* hit = nullptr;
            if (unit && unit->HitTest(data.position, hit) && hit) {
                hit->OnMouseButton(button, data);
                break;
            }
        }
    }
    return true;
}

void guiDisplayBox::ScrollVertical(int step)
{
    if (m_Compositor)
        m_Compositor->ScrollLine(step);
}

void guiDisplayBox::SetVerticalPosition(float fraction)
{
    if (m_Compositor)
        m_Compositor->SetScrollFraction(fraction);
}

float guiDisplayBox::GetVerticalPosition() const
{
    return m_Compositor ? m_Compositor->GetScrollFraction() : 0.0f;
}

void guiDisplayBox::KeepEndInView()
{
    if (!m_DeviceReady || !m_Compositor)
        return;
    // Content 1000 pixels high scrolled to 0.5 shows from pixel 500. A box 300 high does not reach
    // the end, since 300 < 1000 - 500, so the fraction becomes (1000 - 300) / 1000 = 0.7 and the
    // last 300 pixels show. Empty content leaves the scroll alone.
    const std::int32_t height = m_Compositor->GetScrollHeight();
    if (height <= 0)
        return;
    const float fraction = m_Compositor->GetScrollFraction();
    const std::int64_t shown = ToPixels(GetSize()).y;
    if (shown < static_cast<std::int64_t>(height) - gui::ToPixelInt(static_cast<double>(fraction) * height))
        ApplyVerticalPosition(static_cast<float>(height - shown) / static_cast<float>(height));
}

void guiDisplayBox::Append(const guiCreateParams& params, std::int32_t alignment)
{
    if (!m_Compositor)
        return;
    // Unlike AddItem, Append then scrolls to keep the end in view.
    m_Compositor->AddItem(params, alignment);
    KeepEndInView();
}

void guiDisplayBox::AddItem(const guiCreateParams& params, std::int32_t alignment)
{
    if (m_Compositor)
        m_Compositor->AddItem(params, alignment);
}

void guiDisplayBox::SetParamLimit(std::int32_t limit)
{
    if (m_Compositor)
        m_Compositor->SetParamLimit(limit);
}

void guiDisplayBox::Clear()
{
    // Clears the stored markup as well as the content, and scrolls back to the top.
    m_Display.clear();
    if (m_Compositor)
        m_Compositor->Clear();
    ApplyVerticalPosition(0.0f);
}

void guiDisplayBox::SetDisplay(const std::string& markup)
{
    Clear();
    m_Display = markup;
    if (!m_Compositor)
        return;
    // One layout for the whole markup: the content and its scrolling end as they would after one
    // layout per run, without walking every earlier run again for each one.
    bool appended = false;
    m_Compositor->HoldLayout(true);
    for (const gui::MarkupItem& item : gui::ParseMarkup(markup)) {
        m_Compositor->AddItem(*item.params, item.alignment);
        appended = appended || item.append;
    }
    m_Compositor->HoldLayout(false);
    m_Compositor->Layout();
    // Only items marked to append scroll the box to its end.
    if (appended)
        KeepEndInView();
}

namespace {

// Reads the compositor that follows its kind tag, counted as one more nested record.
template <typename Reader, typename ReadTag> guiCompositor* ReadCompositor(Reader& in, const ReadTag& readTag)
{
    // Each nested compositor counts against the reader's depth limit; past it the reader fails and
    // no compositor is built. LeaveRecord runs only after a successful EnterRecord.
    if (!in.Context().EnterRecord()) {
        in.Fail("records nested deeper than " + std::to_string(gui::LayoutContext::kMaxDepth));
        return nullptr;
    }
    // The tag is read only to step past it: whatever it says, a guiCompositor is built, and a
    // failed tag read builds none.
    guiCompositor* compositor = readTag() ? new guiCompositor(in) : nullptr;
    in.Context().LeaveRecord();
    return compositor;
}

} // namespace

void guiDisplayBox::WriteText(gui::TextWriter& out) const
{
    // Newlines are escaped so the markup stays on one Display line.
    out.Line("Display", EscapeNewlines(m_Display));
    out.UseBoolWords();
    out.Bool("Composition", m_Compositor != nullptr);
    if (m_Compositor) {
        // The compositor's record follows as a section named by its type.
        out.Section(m_Compositor->GetTypeName());
        m_Compositor->WriteText(out);
    }
    guiScrollable::WriteText(out);
}

void guiDisplayBox::ReadText(gui::TextReader& in)
{
    std::string display;
    in.Line("Display", display);
    bool composition = false;
    // The display waits until the end: the scrollable's record is read first, then SetDisplay
    // clears whatever the compositor read and rebuilds the content from the markup.
    if (in.Bool("Composition", composition) && composition) {
        std::string tag;
        SetCompositor(ReadCompositor(in, [&] { return in.Word(tag); }));
    }
    guiScrollable::ReadText(in);
    // A record without a compositor still gets one, or its display could never be shown.
    if (!m_Compositor)
        SetCompositor(NewLineCompositor());
    SetDisplay(UnescapeNewlines(display));
}

void guiDisplayBox::WriteBinary(gui::BinaryWriter& out) const
{
    out.String(m_Display);
    out.Bool(m_Compositor != nullptr);
    if (m_Compositor) {
        out.Int(m_Compositor->GetTypeId());
        m_Compositor->WriteBinary(out);
    }
    guiScrollable::WriteBinary(out);
}

void guiDisplayBox::ReadBinary(gui::BinaryReader& in)
{
    std::string display;
    in.String(display);
    bool composition = false;
    if (in.Bool(composition) && composition) {
        std::int32_t tag = 0;
        SetCompositor(ReadCompositor(in, [&] { return in.Int(tag); }));
    }
    guiScrollable::ReadBinary(in);
    if (!m_Compositor)
        SetCompositor(NewLineCompositor());
    // Unlike the text record, the binary one stores the markup unescaped.
    SetDisplay(display);
}

bool guiDisplayBox::GetProperties(gui::PropertyList& list) const
{
    const std::string escaped = EscapeNewlines(m_Display);
    // The editor gets the escaped markup; setting it unescapes it and rebuilds the content through
    // SetDisplay.
    list.Add("Display", escaped, gui::ActiveMultiLine{escaped});
    return guiScrollable::GetProperties(list);
}

bool guiDisplayBox::SetProperties(const gui::PropertyList& list)
{
    if (const gui::Property* p = list.Find("Display"))
        SetDisplay(UnescapeNewlines(p->text));
    return guiScrollable::SetProperties(list);
}
