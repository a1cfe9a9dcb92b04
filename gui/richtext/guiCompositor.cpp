#include "gui/richtext/guiCompositor.h"

#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "gui/windows/guiWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_set>

namespace {

// The pixel value of -v, saturated like every pixel value.
std::int32_t Negate(std::int32_t v)
{
    return gui::ToPixelInt(-static_cast<double>(v));
}

// fraction x extent, truncated toward zero. A fraction made from a pixel ratio lands back on that
// pixel although the float lost the last bit of it (112 / 152 x 152 is 111.99999).
std::int32_t ShareOf(float fraction, std::int32_t extent)
{
    const double product = static_cast<double>(fraction) * extent;
    const double nearest = std::round(product);
    return gui::ToPixelInt(std::fabs(product - nearest) < 1e-3 ? nearest : product);
}

// A glyph's position, moved right by shift pixels.
void ShiftX(guiGlyph* glyph, std::int32_t shift)
{
    guiCoord position = glyph->GetPosition();
    position.x += static_cast<float>(shift);
    glyph->SetPosition(position);
}

} // namespace

guiCompositor::guiCompositor(std::unique_ptr<guiLayoutStrategy> strategy) : m_Strategy(std::move(strategy)) {}

guiCompositor::guiCompositor(gui::TextReader& in)
{
    ReadText(in);
}

guiCompositor::guiCompositor(gui::BinaryReader& in)
{
    ReadBinary(in);
}

guiCompositor::~guiCompositor()
{
    DestroyItems(m_Items.size());
    RemoveAllChildren();
}

void guiCompositor::AddChild(guiGlyph* child, guiWindow* window)
{
    guiGlyph::AddChild(child, window);
    if (!child || m_ChildOrder != -1 || !child->IsSaved())
        return;
    const auto saved = std::count_if(m_Children.begin(), m_Children.end(), [](guiGlyph* c) { return c->IsSaved(); });
    child->SetChildOrder(static_cast<std::int32_t>(saved - 1));
}

void guiCompositor::DestroyItems(std::size_t count)
{
    count = std::min(count, m_Items.size());
    // The lines that stay move up: laid out again from the top.
    if (count > 0)
        m_Laid.valid = false;
    std::unordered_set<const guiGlyph*> dying;
    for (std::size_t i = 0; i < count; ++i)
        for (const guiGlyph* unit : m_Items[i].units)
            if (unit)
                dying.insert(unit);
    // One pass over the children for the whole batch: a long text has thousands of units.
    std::vector<guiGlyph*> removed;
    removed.reserve(dying.size());
    const auto kept = std::stable_partition(m_Children.begin(), m_Children.end(),
                                            [&](guiGlyph* child) { return !dying.contains(child); });
    removed.assign(kept, m_Children.end());
    m_Children.erase(kept, m_Children.end());
    ChildrenChanged();
    for (guiGlyph* unit : removed)
        Detach(unit);
    for (std::size_t i = 0; i < count; ++i) {
        Item& item = m_Items.front();
        item.params.reset();
        if (guiGlyph* source = item.source) {
            item.source = nullptr;
            source->Release();
        }
        m_Items.pop_front();
    }
}

void guiCompositor::Detach(guiGlyph* unit)
{
    // As RemoveChild leaves a child: a survivor no longer points back here.
    guiWindow* window = m_Window;
    const bool ours = unit->GetParent() == this;
    const int left = unit->Release();
    if (left == 0) {
        if (window)
            window->ForgetGlyph(unit);
        return;
    }
    if (ours) {
        if (window)
            window->ForgetTree(unit);
        unit->SetParent(nullptr);
        if (unit->GetOwner() == this)
            unit->SetOwner(nullptr);
        unit->SetWindow(nullptr);
    }
}

void guiCompositor::DropBeyondLimit()
{
    if (m_ParamLimit > 0 && m_Items.size() > static_cast<std::size_t>(m_ParamLimit))
        DestroyItems(m_Items.size() - static_cast<std::size_t>(m_ParamLimit));
}

void guiCompositor::SetParamLimit(std::int32_t limit)
{
    m_ParamLimit = limit;
    const std::size_t before = m_Items.size();
    DropBeyondLimit();
    if (m_Items.size() != before && !m_LayoutHeld)
        Layout();
}

void guiCompositor::AddItem(const guiCreateParams& params, std::int32_t alignment)
{
    Item item;
    item.params = params.Clone();
    if (!item.params)
        return;
    item.source = item.params->CreateGlyph();
    if (!item.source)
        return;
    item.source->AddRef();
    item.alignment = alignment;
    const int count = item.source->GetUnitCount();
    item.units.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        guiGlyph* unit = nullptr;
        if (!item.source->IsSpaceUnit(i)) {
            // A unit whose parameters cannot be had keeps its room in the line but shows nothing.
            if (const std::shared_ptr<guiCreateParams> range = item.source->CreateUnitRangeParams(i, i))
                unit = range->CreateGlyph();
            if (unit) {
                unit->SetSaved(false);
                AddChild(unit);
            }
        }
        item.units.push_back(unit);
    }
    m_Items.push_back(std::move(item));
    DropBeyondLimit();
    if (!m_LayoutHeld)
        Layout();
}

void guiCompositor::Clear()
{
    DestroyItems(m_Items.size());
    Layout();
}

void guiCompositor::SetMargins(std::int32_t left, std::int32_t right, std::int32_t height)
{
    m_LayoutRect = {left, 0, right, height};
    m_Margins.push_back({left, right, height});
}

void guiCompositor::Layout()
{
    if (!m_Strategy || !m_DeviceReady)
        return;
    // Items appended since the last layout continue from its pen; anything else starts over. A
    // centred line is centred by where it ends, which an appended item may move.
    bool whole = !m_Laid.valid || m_Laid.rect != m_LayoutRect || m_Laid.items > m_Items.size();
    if (!whole && m_Laid.items < m_Items.size()) {
        whole = m_Laid.items > 0 && m_Items[m_Laid.items - 1].alignment == 2;
        for (std::size_t k = m_Laid.items; k < m_Items.size() && !whole; ++k)
            whole = m_Items[k].alignment == 2;
    }
    if (whole) {
        m_Laid = {};
        m_LineStarts.clear();
        m_LinesInOrder = true;
    }
    LayOut(m_Laid.items);
    m_Laid.items = m_Items.size();
    m_Laid.valid = true;
    m_Laid.rect = m_LayoutRect;
    PlaceTargets();
}

void guiCompositor::LayOut(std::size_t from)
{
    gui::Point& pen = m_Laid.pen;
    bool& newLine = m_Laid.newLine;
    bool& topApplied = m_Laid.topApplied;
    // Where the line that just ended stopped: a line ended by a break is centred by its own end,
    // not by the start of the next line.
    std::int32_t& lineEnd = m_Laid.lineEnd;
    std::vector<guiGlyph*> line;

    const auto centre = [&](std::int32_t endX) {
        const std::int64_t shift = (static_cast<std::int64_t>(m_LayoutRect.right) - endX) / 2;
        for (guiGlyph* glyph : line)
            ShiftX(glyph, gui::ToPixelInt(static_cast<double>(shift)));
    };
    const auto lineStarts = [&](const gui::Rect& e) {
        if (!m_LineStarts.empty() && pen.y < m_LineStarts.back().pen.y)
            m_LinesInOrder = false;
        m_LineStarts.push_back({pen, e.top, e.bottom});
    };

    for (std::size_t k = from; k < m_Items.size(); ++k) {
        const Item& item = m_Items[k];
        const bool lastItem = k + 1 == m_Items.size();
        for (std::size_t i = 0; i < item.units.size(); ++i) {
            const int index = static_cast<int>(i);
            const gui::Rect e = item.source->GetUnitExtent(index);
            const std::int32_t w = gui::AddPixels(e.right, -e.left);
            const bool blank = item.source->IsSpaceUnit(index);
            if (static_cast<std::int64_t>(pen.x) + w > m_LayoutRect.right) {
                if (!newLine)
                    lineEnd = pen.x;
                newLine = true;
                pen.y = gui::AddPixels(pen.y, e.bottom);
                topApplied = false;
            }
            if (!topApplied && e.top != 0) {
                topApplied = true;
                pen.y = gui::AddPixels(pen.y, Negate(e.top));
            }
            if (newLine) {
                if (item.alignment == 2)
                    centre(lineEnd);
                line.clear();
                pen.x = m_LayoutRect.left;
                lineStarts(e);
            }
            if (guiGlyph* unit = item.units[i]) {
                line.push_back(unit);
                unit->SetPosition(guiCoord(static_cast<float>(pen.x), static_cast<float>(pen.y)));
                m_Laid.bottom = std::max(m_Laid.bottom, gui::AddPixels(pen.y, e.bottom));
            }
            if (!(newLine && blank))
                pen.x = gui::AddPixels(pen.x, w);
            if (lastItem && i + 1 == item.units.size()) {
                if (item.alignment == 2)
                    centre(pen.x);
                line.clear();
            }
            newLine = item.source->IsLineBreakUnit(index);
            if (newLine) {
                lineEnd = pen.x;
                pen.x = m_LayoutRect.left;
                pen.y = gui::AddPixels(pen.y, e.bottom);
                topApplied = false;
                lineStarts(e);
            }
        }
    }
}

void guiCompositor::PlaceTargets()
{
    // The first line that starts at or below the visible top (the content's origin is its scroll
    // place); the line before it is the one above. Lines start further down one after another,
    // unless a unit's extent says otherwise: then every line is looked at.
    const std::int64_t top = -static_cast<std::int64_t>(ToPixels(GetPosition()).y);
    const auto shown = [top](const LineStart& l) { return l.pen.y >= top; };
    const auto first = m_LinesInOrder ? std::partition_point(m_LineStarts.begin(), m_LineStarts.end(),
                                                             [&](const LineStart& l) { return !shown(l); })
                                      : std::find_if(m_LineStarts.begin(), m_LineStarts.end(), shown);
    m_LineAboveTarget = {};
    if (first != m_LineStarts.begin()) {
        const LineStart& above = *(first - 1);
        m_LineAboveTarget = {above.pen.x, gui::AddPixels(above.pen.y, above.top)};
    }
    m_LineBelowTarget = first != m_LineStarts.end()
                            ? gui::Point{first->pen.x, gui::AddPixels(first->pen.y, first->bottom)}
                            : m_Laid.pen;
    m_LastLineStart = m_LineStarts.empty() ? gui::Point{} : m_LineStarts.back().pen;
}

bool guiCompositor::Update(gui::UpdateContext& context)
{
    guiGlyph::Update(context);
    if (m_Moved) {
        m_Moved = false;
        SetDirty(true);
    }
    if (m_Dirty)
        Layout();
    return true;
}

void guiCompositor::MoveTo(gui::Point position)
{
    if (ToPixels(GetPosition()) == position)
        return;
    // Every unit is drawn from the new place, but only once per frame: a console scrolled to its
    // end by each of thousands of appends marks its units once, at the next update.
    m_Position = guiCoord(static_cast<float>(position.x), static_cast<float>(position.y));
    m_PixelPosition = ToPixels(m_Position);
    m_Dirty = true;
    m_Moved = true;
}

float guiCompositor::ScrollLine(int direction)
{
    gui::Point target;
    if (direction == -1)
        target = m_LineAboveTarget;
    else if (direction == 1)
        target = m_LineBelowTarget;
    else
        return 0.0f;
    const float result =
        m_LastLineStart.y > 0 ? static_cast<float>(target.y) / static_cast<float>(m_LastLineStart.y) : 0.0f;
    MoveTo({Negate(target.x), Negate(target.y)});
    return result;
}

float guiCompositor::GetScrollFraction() const
{
    if (m_LastLineStart.y == 0)
        return 0.0f;
    return -static_cast<float>(ToPixels(GetPosition()).y) / static_cast<float>(m_LastLineStart.y);
}

void guiCompositor::SetScrollFraction(float fraction)
{
    // Compared by place, not by fraction: content without a scroll range (just cleared) reports
    // the fraction 0 wherever it stands, and must still come back to the top.
    MoveTo({Negate(ShareOf(fraction, m_LastLineStart.x)), Negate(ShareOf(fraction, m_LastLineStart.y))});
}

void guiCompositor::WriteText(gui::TextWriter& out) const
{
    out.Bool("Compositor", m_Strategy != nullptr);
    if (m_Strategy)
        out.Raw(std::to_string(m_Strategy->GetTypeNumber()) + "\n");
    out.Int("ParamLimit", m_ParamLimit);
    out.Line("Margins", "_Size " + std::to_string(m_Margins.size()));
    for (const guiMargin& m : m_Margins)
        out.Line("_Margin", std::to_string(m.left) + ' ' + std::to_string(m.right) + ' ' + std::to_string(m.height));
    out.Int("Params", static_cast<std::int32_t>(m_Items.size()));
    for (const Item& item : m_Items) {
        out.Line("Param", std::to_string(item.params->GetTypeNumber()) + ' ' + std::to_string(item.alignment));
        item.params->WriteText(out);
    }
    guiGlyph::WriteText(out);
}

void guiCompositor::ReadText(gui::TextReader& in)
{
    bool hasStrategy = false;
    std::int32_t number = 0;
    if (in.Bool("Compositor", hasStrategy) && hasStrategy && in.ReadInt(number))
        m_Strategy = gui::CreateLayoutStrategy(number);
    in.Int("ParamLimit", m_ParamLimit);
    std::int32_t bands = 0;
    if (in.Key("Margins"))
        in.Count("_Size", bands);
    for (std::int32_t i = 0; i < bands && !in.Failed(); ++i) {
        guiMargin m;
        if (in.Key("_Margin") && in.ReadInt(m.left) && in.ReadInt(m.right) && in.ReadInt(m.height))
            m_Margins.push_back(m);
    }
    std::int32_t items = 0;
    in.Count("Params", items);
    for (std::int32_t i = 0; i < items && !in.Failed(); ++i) {
        std::int32_t type = 0;
        std::int32_t alignment = 0;
        if (!in.Key("Param") || !in.ReadInt(type) || !in.ReadInt(alignment))
            break;
        // The fields of a record type nobody knows cannot be skipped: the read stops here.
        std::unique_ptr<guiCreateParams> params = gui::CreateParams(type);
        if (!params) {
            in.Fail("unknown creation-parameter type " + std::to_string(type));
            break;
        }
        params->ReadText(in);
        if (in.Failed())
            break;
        AddItem(*params, alignment);
    }
    guiGlyph::ReadText(in);
}

void guiCompositor::WriteBinary(gui::BinaryWriter& out) const
{
    out.Bool(m_Strategy != nullptr);
    if (m_Strategy)
        out.Int(m_Strategy->GetTypeNumber());
    out.Int(m_ParamLimit);
    out.Int(static_cast<std::int32_t>(m_Margins.size()));
    for (const guiMargin& m : m_Margins) {
        out.Int(m.left);
        out.Int(m.right);
        out.Int(m.height);
    }
    out.Int(static_cast<std::int32_t>(m_Items.size()));
    for (const Item& item : m_Items) {
        out.Int(item.params->GetTypeNumber());
        out.Int(item.alignment);
        item.params->WriteBinary(out);
    }
    guiGlyph::WriteBinary(out);
}

void guiCompositor::ReadBinary(gui::BinaryReader& in)
{
    bool hasStrategy = false;
    std::int32_t number = 0;
    if (in.Bool(hasStrategy) && hasStrategy && in.Int(number))
        m_Strategy = gui::CreateLayoutStrategy(number);
    in.Int(m_ParamLimit);
    std::int32_t bands = 0;
    in.Count(bands, 12);
    for (std::int32_t i = 0; i < bands && !in.Failed(); ++i) {
        guiMargin m;
        if (in.Int(m.left) && in.Int(m.right) && in.Int(m.height))
            m_Margins.push_back(m);
    }
    std::int32_t items = 0;
    in.Count(items, 8);
    for (std::int32_t i = 0; i < items && !in.Failed(); ++i) {
        std::int32_t type = 0;
        std::int32_t alignment = 0;
        if (!in.Int(type) || !in.Int(alignment))
            break;
        std::unique_ptr<guiCreateParams> params = gui::CreateParams(type);
        if (!params) {
            in.Fail("unknown creation-parameter type " + std::to_string(type));
            break;
        }
        params->ReadBinary(in);
        if (in.Failed())
            break;
        AddItem(*params, alignment);
    }
    guiGlyph::ReadBinary(in);
}
