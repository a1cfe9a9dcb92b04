#pragma once
// The clickable widget of every screen: four state pictures (Normal, Rollover, Clicked, Disabled)
// of which one shows, a click callback that fires when the first mouse button goes down or when it
// is released over the button, auto-repeat while it is held, a click sound and optional hit
// testing on the alpha of the shown picture. The pictures are ordinary image children; the button
// only remembers which child plays which state. The check box derives from it.

#include "gui/core/guiWidget.h"

#include <functional>

class guiImage;
class guiImageParams;

class guiButton : public guiWidget
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::Button(); }

    enum : int
    {
        kNormal = 0,
        kRollover = 1,
        kClicked = 2,
        kDisabled = 3,
    };
    using ClickHandler = std::function<void(int)>;

    // Four plain grey half-transparent pictures the size of the button.
    guiButton(const guiCoord& position, const guiCoord& size);
    // Only a Normal picture, which gives the button its size (arrow and box buttons of other
    // kinds).
    guiButton(std::string name, const guiCoord& position, const guiImageParams& normal);
    explicit guiButton(gui::TextReader& in);
    explicit guiButton(gui::BinaryReader& in);
    ~guiButton() override;

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }

    // The widget's rule; with AlphaHitTesting only where the shown picture is not fully clear.
    bool HitTest(gui::Point point, guiWidget*& out) override;
    // A state picture removed this way leaves its slot empty.
    int RemoveChild(guiGlyph* child) override;

    // The button's fields, then the widget's with the children the state lines refer to.
    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;
    bool GetProperties(gui::PropertyList& list) const override;
    bool SetProperties(const gui::PropertyList& list) override;

    // Keeps the caption in the middle of the face, then auto-repeat, before the widget's own update.
    bool Update(gui::UpdateContext& context) override;
    // A caption is placed for the screen size its layout was made at, and a text keeps its pixel
    // width while the face scales with the screen: the caption is moved back to the middle across
    // the face whenever either changed (its height stays as laid out). A button with no text or
    // several has no one caption and is left alone.
    void CentreCaption();

    bool OnMouseButton(int button, const gui::MouseData& data) override;
    bool OnMouseRelease(int button, const gui::MouseData& data) override;
    bool OnMouseEnter() override;
    bool OnMouseLeave() override;

    void SetClickHandler(ClickHandler handler) { m_ClickHandler = std::move(handler); }
    // A new picture for the state, shown exactly when the one it replaces was; nothing for an
    // index outside 0..3.
    void SetStateImage(int index, const guiImageParams& params);
    // The picture's parameters, or defaults for an empty slot or an index outside 0..3.
    guiImageParams GetStateImage(int index) const;
    // Enters the state and shows its picture. A state without one shows Clicked while pressed (when
    // there is a Clicked picture), else Normal; without a Normal picture nothing shows. The state
    // itself is the one asked for: a button disabled without a Disabled picture looks Normal but
    // takes no input. An index outside 0..3 enters the state whose picture it shows.
    void SetState(int index);
    // Back to Normal, or Disabled (which drops the press and the hover).
    void Enable(bool enable);
    void SetClickSound(bool play) { m_PlayClickSound = play; }

    int GetState() const { return m_State; }
    // The state whose picture shows (-1 for none).
    int GetShownState() const { return m_Shown; }
    guiImage* GetStateImageGlyph(int index) const;
    bool IsPressed() const { return m_Pressed; }
    bool GetOnClick() const { return m_OnClick; }
    void SetOnClick(bool onPress) { m_OnClick = onPress; }
    bool GetAlphaHitTesting() const { return m_AlphaHitTesting; }
    void SetAlphaHitTesting(bool on) { m_AlphaHitTesting = on; }
    float GetRepeatRate() const { return m_RepeatRate; }
    float GetRepeatDelay() const { return m_RepeatDelay; }
    void SetRepeat(float rate, float delay)
    {
        m_RepeatRate = rate;
        m_RepeatDelay = delay;
    }
    float GetRepeatTimer() const { return m_RepeatTimer; }
    bool IsRepeating() const { return m_Repeating; }

protected:
    // Defaults only, for kinds that read their own record first.
    guiButton();
    // Plays the click sound when it is on.
    void PlayClick() const;
    void Click(int value) const;
    // The state slots from the child indices a record named; each must be an image.
    void TakeStateImages(const int (&indices)[4]);

    ClickHandler m_ClickHandler;
    bool m_Pressed = false;
    bool m_MouseOver = false;
    bool m_PlayClickSound = true;
    float m_RepeatRate = 0.0f;
    float m_RepeatTimer = 0.0f;
    float m_RepeatDelay = 0.4f;
    bool m_Repeating = false;
    bool m_OnClick = false;
    bool m_AlphaHitTesting = false;
    guiImage* m_StateImages[4] = {nullptr, nullptr, nullptr, nullptr}; // children, not counted again
    int m_State = -1;                                                  // the state entered; input handlers test it
    int m_Shown = -1;                                                  // the state whose picture shows
};
