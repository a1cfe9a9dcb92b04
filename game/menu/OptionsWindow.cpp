#include "game/menu/OptionsWindow.h"

#include "game/base/GameEnvironment.h"
#include "game/base/WidgetSteps.h"
#include "game/menu/MainWindow.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiCheckBox.h"
#include "gui/widgets/guiDropDown.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiListBox.h"
#include "gui/widgets/guiOptionGroup.h"
#include "gui/widgets/guiSlider.h"
#include "gui/widgets/guiTextBox.h"
#include "render/manager/qwGraphicsManager.h"

#include <algorithm>

namespace game {
namespace {

// Delete and Esc in the raw key numbering: either ends a capture without a change.
constexpr int kDeleteKey = 211;
constexpr int kEscKey = 1;

// Keys the game answers itself wherever the player is: Esc, the display's F1 to F8, F11's
// screenshot, the console's key and Pause. Bound to a control, a key would do both at once, or never
// reach the machine.
bool IsGamesOwnKey(int code)
{
    constexpr int kF1 = 59, kF8 = 66, kF11 = 87, kConsoleKey = 41, kPauseKey = 197;
    return code == kEscKey || (code >= kF1 && code <= kF8) || code == kF11 || code == kConsoleKey || code == kPauseKey;
}

// The sections whose keys a machine's driver holds at once with the section's: a machine's own list
// and the Common list go together, so the Common list goes with every machine's.
std::vector<std::string> SectionsSharingKeys(const std::string& section)
{
    static const std::string kCommon = "Common";
    if (section != kCommon)
        return {section, kCommon};
    std::vector<std::string> sections;
    for (const std::string& category : ControlCategories())
        sections.push_back(ControlSection(category));
    return sections;
}

// "Throttle Up" in the list on show; "Throttle Up (Common)" in another.
std::string ControlLabel(const qw::Control& control, const std::string& shownSection)
{
    return control.vehicle == shownSection ? control.name : control.name + " (" + MachineName(control.vehicle) + ")";
}

// The input of the first binding of that section and control; an unbound one when there is none.
qw::Input BoundInput(const std::string& vehicle, const std::string& name)
{
    for (const auto& control : Environment::Get().App().GetControls())
        if (control && control->vehicle == vehicle && control->name == name)
            return control->input;
    return {};
}

// While the player drags the thumb the cursor follows it: the slider holds the cursor where the
// motion it read left it only when the thumb is set with the cursor following.
void SetSlider(guiSlider* slider, float value)
{
    if (slider)
        slider->SetValue(value, true);
}

std::string ModeText(int width, int height, int bits, bool withBits)
{
    std::string text = std::to_string(width) + "x" + std::to_string(height);
    if (withBits)
        text += "x" + std::to_string(bits);
    return text;
}

} // namespace

OptionsWindow::OptionsWindow(const std::string& layoutFile) : guiWindow(layoutFile)
{
    SetName(kName);
    BindButtons();
    BindVideoPage();
    BindAudioPage();
    BindControlsPage();
    if (m_Category)
        m_Category->SetSelection("video tab", true);
    ShowSubPage("video tab");
}

void OptionsWindow::BindButtons()
{
    guiButton* button = nullptr;
    if (GetChild("ok button", button))
        button->SetClickHandler([this](int) { ApplyDisplayMode(); });
    if (GetChild("cancel button", button))
        button->SetClickHandler([this](int) { ReturnToIntro(); });
    if (GetChild("option category", m_Category))
        m_Category->AddEventHandler(guiWidgetEvent::EVENT_VALUE_CHANGED, [this](const guiWidgetEvent&) {
            CategoryChanged();
            return true;
        });
    GetChild("options content group", m_Content);
}

guiGlyph* OptionsWindow::LoadSubPage(const char* file)
{
    guiManager* gui = guiManager::GetInstance();
    guiGlyph* page = gui ? gui->LoadLayout(file) : nullptr;
    if (page) {
        if (m_Content)
            m_Content->AddChild(page, this);
        else
            AddChild(page, this);
    }
    return page;
}

void OptionsWindow::BindVideoPage()
{
    m_Video.page = LoadSubPage("common\\video_options.qwb");
    if (GetChild("resolution slider", m_Video.resolutionSlider))
        m_Video.resolutionSlider->SetOnChange([this](float v) { ResolutionChanged(v); });
    GetChild("resolution text", m_Video.resolutionText);
    if (GetChild("fullscreen checkbox", m_Video.fullScreen))
        m_Video.fullScreen->SetClickHandler([this](int) { FullScreenClicked(); });
    if (GetChild("detail slider", m_Video.detailSlider))
        m_Video.detailSlider->SetOnChange([this](float v) { DetailChanged(v); });
    GetChild("detail text", m_Video.detailText);
}

void OptionsWindow::BindAudioPage()
{
    m_Audio.page = LoadSubPage("common\\audio_options.qwb");
    if (GetChild("effects volume slider", m_Audio.effectsSlider))
        m_Audio.effectsSlider->SetOnChange([this](float v) { EffectsVolumeChanged(v); });
    if (GetChild("music volume slider", m_Audio.musicSlider))
        m_Audio.musicSlider->SetOnChange([this](float v) { MusicVolumeChanged(v); });
    const auto onChange = [](guiCheckBox* box, auto handler) {
        box->AddEventHandler(guiWidgetEvent::EVENT_VALUE_CHANGED, [handler](const guiWidgetEvent&) {
            handler();
            return true;
        });
    };
    if (GetChild("sound on checkbox", m_Audio.soundOn))
        onChange(m_Audio.soundOn, [this] { Environment::Get().Sound().SetSoundMuted(!m_Audio.soundOn->IsChecked()); });
    if (GetChild("music on checkbox", m_Audio.musicOn))
        onChange(m_Audio.musicOn, [this] {
            if (m_Audio.musicOn->IsChecked()) {
                Environment::Get().Sound().SetMusicMuted(false);
                if (m_Audio.interfaceMusic && m_Audio.interfaceMusic->IsChecked())
                    Environment::Get().Sound().PlayMusic(kInterfaceMusic);
            } else {
                Environment::Get().Sound().SetMusicMuted(true);
                Environment::Get().Sound().StopMusic();
            }
        });
    if (GetChild("interface music checkbox", m_Audio.interfaceMusic))
        onChange(m_Audio.interfaceMusic, [this] {
            // The music switch is not consulted: muted music stays silent anyway.
            const bool on = m_Audio.interfaceMusic->IsChecked();
            Environment::Get().App().SetInterfaceMusicMuted(!on);
            if (on)
                Environment::Get().Sound().PlayMusic(kInterfaceMusic);
            else
                Environment::Get().Sound().StopMusic();
        });
}

void OptionsWindow::BindControlsPage()
{
    m_Controls.page = LoadSubPage("common\\controls_options.qwb");
    if (GetChild("control category dropdown", m_Controls.category))
        m_Controls.category->AddEventHandler(guiWidgetEvent::EVENT_VALUE_CHANGED, [this](const guiWidgetEvent&) {
            FillControlsList();
            return true;
        });
    GetChild("controls list", m_Controls.list);
    if (GetChild("controls message", m_Controls.message))
        m_Controls.hint = m_Controls.message->GetText();
}

void OptionsWindow::ShowSubPage(const std::string& tab)
{
    SetShown(m_Video.page, tab == "video tab");
    SetShown(m_Audio.page, tab == "audio tab");
    SetShown(m_Controls.page, tab == "controls tab");
}

OptionsWindow::~OptionsWindow()
{
    // The installed callbacks point at this page.
    if (m_Capture.running)
        if (qwInputManager* input = qwInputManager::GetInstance()) {
            input->SetKeyCallback(std::move(m_Capture.savedKeyCallback));
            input->SetDeviceCallback(std::move(m_Capture.savedDeviceCallback));
        }
}

void OptionsWindow::CategoryChanged()
{
    const std::string choice = m_Category->GetSelection();
    if (choice != "video tab" && choice != "audio tab" && choice != "controls tab")
        return;
    if (choice != "controls tab")
        EndCapture();
    ShowSubPage(choice);
}

void OptionsWindow::OnShow()
{
    const qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
    MenuSound& sound = Environment::Get().Sound();
    if (m_Video.fullScreen)
        m_Video.fullScreen->SetChecked(graphics && graphics->IsFullscreen(), true);
    if (m_Audio.interfaceMusic)
        m_Audio.interfaceMusic->SetChecked(!Environment::Get().App().IsInterfaceMusicMuted(), false);
    if (m_Audio.soundOn)
        m_Audio.soundOn->SetChecked(!sound.IsSoundMuted(), true);
    if (m_Audio.musicOn)
        m_Audio.musicOn->SetChecked(!sound.IsMusicMuted(), true);
    BuildModeList();
    ShowResolution();
    ShowDetail();
    ShowEffectsVolume();
    ShowMusicVolume();
    FillControlCategories();
    if (m_Controls.category)
        m_Controls.category->Select("Common");
    FillControlsList();
    KeepOpeningBindings();
}

void OptionsWindow::SetVisible(bool visible)
{
    if (!visible)
        EndCapture();
    guiWindow::SetVisible(visible);
}

void OptionsWindow::EndUpdate(gui::UpdateContext& context)
{
    // The list gets its width only once its sub-page shows, which does not make the window dirty:
    // the columns follow the width whenever it differs from theirs.
    if (m_Controls.list && m_Controls.list->GetColumnCount() >= 2) {
        const int width = m_Controls.list->GetPixelSize().x;
        m_Controls.list->SetColumnWidth(0, static_cast<int>(0.65 * width));
        m_Controls.list->SetColumnWidth(1, static_cast<int>(0.35 * width));
    }
    if (IsDirty()) {
        if (m_RefreshAfterChange) {
            ShowResolution();
            ShowEffectsVolume();
            ShowMusicVolume();
            m_RefreshAfterChange = false;
        }
    }
    guiWindow::EndUpdate(context);
}

bool OptionsWindow::OnMouseButton(int button, const gui::MouseData& data)
{
    // Any button pressed during a capture ends it without a change; a left press on a key cell
    // then starts the next one. Another button selects no cell for a capture: a right or middle
    // press on the row being captured would otherwise start its capture again at once.
    constexpr int kLeftButton = 0;
    if (m_Capture.running) {
        EndCapture();
        ShowControlsMessage(m_Controls.hint);
    }
    const bool taken = guiWindow::OnMouseButton(button, data);
    if (button != kLeftButton) {
        if (m_Controls.list && m_Controls.list->HasSelection())
            m_Controls.list->SelectCell(-1, -1, true);
        return taken;
    }
    if (m_Category && m_Category->GetSelection() == "controls tab" && m_Controls.list &&
        m_Controls.list->HasSelection()) {
        if (SelectionFullyShown())
            StartCapture();
        else
            m_Controls.list->SelectCell(-1, -1, true);
    }
    return taken;
}

bool OptionsWindow::SelectionFullyShown() const
{
    return m_Controls.list && m_Controls.list->HasSelection() &&
           m_Controls.list->IsRowFullyShown(m_Controls.list->GetSelection().y);
}

// ---- Video ----

bool OptionsWindow::FullScreenChecked() const
{
    if (m_Video.fullScreen)
        return m_Video.fullScreen->IsChecked();
    const qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
    return graphics && graphics->IsFullscreen();
}

void OptionsWindow::BuildModeList()
{
    m_Modes.clear();
    const qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
    if (graphics) {
        if (FullScreenChecked())
            AddScreenModes(*graphics);
        else
            AddWindowSizes(*graphics);
    }
    // One entry or none has no steps between entries.
    m_SliderStep = m_Modes.size() > 1 ? 1.0f / static_cast<float>(m_Modes.size() - 1) : 0.0f;
}

void OptionsWindow::AddScreenModes(const qwGraphicsManager& graphics)
{
    const AppHooks& app = Environment::Get().App();
    const std::vector<Resolution>& allowed = app.GetAllowedModes();
    std::vector<Resolution> seen;
    for (const gfx::DisplayMode& mode : graphics.GetDisplayModes()) {
        const Resolution r = app.DescribeDisplayMode(
            {static_cast<int>(mode.width), static_cast<int>(mode.height), static_cast<int>(mode.format)});
        // Modes that differ only in refresh rate describe alike: the first one stands for all.
        if (std::find(allowed.begin(), allowed.end(), r) == allowed.end() ||
            std::find(seen.begin(), seen.end(), r) != seen.end())
            continue;
        seen.push_back(r);
        m_Modes.push_back({ModeText(r.width, r.height, r.bitsPerPixel, true), mode});
    }
}

// A window is not one of the screen's modes: any of the game's sizes that fits on the desktop can
// be had, whatever modes the screen lists, and so can the game's default 800 x 600 and the window's
// own size, so the page always shows where the window stands and the player can go back to it.
void OptionsWindow::AddWindowSizes(const qwGraphicsManager& graphics)
{
    constexpr int kDefaultWidth = 800, kDefaultHeight = 600;
    const std::vector<Resolution>& allowed = Environment::Get().App().GetAllowedModes();
    const std::vector<qwAdapterInfo>& adapters = graphics.GetAdapters();
    const gfx::DisplayMode desktop = graphics.GetCurrentAdapter() < adapters.size()
                                         ? adapters[graphics.GetCurrentAdapter()].desktop
                                         : gfx::DisplayMode{};
    const int width = graphics.GetScreenWidth(), height = graphics.GetScreenHeight();
    std::vector<std::pair<int, int>> seen;
    for (const Resolution& r : allowed) {
        const std::pair<int, int> size{r.width, r.height};
        if (std::find(seen.begin(), seen.end(), size) != seen.end())
            continue;
        // A desktop of unknown size holds any of them.
        const bool fits = desktop.width == 0 || desktop.height == 0 ||
                          (r.width <= static_cast<int>(desktop.width) && r.height <= static_cast<int>(desktop.height));
        const bool byDefault = r.width == kDefaultWidth && r.height == kDefaultHeight;
        const bool current = r.width == width && r.height == height;
        if (!fits && !byDefault && !current)
            continue;
        seen.push_back(size);
        m_Modes.push_back({ModeText(r.width, r.height, 0, false),
                           gfx::DisplayMode{static_cast<std::uint32_t>(r.width), static_cast<std::uint32_t>(r.height),
                                            desktop.refreshRate, graphics.GetDisplayFormat()}});
    }
}

bool OptionsWindow::ShowResolution()
{
    const qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
    if (!graphics)
        return false;
    return SelectModeByText(ModeText(graphics->GetScreenWidth(), graphics->GetScreenHeight(),
                                     static_cast<int>(graphics->GetBitsPerPixel()), FullScreenChecked()));
}

bool OptionsWindow::SelectModeByText(const std::string& text)
{
    const auto it =
        std::find_if(m_Modes.begin(), m_Modes.end(), [&](const ModeEntry& entry) { return entry.text == text; });
    if (it == m_Modes.end())
        return false;
    SetText(m_Video.resolutionText, text);
    m_SelectedMode = static_cast<int>(it - m_Modes.begin());
    SetSlider(m_Video.resolutionSlider, static_cast<float>(m_SelectedMode) * m_SliderStep);
    return true;
}

void OptionsWindow::ResolutionChanged(float value)
{
    // Without entries no place on the slider names a mode.
    if (m_Modes.empty())
        return;
    const int last = static_cast<int>(m_Modes.size()) - 1;
    const int index = std::clamp(static_cast<int>(value * static_cast<float>(last)), 0, last);
    SetSlider(m_Video.resolutionSlider, value);
    if (index == m_SelectedMode)
        return;
    SetText(m_Video.resolutionText, m_Modes[index].text);
    m_ModeChangePending = true;
    m_SelectedMode = index;
}

void OptionsWindow::FullScreenClicked()
{
    m_ModeChangePending = true;
    BuildModeList();
    if (ShowResolution() || m_Modes.empty())
        return;
    // The window's size is none of the screen's modes: the row shows the entry OK would apply.
    m_SelectedMode = std::clamp(m_SelectedMode, 0, static_cast<int>(m_Modes.size()) - 1);
    SetText(m_Video.resolutionText, m_Modes[m_SelectedMode].text);
    SetSlider(m_Video.resolutionSlider, static_cast<float>(m_SelectedMode) * m_SliderStep);
}

void OptionsWindow::ApplyDisplayMode()
{
    // OK keeps the bindings as they now stand: a later Cancel goes back to these.
    KeepOpeningBindings();
    qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
    if (!m_ModeChangePending || !graphics || m_SelectedMode < 0 || m_SelectedMode >= static_cast<int>(m_Modes.size()))
        return;
    // A mode the device refuses leaves the manager with its old values; the refresh shows them.
    graphics->SetDisplayMode(Environment::Get().App().GetGraphicsWindow(), m_Modes[m_SelectedMode].mode,
                             FullScreenChecked());
    if (guiManager* gui = guiManager::GetInstance()) {
        gui->ResetInput();
        gui->OnScreenResize();
    }
    m_ModeChangePending = false;
    m_RefreshAfterChange = true;
    SetDirty(true);
}

void OptionsWindow::DetailChanged(float value)
{
    SetSlider(m_Video.detailSlider, value);
    static const char* const names[] = {"Low", "Medium", "High"};
    const int level = std::clamp(static_cast<int>(value * 3.0003002f), 0, 2);
    Environment::Get().App().SetGraphicDetail(level);
    SetText(m_Video.detailText, names[level]);
}

void OptionsWindow::ShowDetail()
{
    const int detail = Environment::Get().App().GetGraphicDetail();
    DetailChanged(detail == 0 ? 0.0f : detail == 1 ? 0.5f : 1.0f);
}

// ---- Audio ----

void OptionsWindow::EffectsVolumeChanged(float value)
{
    SetSlider(m_Audio.effectsSlider, value);
    Environment::Get().App().SetSoundVolume(static_cast<int>(value * 4000.0f - 4000.0f));
}

void OptionsWindow::MusicVolumeChanged(float value)
{
    SetSlider(m_Audio.musicSlider, value);
    Environment::Get().App().SetMusicVolume(static_cast<int>(value * 2000.0f - 2000.0f));
}

// Showing only moves the sliders: storing the volume back through the slider's value would lose a
// hundredth of a decibel to rounding for many volumes, at every showing.
void OptionsWindow::ShowEffectsVolume()
{
    SetSlider(m_Audio.effectsSlider, static_cast<float>(Environment::Get().App().GetSoundVolume() + 4000) * 0.00025f);
}

void OptionsWindow::ShowMusicVolume()
{
    SetSlider(m_Audio.musicSlider, static_cast<float>(Environment::Get().App().GetMusicVolume() + 2000) * 0.0005f);
}

// ---- Controls ----

void OptionsWindow::FillControlCategories()
{
    if (!m_Controls.category)
        return;
    m_Controls.category->Clear(false);
    for (const std::string& category : ControlCategories())
        m_Controls.category->AddItem(category);
}

void OptionsWindow::FillControlsList()
{
    EndCapture();
    if (!m_Controls.list)
        return;
    m_Controls.list->Clear(false);
    const std::string category = m_Controls.category ? m_Controls.category->GetText() : std::string();
    const std::string section = ControlSection(category);
    for (const auto& control : Environment::Get().App().GetControls()) {
        if (!control || control->vehicle != section)
            continue;
        const std::int32_t row = m_Controls.list->AddItem(control->name);
        if (row >= 0)
            m_Controls.list->SetItemText(row, 1, control->input.ToString());
    }
    // Only the input cell can be chosen.
    m_Controls.list->SetColumnSelectable(0, false);
    m_Controls.list->SelectCell(-1, -1, true);
    ShowControlsMessage(m_Controls.hint);
}

void OptionsWindow::ShowControlsMessage(const std::string& text)
{
    if (m_Controls.message && m_Controls.message->GetText() != text)
        m_Controls.message->SetText(text);
}

void OptionsWindow::KeepOpeningBindings()
{
    m_OpeningBindings.clear();
    for (const auto& control : Environment::Get().App().GetControls())
        if (control)
            m_OpeningBindings.push_back({control->vehicle, control->name, control->input});
}

void OptionsWindow::RestoreOpeningBindings()
{
    AppHooks& app = Environment::Get().App();
    std::vector<const OpeningBinding*> restored;
    for (const OpeningBinding& binding : m_OpeningBindings) {
        // Only the first binding of a pair is ever changed, so only it is put back.
        const bool seen = std::any_of(restored.begin(), restored.end(), [&](const OpeningBinding* done) {
            return done->vehicle == binding.vehicle && done->name == binding.name;
        });
        if (seen)
            continue;
        restored.push_back(&binding);
        if (!(BoundInput(binding.vehicle, binding.name) == binding.input))
            app.SetControl(binding.vehicle, binding.name, binding.input);
    }
    FillControlsList();
}

void OptionsWindow::StartCapture()
{
    qwInputManager* input = qwInputManager::GetInstance();
    if (m_Capture.running || !input)
        return;
    m_Capture.savedKeyCallback = input->GetKeyCallback();
    m_Capture.savedDeviceCallback = input->GetDeviceCallback();
    input->SetKeyCallback([this](int code, bool pressed) { return KeyCaptured(code, pressed); });
    input->SetDeviceCallback(qwInputManager::DeviceCallback(
        [this](int device, int object, int value, bool) { return DeviceCaptured(device, object, value); }));
    m_Capture.running = true;
}

void OptionsWindow::EndCapture()
{
    if (!m_Capture.running)
        return;
    m_Capture.running = false;
    if (qwInputManager* input = qwInputManager::GetInstance()) {
        input->SetKeyCallback(std::move(m_Capture.savedKeyCallback));
        input->SetDeviceCallback(std::move(m_Capture.savedDeviceCallback));
    }
    m_Capture.savedKeyCallback = {};
    m_Capture.savedDeviceCallback = {};
    if (m_Controls.list)
        m_Controls.list->SelectCell(-1, -1, true);
}

bool OptionsWindow::KeyCaptured(int code, bool pressed)
{
    if (!pressed)
        return true;
    if (code == kDeleteKey || code == kEscKey) {
        ShowControlsMessage(m_Controls.hint);
        EndCapture();
    } else if (IsGamesOwnKey(code)) {
        // The capture goes on: the next key may be one the player can have.
        ShowControlsMessage(qw::Input(0, 0, code, 0).ToString() + " is the game's own key: press another.");
    } else {
        Bind(qw::Input(0, 0, code, 0));
    }
    return true;
}

bool OptionsWindow::DeviceCaptured(int number, int code, int value)
{
    // Any movement of the control names it; how far it moved does not matter.
    static_cast<void>(value);
    Bind(qw::Input(1, number, code, 0));
    return true;
}

void OptionsWindow::Bind(const qw::Input& input)
{
    if (m_Controls.list && m_Controls.list->HasSelection()) {
        AppHooks& app = Environment::Get().App();
        guiListBox& list = *m_Controls.list;
        const std::string section =
            ControlSection(m_Controls.category ? m_Controls.category->GetText() : std::string());
        const std::int32_t row = list.GetSelection().y;
        const std::string name = list.GetItemText(row, 0);
        // One input drives one control of a machine, whether the control is in the machine's list or
        // the Common list: every control that had it is left unbound.
        const std::vector<std::string> sharing = SectionsSharingKeys(section);
        std::vector<qw::Control> losers;
        for (const auto& control : app.GetControls()) {
            if (!control || std::find(sharing.begin(), sharing.end(), control->vehicle) == sharing.end() ||
                (control->vehicle == section && control->name == name))
                continue;
            const bool listed = std::any_of(losers.begin(), losers.end(), [&](const qw::Control& loser) {
                return loser.vehicle == control->vehicle && loser.name == control->name;
            });
            if (!listed && BoundInput(control->vehicle, control->name).Matches(input))
                losers.push_back(*control);
        }
        // The line names two at most: it has one line's room.
        constexpr std::size_t kNamed = 2;
        std::string message = m_Controls.hint;
        for (std::size_t i = 0; i < losers.size(); ++i) {
            const qw::Control& loser = losers[i];
            app.SetControl(loser.vehicle, loser.name, qw::Input());
            if (loser.vehicle == section)
                for (std::int32_t other = 0; other < list.GetItemCount(); ++other)
                    if (list.GetItemText(other, 0) == loser.name)
                        list.SetItemText(other, 1, qw::Input().ToString());
            if (i < kNamed)
                message =
                    (i == 0 ? input.ToString() + " was taken from " : message + ", ") + ControlLabel(loser, section);
        }
        if (losers.size() > kNamed)
            message += " and " + std::to_string(losers.size() - kNamed) + " more";
        if (!losers.empty())
            message += ".";
        list.SetItemText(row, 1, input.ToString());
        app.SetControl(section, name, input);
        ShowControlsMessage(message);
    }
    EndCapture();
}

// ---- Leaving ----

void OptionsWindow::ReturnToIntro()
{
    // The bindings go back to what the page opened with; the sound and detail settings took effect
    // as they were moved and stay.
    EndCapture();
    RestoreOpeningBindings();
    guiManager* gui = guiManager::GetInstance();
    MainWindow* main = MainWindow::Find();
    guiWindow* intro = gui ? gui->FindWindow("Intro Window") : nullptr;
    if (main && intro)
        main->ShowPage(intro, false);
}

} // namespace game
