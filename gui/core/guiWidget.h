#pragma once
// A glyph that takes part in input: the pointer can hit it, it receives mouse moves, presses,
// releases, hover and focus changes and keys, and it reports what happens to it through numbered
// events to the handlers screens register. Input it does not take goes on to the widget that
// encloses it.

#include "gui/core/guiGlyph.h"
#include "gui/core/guiMessages.h"

#include <vector>

class guiWidget : public guiGlyph
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::Widget(); }

    // Both clip their children to the widget ("To Parent"); a widget read from a layout file
    // takes the file's ClipMode.
    guiWidget();
    explicit guiWidget(std::string name);

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }

    // Visible, not Culled and the point inside HitRect (left and top inside, right and bottom not).
    bool HitTest(gui::Point point, guiWidget*& out) override;

    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;
    bool GetProperties(gui::PropertyList& list) const override;
    bool SetProperties(const gui::PropertyList& list) override;

    // The glyph's, then HitRect becomes the clip in force.
    void BeginUpdate(gui::UpdateContext& context) override;

    // ---- Input; true means the message was taken ----
    virtual void OnFocusGained();
    virtual void OnFocusLost();
    virtual bool OnMouseMove(const gui::MouseData& data);
    virtual bool OnMouseButton(int button, const gui::MouseData& data);
    virtual bool OnMouseRelease(int button, const gui::MouseData& data) { return true; }
    virtual bool OnMouseEnter() { return true; }
    virtual bool OnMouseLeave() { return true; }
    virtual bool OnKey(const guiMsgKey& key);

    // Handlers of one code run in registration order; all of them are kept.
    void AddEventHandler(std::int32_t code, std::function<bool(guiWidgetEvent)> callback);
    // True without calling anything when there are no handlers at all; otherwise true when at least
    // one handler of the event's code returned true (every matching handler runs).
    bool Notify(const guiWidgetEvent& event);

    bool IsFocused() const { return m_Focused; }
    bool GetPassMouse() const { return m_PassMouse; }
    void SetPassMouse(bool pass) { m_PassMouse = pass; }
    const gui::Rect& GetHitRect() const { return m_HitRect; }
    const std::string& GetNotes() const { return m_Notes; }
    void SetNotes(std::string notes) { m_Notes = std::move(notes); }

protected:
    // The parent when it is a widget other than this widget's window; null otherwise.
    guiWidget* EnclosingWidget() const;

    bool m_Focused = false;
    bool m_PassMouse = true;
    std::vector<guiEventHandler> m_Handlers;
    gui::Rect m_HitRect;
    std::string m_Notes;
};
