#pragma once
// What the in-game display tells the player: the message box ("get started group") with "Times up!"
// failing the job as it closes, the tip box that fits its wrapped text, the mission's objectives, the
// depth text box the depth gauge fills, and the radio-in exchange that ends a job. Held by the
// GameWindow; showing a message unpauses the window, the radio-in arms its end countdown.

#include "game/base/IGameWindow.h"
#include "services/control/ControlBindings.h"

#include <array>
#include <memory>
#include <string>

class guiGroup;
class guiTextBox;

namespace game {

class GameWindow;

// A tip names a control's key as {section/control} ("{DumpTruck/Raise Bed}"): it reads as the key
// bound to that control now, so a key the player rebound reads as rebound; a control the player
// left with no key reads "no key: set one in Options". A name no binding holds stays as written,
// braces and all, where a modder sees it.
std::string WithBoundKeys(const std::string& text, const qw::ControlBindings::List& controls);

class GameWindowMessages
{
public:
    static constexpr const char* kTimesUp = "Times up!";
    // Seconds the message box, a tip and the radio-in's exchange last.
    static constexpr float kMessageSeconds = 2.0f;
    static constexpr float kTipSeconds = 5.0f;
    static constexpr int kMaxTipLines = 8;
    static constexpr float kRadioInSeconds = 4.0f;
    // The first tip of a job opens with it: nothing else tells a newcomer where the keys are.
    static constexpr const char* kHelpKeyLine = "F1: help and keys.";

    // Binds the boxes of the window's layout and hides them; the window outlives its parts.
    explicit GameWindowMessages(GameWindow& window);
    ~GameWindowMessages();
    GameWindowMessages(const GameWindowMessages&) = delete;
    GameWindowMessages& operator=(const GameWindowMessages&) = delete;

    // Counts down the message and the tip; a "Times up!" fails the job as its message closes.
    void Update(float dt);
    void ShowMessage(bool show, const std::string& text);
    bool IsMessageShown() const;
    // "Times up!", once, and the job fails when the message closes.
    void ShowTimesUp();
    void ShowTipBox(bool show);
    bool IsTipBoxShown() const;
    // The text with its keys filled in from the bindings; the first tip after an intro has ended
    // opens with the help key's line. The tip is kept with the objective open as it came, for F7.
    void ShowTip(const std::string& text);
    // A job begins: the last job's tip is forgotten; free play, which has no tips of its own, tells
    // the help key at once.
    void StartJob(bool freePlay);
    // An intro is playing: the tip that follows it is a job's first.
    void SetIntroPlaying(bool playing);
    // Makes the tip box as tall as its wrapped text, at most kMaxTipLines lines.
    void FitTipBox();
    void ShowObjective(int index);
    // F7: the open objective, followed by the tip the mission gave for it, keys filled in as they
    // are bound now, so a tip that went by too fast can be read again.
    void ShowCurrentObjective();
    // "depth" is the one box the world writes to.
    IHudTextBox* FindTextBox(const std::string& name);
    void ShowDepth(bool show);
    // The player's call and the supervisor's answer; the job ends once they are over.
    bool RadioIn();
    const std::string& GetRadioInFile(bool supervisor, int index) const;

private:
    class HudTextBox;

    // The text, its keys filled in, in the tip box for its time.
    void Present(const std::string& text);

    GameWindow& m_Window;
    guiGroup* m_GetStartedGroup = nullptr;
    guiTextBox* m_GetStartedText = nullptr;
    guiTextBox* m_Tips = nullptr;
    guiTextBox* m_Depth = nullptr;
    std::unique_ptr<HudTextBox> m_DepthBox;
    float m_MessageTime = 0.0f;
    float m_TipTime = 0.0f;
    bool m_FailAtMessageEnd = false;
    bool m_IntroPlaying = false;
    bool m_HelpKeyToTell = false;
    // The last tip the mission showed, as written, and the objective open when it did (-1: none).
    std::string m_ObjectiveTip;
    int m_ObjectiveTipFor = -1;
    std::array<std::string, 3> m_PlayerRadioIn;
    std::array<std::string, 3> m_SupervisorRadioIn;
};

} // namespace game
