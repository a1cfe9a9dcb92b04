/*
 * Builds and runs a drop-down choice field out of child widgets. Built in code, the constructor
 * makes an arrow button, a text field and a hidden pop-up (a scroller around a background around a
 * list box), connects the button's click and the list's cell-selected event, and leaves placement
 * to the first BeginUpdate. Read from a record, ResolveParts finds the button and the pop-up by
 * child index and the list and the field by ID among the descendants, then connects them again.
 * Nearly every operation first checks IsWhole, so a drop-down missing a part ignores those calls.
 * A pick runs OnListPick, which closes the pop-up, copies the text into the field and raises
 * value-changed.
 */
#include "gui/widgets/guiDropDown.h"

#include "gui/decorators/guiBackground.h"
#include "gui/drawing/guiImage.h"
#include "gui/decorators/guiScroller.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "gui/widgets/ChildReference.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiListBox.h"
#include "gui/widgets/guiScrollBar.h"
#include "gui/widgets/guiTextBox.h"
#include "render/textures/qwTexture.h"
#include "services/base/qwDiagnostics.h"

#include <set>

namespace {

// The pop-up sits this far down whatever the field's height, and is this high.
constexpr std::int32_t kFieldHeight = 18;
constexpr std::int32_t kPopupHeight = 100;
constexpr std::uint8_t kKeyDown = 40;
// The side of an arrow button that got no size from its picture or its file.
constexpr std::int32_t kDefaultArrowSide = 16;

// Image parameters that name only the file; every other field keeps its default.
guiImageParams Picture(const char* file)
{
    guiImageParams params;
    params._Filename = file;
    return params;
}

guiCoord Pixels(std::int32_t x, std::int32_t y)
{
    return guiCoord(static_cast<float>(x), static_cast<float>(y));
}

// Each missing arrow picture is named once, however many drop-downs lack it.
void ReportMissingArrow(const std::string& file)
{
    // The set lives for the whole program, and insert reports true only the first time a name goes
    // in, so a second drop-down lacking the same file prints nothing.
    static std::set<std::string> named;
    if (named.insert(file).second)
        qw::DebugPrintf("[ guiDropDown::BeginUpdate ] : the arrow picture %s is missing; the arrow is drawn plain\n",
                        file.c_str());
}

bool HasNoSize(const guiGlyph& glyph)
{
    // The size is resolved to pixels, and zero or less on either axis counts as no size: 16 by 0
    // does.
    const gui::Point size = glyph.ToPixels(glyph.GetSize());
    return size.x <= 0 || size.y <= 0;
}

} // namespace

guiDropDown::guiDropDown(const guiCoord& position, const guiCoord& size)
{
    SetPosition(position);
    SetSize(size);

    // Placed at the origin for now; BeginUpdate moves it to the field's right edge.
    m_DownButton = new guiButton("Down Button", Pixels(0, 0), Picture("UI_ScrollDownArrow_N.bmp"));
    m_DownButton->SetStateImage(guiButton::kClicked, Picture("UI_ScrollDownArrow_C.bmp"));
    m_DownButton->SetStateImage(guiButton::kRollover, Picture("UI_ScrollDownArrow_R.bmp"));
    m_DownButton->SetRepeat(0.0f, m_DownButton->GetRepeatDelay());
    AddChild(m_DownButton);

    guiTextBoxParams text;
    text._Scroll = false;
    text._Edit = false;
    text._ForeColor = qwColor(0, 1, 0, 1);
    text._Text = "";
    text._Align = 17;
    m_Text = new guiTextBox(text);
    // The ID lets ResolveParts find this field again after a record is read.
    m_Text->SetID(kTextId);
    AddChild(m_Text);
    // Connected only once the button exists, because ConnectButton does nothing while the pointer
    // is null.
    ConnectButton();

    guiCoord listSize = size;
    // The pop-up's height is a fixed pixel count; only its width follows the drop-down's size.
    listSize.y = static_cast<float>(kPopupHeight);
    listSize.yRelative = 0;
    m_List = new guiListBox(Pixels(0, 0), listSize);
    m_List->SetID(kListId);
    m_List->SetForeColor(qwColor(0, 0, 0, 1));
    m_List->SetBorderColor(qwColor(0.5f, 0.5f, 0.5f, 1));
    // Wrapped, the list is never numbered as a child; numbered, it keeps its own children's numbers
    // when it is read back instead of numbering them again in the order they are read.
    m_List->SetChildOrder(0);
    // The list's cell-selected event now runs OnListPick.
    ConnectList();

    guiImageParams white;
    white._ForeColor = qwColor(1, 1, 1, 1);
    // Only the scroller becomes a child: the list sits inside the background inside it, which is
    // why RemoveChild forgets the list together with the pop-up.
    auto* background = new guiBackground(m_List, white);

    guiScrollBarParams bars;
    bars._Size = Pixels(16, kPopupHeight);
    bars._Prefix = "UI_Scroll";
    bars.Orientations = guiScroller::kVertical;
    m_DecoratedList = new guiScroller(background, bars);
    AddChild(m_DecoratedList);
    // Closed until SetOpen opens it.
    m_DecoratedList->SetVisible(false);
    m_DecoratedList->SetClipMode(2);
    m_DecoratedList->SetPassMouse(false);
}

guiDropDown::guiDropDown(gui::TextReader& in)
{
    // No parts are built first: everything comes from the record through ResolveParts, and a
    // record lacking a part leaves that pointer null and IsWhole false.
    ReadText(in);
}

guiDropDown::guiDropDown(gui::BinaryReader& in)
{
    ReadBinary(in);
}

guiDropDown::~guiDropDown()
{
    RemoveAllChildren();
}

int guiDropDown::RemoveChild(guiGlyph* child)
{
    // Each removed part is forgotten before the base removal, so no handler or operation reaches
    // it afterwards.
    if (child && child == m_DownButton)
        m_DownButton = nullptr;
    if (child && child == m_Text)
        m_Text = nullptr;
    if (child && child == m_DecoratedList) {
        // The list lives inside the pop-up.
        m_DecoratedList = nullptr;
        m_List = nullptr;
    }
    return guiWidget::RemoveChild(child);
}

void guiDropDown::ConnectButton()
{
    // The click passes toggle true, so a second click on the arrow closes the list again.
    if (m_DownButton)
        m_DownButton->SetClickHandler([this](int) { SetOpen(true, false); });
}

void guiDropDown::ConnectList()
{
    if (m_List)
        m_List->AddEventHandler(guiWidgetEvent::EVENT_CELL_SELECTED, [this](guiWidgetEvent) { return OnListPick(); });
}

bool guiDropDown::OnListPick()
{
    // A drop-down missing a part ignores the pick but still reports the event as handled.
    if (!IsWhole())
        return true;
    // The pop-up closes before the text is read and the event goes out.
    SetOpen(false, false);
    const std::string text = m_List->GetSelectedText();
    m_Text->SetText(text);
    Notify(guiWidgetEvent(guiWidgetEvent::EVENT_VALUE_CHANGED, this, text, m_List->GetSelectedData()));
    return true;
}

void guiDropDown::SetOpen(bool toggle, bool value)
{
    if (!IsWhole())
        return;
    // Toggling flips the state and ignores value: SetOpen(true, false) opens a closed list and
    // closes an open one, while SetOpen(false, false) always closes.
    m_Open = toggle ? !m_Open : value;
    m_DecoratedList->SetVisible(m_Open);
    // The selection bar goes where the selected row now stands.
    if (m_List->HasSelection())
        m_List->SelectRow(m_List->GetSelection().y, false);
}

void guiDropDown::Clear(bool columns)
{
    if (!IsWhole())
        return;
    // The field is emptied before the list, so it never shows a row that is gone.
    m_Text->SetText("");
    m_List->Clear(columns);
}

void guiDropDown::AddItem(const std::string& text, std::any data)
{
    if (!IsWhole())
        return;
    m_List->AddItem(text, std::move(data));
    m_Text->SetText(m_List->GetSelectedText());
}

std::string guiDropDown::GetText() const
{
    return IsWhole() ? m_List->GetSelectedText() : std::string();
}

bool guiDropDown::Select(const std::string& text)
{
    // When no item has the text, the field keeps what it showed.
    if (!IsWhole() || !m_List->SelectItemByText(text))
        return false;
    m_Text->SetText(text);
    return true;
}

void guiDropDown::MendArrow()
{
    if (!m_DownButton)
        return;
    const guiImage* normal = m_DownButton->GetStateImageGlyph(guiButton::kNormal);
    // Reported only when the picture names a file whose first texture is missing; an image with no
    // file name is left alone.
    if (normal && !normal->GetFilename().empty() && !normal->GetMaterial().GetTexture(0))
        ReportMissingArrow(normal->GetFilename());
    // A button that already has a size keeps its own layout and pictures.
    if (!HasNoSize(*m_DownButton))
        return;
    // A button without a picture, or from a file written where the picture could not be read,
    // has no size: it gets a small square, its pictures covering it, and the parts are laid out
    // around it as for a drop-down built in code.
    m_DownButton->SetSize(Pixels(kDefaultArrowSide, kDefaultArrowSide));
    // Every state picture from normal through disabled is stretched over the whole new square.
    for (int state = guiButton::kNormal; state <= guiButton::kDisabled; ++state)
        if (guiImage* image = m_DownButton->GetStateImageGlyph(state)) {
            image->SetPosition(Pixels(0, 0));
            image->SetSize(guiCoord(1.0f, 1.0f, 1));
        }
    // Forces BeginUpdate to place the parts again, even for a drop-down read from a record, whose
    // ResolveParts had marked them placed.
    m_LaidOut = false;
}

void guiDropDown::BeginUpdate(gui::UpdateContext& context)
{
    // The arrow and the field are checked only on the first update.
    if (!m_Mended) {
        m_Mended = true;
        MendArrow();
        // A file that gives the field no size would leave the choice unseen.
        if (m_Text && HasNoSize(*m_Text))
            m_LaidOut = false;
    }
    if (!m_LaidOut) {
        const gui::Point size = ToPixels(GetSize());
        const gui::Point button = m_DownButton ? m_DownButton->ToPixels(m_DownButton->GetSize()) : gui::Point{};
        // The field takes the drop-down's width less the button's: 120 wide with a 16-pixel arrow
        // gives a 104-pixel field and the button at x 104.
        const std::int32_t field = gui::AddPixels(size.x, -button.x);
        if (m_DownButton)
            m_DownButton->SetPosition(Pixels(field, 0));
        if (m_Text)
            m_Text->SetSize(Pixels(field, kFieldHeight));
        if (m_DecoratedList) {
            // The pop-up hangs just below the field and spans the full width of the drop-down.
            m_DecoratedList->SetPosition(Pixels(0, kFieldHeight));
            m_DecoratedList->SetSize(Pixels(size.x, kPopupHeight));
        }
        m_LaidOut = true;
    }
    // The base pass runs after placement, so the children update at their new places.
    guiWidget::BeginUpdate(context);
    // The open list covers the widgets around it.
    if (m_DecoratedList)
        m_DecoratedList->SetLayer(m_Layer + 10);
}

void guiDropDown::OnFocusLost()
{
    SetOpen(false, false);
    guiWidget::OnFocusLost();
}

bool guiDropDown::OnMouseButton(int button, const gui::MouseData&)
{
    // Buttons other than the first return false without opening the list.
    if (button != 0)
        return false;
    SetOpen(true, false);
    return true;
}

bool guiDropDown::OnKey(const guiMsgKey& key)
{
    // Only the down arrow with both the special flag and Shift set toggles the list.
    if (key.code == kKeyDown && key.special && key.shift) {
        SetOpen(true, false);
        return true;
    }
    return guiWidget::OnKey(key);
}

guiGlyph* guiDropDown::FindPart(std::int32_t id) const
{
    // Each child's subtree is searched in child order and the first match wins; the drop-down's
    // own ID is never tested.
    for (std::size_t i = 0; i < GetChildCount(); ++i)
        if (guiGlyph* found = GetChild(i)->FindById(id))
            return found;
    return nullptr;
}

void guiDropDown::ResolveParts(std::int32_t button, std::int32_t decorated, std::int32_t list, std::int32_t text)
{
    // The button and the pop-up are looked up by child index, the list and the field by ID below
    // them; a part whose type does not match, or whose value is negative, is left null.
    m_DownButton =
        static_cast<guiButton*>(gui::ReferencedOwnChild(*this, button >= 0, button, guiButton::TypeRecord()));
    m_DecoratedList =
        static_cast<guiWidget*>(gui::ReferencedOwnChild(*this, decorated >= 0, decorated, guiWidget::TypeRecord()));
    guiGlyph* listPart = list >= 0 ? FindPart(list) : nullptr;
    m_List = listPart && gui::IsA(&listPart->GetTypeRecord(), &guiListBox::TypeRecord())
                 ? static_cast<guiListBox*>(listPart)
                 : nullptr;
    guiGlyph* textPart = text >= 0 ? FindPart(text) : nullptr;
    m_Text = textPart && gui::IsA(&textPart->GetTypeRecord(), &guiTextBox::TypeRecord())
                 ? static_cast<guiTextBox*>(textPart)
                 : nullptr;
    // Handlers are attached to whichever parts were found.
    ConnectButton();
    ConnectList();
    // The file's places stand.
    m_LaidOut = true;
}

void guiDropDown::WriteText(gui::TextWriter& out) const
{
    // The button and the pop-up are saved as child indexes; the list and the field are saved as
    // IDs because the list is not a direct child.
    out.Int("DownButton", gui::SavedChildIndex(*this, m_DownButton));
    out.Int("DecoratedList", gui::SavedChildIndex(*this, m_DecoratedList));
    out.Int("List", m_List ? m_List->GetID() : -1);
    out.Int("Text", m_Text ? m_Text->GetID() : -1);
    out.Int("Items", m_Items);
    guiWidget::WriteText(out);
}

void guiDropDown::ReadText(gui::TextReader& in)
{
    // A key missing from the record leaves its part at -1, which ResolveParts treats as absent.
    std::int32_t button = -1, decorated = -1, list = -1, text = -1;
    in.Int("DownButton", button);
    in.Int("DecoratedList", decorated);
    in.Int("List", list);
    in.Int("Text", text);
    in.Int("Items", m_Items);
    // The base read comes first because it creates the children that ResolveParts looks up.
    guiWidget::ReadText(in);
    ResolveParts(button, decorated, list, text);
}

void guiDropDown::WriteBinary(gui::BinaryWriter& out) const
{
    out.Int(gui::SavedChildIndex(*this, m_DownButton));
    out.Int(gui::SavedChildIndex(*this, m_DecoratedList));
    out.Int(m_List ? m_List->GetID() : -1);
    out.Int(m_Text ? m_Text->GetID() : -1);
    out.Int(m_Items);
    guiWidget::WriteBinary(out);
}

void guiDropDown::ReadBinary(gui::BinaryReader& in)
{
    std::int32_t button = -1, decorated = -1, list = -1, text = -1;
    in.Int(button);
    in.Int(decorated);
    in.Int(list);
    in.Int(text);
    in.Int(m_Items);
    guiWidget::ReadBinary(in);
    ResolveParts(button, decorated, list, text);
}
