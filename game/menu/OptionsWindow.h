#pragma once
// The settings page of the main menu. A category choice switches between three sub-pages hung into
// the page's content group: video (resolution, full screen, detail), audio (volumes and the sound,
// music and menu-music switches) and controls (rebinding a vehicle's keys and joystick controls).
// Audio, detail and bindings take effect at once; a display-mode change waits for OK. Cancel puts
// the bindings back as the page opened with them. The page writes no file: the application keeps
// the values and saves them at shut-down.

#include "gui/windows/guiWindow.h"
#include "platform/gfx/GfxTypes.h"
#include "services/control/qwInput.h"
#include "services/input/qwInputManager.h"

#include <string>
#include <vector>

class guiCheckBox;
class guiDropDown;
class guiGroup;
class guiListBox;
class guiOptionGroup;
class guiSlider;
class guiTextBox;
class qwGraphicsManager;

namespace game {

class OptionsWindow : public guiWindow
{
public:
    static constexpr const char* kName = "Options Window";
    static constexpr const char* kLayout = "common\\options.qwb";

    // One display mode the page offers: its text and the device's mode.
    struct ModeEntry
    {
        std::string text;
        gfx::DisplayMode mode;
    };

    explicit OptionsWindow(const std::string& layoutFile = kLayout);
    ~OptionsWindow() override;

    // Refills every shown value from the application, the sound and the graphics manager.
    void OnShow() override;
    // Hiding the page ends a capture, so no key pressed later in a job rebinds a control.
    void SetVisible(bool visible) override;
    // The controls list's columns, and the shown values again after a display-mode change.
    void EndUpdate(gui::UpdateContext& context) override;
    // Any press ends a running capture; a left click on a control's input cell starts one.
    bool OnMouseButton(int button, const gui::MouseData& data) override;

    // Video.
    void BuildModeList();
    // Both false when no entry has the text; the row then keeps what it showed.
    bool ShowResolution();
    bool SelectModeByText(const std::string& text);
    void ResolutionChanged(float value);
    void FullScreenClicked();
    void ApplyDisplayMode();
    void DetailChanged(float value);
    void ShowDetail();
    // Audio.
    void EffectsVolumeChanged(float value);
    void MusicVolumeChanged(float value);
    void ShowEffectsVolume();
    void ShowMusicVolume();
    // Controls.
    void FillControlCategories();
    void FillControlsList();
    // Ends a running capture: the input manager's callbacks back, the list's selection cleared.
    void EndCapture();
    bool KeyCaptured(int code, bool pressed);
    bool DeviceCaptured(int number, int code, int value);
    bool IsCapturing() const { return m_Capture.running; }

    const std::vector<ModeEntry>& GetModes() const { return m_Modes; }
    float GetSliderStep() const { return m_SliderStep; }
    int GetSelectedMode() const { return m_SelectedMode; }
    bool IsModeChangePending() const { return m_ModeChangePending; }

private:
    // The widgets of each sub-page, bound by name from the sub-page's layout; the pages are in the tree.
    struct VideoWidgets
    {
        guiGlyph* page = nullptr;
        guiSlider* resolutionSlider = nullptr;
        guiTextBox* resolutionText = nullptr;
        guiCheckBox* fullScreen = nullptr;
        guiSlider* detailSlider = nullptr;
        guiTextBox* detailText = nullptr;
    };
    struct AudioWidgets
    {
        guiGlyph* page = nullptr;
        guiSlider* effectsSlider = nullptr;
        guiCheckBox* soundOn = nullptr;
        guiSlider* musicSlider = nullptr;
        guiCheckBox* musicOn = nullptr;
        guiCheckBox* interfaceMusic = nullptr;
    };
    struct ControlsWidgets
    {
        guiGlyph* page = nullptr;
        guiDropDown* category = nullptr;
        guiListBox* list = nullptr;
        // The line under the list: how to bind, or what the last key pressed in a capture did.
        guiTextBox* message = nullptr;
        std::string hint; // the line's own text, from the layout
    };
    // One binding as the page found it when it opened.
    struct OpeningBinding
    {
        std::string vehicle;
        std::string name;
        qw::Input input;
    };
    // A running capture holds the input manager's callbacks it replaced, to put them back.
    struct Capture
    {
        qwInputManager::KeyCallback savedKeyCallback;
        qwInputManager::DeviceCallback savedDeviceCallback;
        bool running = false;
    };

    // The entries of full screen: the allowed modes the screen lists, each with its depth.
    void AddScreenModes(const qwGraphicsManager& graphics);
    // The entries of a window: the allowed sizes that fit the desktop, with the game's default size
    // and the window's own.
    void AddWindowSizes(const qwGraphicsManager& graphics);

    // The construction's steps: the page's own buttons and tabs, then each sub-page's widgets.
    void BindButtons();
    // The sub-page hangs into the content group (into the window when the layout lacks the group,
    // so the tree still owns it).
    guiGlyph* LoadSubPage(const char* file);
    void BindVideoPage();
    void BindAudioPage();
    void BindControlsPage();
    void ShowSubPage(const std::string& tab);

    void CategoryChanged();
    void ReturnToIntro();
    void StartCapture();
    bool FullScreenChecked() const;
    // The capture's input on the selected row, then the end of the capture. The same input on
    // another control the machine's driver holds with this one (its own list and the Common list)
    // is taken from it, and the line under the list says so.
    void Bind(const qw::Input& input);
    void ShowControlsMessage(const std::string& text);
    // The selected row lies wholly inside the list's frame: a row scrolled partly out of sight is
    // not one the player can read.
    bool SelectionFullyShown() const;
    // What Cancel puts back: the bindings when the page opened, or when OK was last pressed.
    void KeepOpeningBindings();
    void RestoreOpeningBindings();

    guiGroup* m_Content = nullptr;
    guiOptionGroup* m_Category = nullptr;
    VideoWidgets m_Video;
    AudioWidgets m_Audio;
    ControlsWidgets m_Controls;
    Capture m_Capture;
    std::vector<OpeningBinding> m_OpeningBindings;
    std::vector<ModeEntry> m_Modes;
    float m_SliderStep = 0.0f;
    int m_SelectedMode = 0;
    bool m_ModeChangePending = false;
    bool m_RefreshAfterChange = false;
};

} // namespace game
