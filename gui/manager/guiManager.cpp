/*
 * Runs the GUI's windows each frame: Update opens posted messages, adds up time, hands the frame's
 * mouse input to the windows front-most first, steps the timed actions, and only then removes
 * windows that were queued for destruction. Windows are listed in m_Windows with a layer number
 * and a graphics host. Destroying one unlists it at once but leaves its removal to RemoveQueued,
 * which runs only when no input handler is on the stack. Modal runs are shared records kept in
 * order, and the newest open one names m_ModalWindow, the only window that then gets the mouse. A
 * waiting RunModal pumps frames through the frame callback until its run closes. Fades and faded
 * switches are actions on one full-screen image in the foreground host, which also holds the
 * cursor and a hidden text box.
 */
#include "gui/manager/guiManager.h"

#include "gui/actions/guiActionBase.h"
#include "gui/actions/guiAction.h"
#include "gui/actions/guiColorFade.h"
#include "gui/actions/guiWindowAction.h"
#include "gui/drawing/guiImage.h"
#include "gui/layout/guiLayout.h"
#include "gui/widgets/guiCursor.h"
#include "gui/windows/guiMessageBox.h"
#include "services/base/qwDiagnostics.h"
#include "gui/windows/guiWindow.h"
#include "gui/windows/guiWindowHost.h"
#include "render/manager/qwGraphicsManager.h"
#include "services/input/qwInputManager.h"
#include "services/sound/SoundWizard.h"

#include <algorithm>
#include <cmath>

namespace {

// BringToFront gives listed windows keys of at most 99, so the foreground host, which is not in
// m_Windows, sorts above them.
constexpr std::int32_t kForegroundSortKey = 100;
constexpr std::int32_t kCursorLayer = 100;
// Each half of a faded switch: fade to black until 0.2, change windows at 0.2, fade back until
// 0.4, then hide the image.
constexpr float kSwitchHalf = 0.2f;

const qwColor kBlack{0.0f, 0.0f, 0.0f, 1.0f};
const qwColor kClear{0.0f, 0.0f, 0.0f, 0.0f};

// A window without a host sorts as key 0.
std::int32_t SortKeyOf(const guiWindow* window)
{
    const guiWindowHost* host = window->GetHost();
    return host ? host->GetSortKey() : 0;
}

// Front-most first: the higher sort key, then the higher Layer.
bool InFrontOf(const guiWindow* a, const guiWindow* b)
{
    // For example, two windows with key 5 and layers 1 and 3 put layer 3 first; a key of 6 beats
    // both whatever its layer.
    const std::int32_t ka = SortKeyOf(a), kb = SortKeyOf(b);
    if (ka != kb)
        return ka > kb;
    return a->GetLayer() > b->GetLayer();
}

std::int32_t Truncate(float value)
{
    return gui::ToPixelInt(value);
}

} // namespace

// One modal window's run. A waiting RunModal holds it until it returns; one that does not wait
// leaves it in the list until its window closes.
struct guiManager::ModalRun
{
    guiWindow* window = nullptr; // null once the window died
    // Cleared when the window is closed or unlisted; a waiting RunModal loops while this is set.
    bool open = true;
    // RefreshModalWindow drops a closed run only when this is false, so a waiting RunModal can
    // still read its result.
    bool waited = false;
    std::int32_t result = 0;
};

guiManager::guiManager() = default;

guiManager::~guiManager() {}

void guiManager::ResetModuleState()
{
    // These values are kept from frame to frame by the dispatch and layer code; this puts them
    // back to their starting values.
    s_GuiTime = 0.0f;
    s_LayerCounter = 0;
    s_LastCursorPos = {};
}

// ---- Set-up and frame entry ----

void guiManager::Initialize()
{
    auto* host = new guiWindowHost("FOREGROUND", 0.0f, 0.0f, 1.0f, 1.0f, true);
    host->SetSortKey(kForegroundSortKey);
    m_ForegroundHost = host;
    guiWindow* foreground = host->GetWindow();

    auto* fade = new guiImage(guiCoord(0.0f, 0.0f), guiCoord(1.0f, 1.0f, 1));
    // Hidden until a fade or a blackout shows it; while it is visible, DispatchMouse delivers no
    // button changes.
    fade->SetVisible(false);
    foreground->AddChild(fade);
    m_FadeImage = fade;

    CreateForegroundText(*foreground);

    auto* cursor = new guiCursor("Cursor.tga", 0, 0);
    foreground->AddChild(cursor);
    m_Cursor = cursor;

    // The foreground window takes the next layer number, as every window added later does.
    foreground->SetLayer(++s_LayerCounter);
    if (qwGraphicsManager* graphics = qwGraphicsManager::GetInstance())
        graphics->AddObject(host);
    cursor->SetLayer(kCursorLayer);
    cursor->SetPosition(guiCoord(static_cast<float>(m_Mouse.position.x), static_cast<float>(m_Mouse.position.y)));
    // Until this runs, SetCursorPos clamps to whatever m_CursorBounds held before.
    UpdateScreenBounds();
}

void guiManager::ShowCursor(bool show)
{
    if (m_Cursor)
        m_Cursor->SetVisible(show);
}

void guiManager::UpdateScreenBounds()
{
    const gui::Point screen = guiGlyph::ScreenSize();
    // The clamp includes both ends, so x can reach the screen width itself.
    m_CursorBounds = {0, 0, screen.x, screen.y};
}

void guiManager::ResetInput()
{
    // Clears the active and hover windows without calling their focus or leave handlers.
    m_Mouse.Reset();
    std::fill(std::begin(m_Pressed), std::end(m_Pressed), false);
    std::fill(std::begin(m_Released), std::end(m_Released), false);
    std::fill(std::begin(m_Down), std::end(m_Down), false);
    m_ActiveWindow = nullptr;
    m_HoverWindow = nullptr;
}

// Only adds up: motion accumulates and each changed button sets a press or a release flag, so
// several messages between frames reach DispatchMouse as one. A press and a release in one frame
// set both flags.
bool guiManager::OnMouse(const guiMsgMouse& message)
{
    const gui::MouseData& data = message.data;
    if (data.moved)
        m_Mouse.AddMotion(data.motion);
    if (data.buttonsChanged)
        for (int i = 0; i < 3; ++i)
            if (data.changed[i]) {
                m_Mouse.SetButton(i, data.buttons[i]);
                (data.buttons[i] ? m_Pressed : m_Released)[i] = true;
            }
    return true;
}

bool guiManager::OnKey(const guiMsgKey& key)
{
    if (!m_ActiveWindow)
        return false;
    // The depth keeps Update from removing windows while the handler, or a modal frame run from
    // it, is active.
    ++m_InputDepth;
    const bool taken = m_ActiveWindow->OnKey(key);
    --m_InputDepth;
    return taken;
}

void guiManager::SetCursorPos(std::int32_t x, std::int32_t y)
{
    // std::max guards a bound that is inverted: with right below left, x is pinned to left instead
    // of the clamp getting a low above its high.
    x = std::clamp(x, m_CursorBounds.left, std::max(m_CursorBounds.left, m_CursorBounds.right));
    y = std::clamp(y, m_CursorBounds.top, std::max(m_CursorBounds.top, m_CursorBounds.bottom));
    m_Mouse.position = {x, y};
    if (m_Cursor)
        m_Cursor->SetPosition(guiCoord(static_cast<float>(x), static_cast<float>(y)));
}

void guiManager::MoveCursorBy(std::int32_t dx, std::int32_t dy)
{
    const gui::Point at = GetCursorPos();
    SetCursorPos(gui::AddPixels(at.x, dx), gui::AddPixels(at.y, dy));
}

gui::Point guiManager::GetCursorPos() const
{
    // The cursor glyph's position, converted to pixels, wins over the stored mouse position when
    // there is a glyph.
    if (!m_Cursor)
        return m_Mouse.position;
    return m_Cursor->ToPixels(m_Cursor->GetPosition());
}

void guiManager::Update(float elapsed)
{
    // Before any dispatch, and outside every window's update pass.
    OpenDueMessages();
    s_GuiTime += elapsed;
    if (m_Mouse.moved || m_Mouse.buttonsChanged)
        DispatchMouse();
    // Accumulated input is cleared every frame, whether or not it was dispatched.
    m_Mouse.Reset();
    UpdateActions(elapsed);
    if (m_InputDepth == 0)
        RemoveQueued();
}

std::vector<guiWindow*>& guiManager::DispatchList(std::size_t depth)
{
    // Each nesting depth of DispatchMouse has its own target list; Unlist nulls a window in all of
    // them.
    if (m_DispatchLists.size() <= depth)
        m_DispatchLists.resize(depth + 1);
    return m_DispatchLists[depth];
}

void guiManager::DispatchMouse()
{
    // A handler may run a modal frame, and with it this dispatch again: each depth has its list.
    std::vector<guiWindow*>& targets = DispatchList(m_DispatchDepth);
    ++m_DispatchDepth;
    ++m_InputDepth;
    targets.clear();
    // While a modal window is up, it is the only target.
    if (m_ModalWindow)
        targets.push_back(m_ModalWindow);
    else
        CollectTargets(targets);

    // What the frame's input was, before any handler can touch the accumulated data.
    const gui::MouseData input = m_Mouse;
    bool pressed[3], released[3];
    std::copy(std::begin(m_Pressed), std::end(m_Pressed), pressed);
    std::copy(std::begin(m_Released), std::end(m_Released), released);
    // The flags are cleared before any handler runs, so a handler's own modal frame starts with
    // none of this frame's clicks.
    std::fill(std::begin(m_Pressed), std::end(m_Pressed), false);
    std::fill(std::begin(m_Released), std::end(m_Released), false);
    if (input.moved) {
        MoveCursorBy(Truncate(input.motion[0]), Truncate(input.motion[1]));
        gui::MouseData message;
        const gui::Point at = GetCursorPos();
        message.position = at;
        // The motion sent is the real cursor change since the last dispatch, after clamping: at x
        // 0, a move of -5 reports 0.
        message.motion[0] = static_cast<float>(at.x) - static_cast<float>(s_LastCursorPos.x);
        message.motion[1] = static_cast<float>(at.y) - static_cast<float>(s_LastCursorPos.y);
        message.motion[2] = input.motion[2];
        // Left, right, middle on the device; left, middle, right in the GUI. Unread, all are up.
        bool left = false, right = false, middle = false;
        if (qwInputManager* devices = qwSingleton<qwInputManager>::GetInstance())
            devices->GetMouseButtons(left, right, middle);
        message.buttons[0] = left;
        message.buttons[1] = middle;
        message.buttons[2] = right;
        bool taken = false;
        // The first window that takes the move ends the loop; a null entry is a window that an
        // earlier handler unlisted.
        for (std::size_t i = 0; i < targets.size() && !taken; ++i)
            if (guiWindow* window = targets[i])
                taken = window->OnMouseMove(message);
        if (!taken)
            SetHoverWindow(nullptr);
        s_LastCursorPos = at;
    }

    // While the fade image is visible, button changes are dropped; their flags were already
    // cleared above, so those clicks are lost rather than delayed.
    if (input.buttonsChanged && !(m_FadeImage && m_FadeImage->IsVisible())) {
        gui::MouseData data = input;
        data.position = GetCursorPos();
        for (int button = 0; button < 3; ++button)
            if (input.changed[button])
                DispatchButton(button, data, pressed[button], released[button], targets);
    }
    --m_InputDepth;
    --m_DispatchDepth;
}

void guiManager::DispatchButton(int button, const gui::MouseData& data, bool pressed, bool released,
                                const std::vector<guiWindow*>& targets)
{
    const auto release = [&] {
        if (m_ActiveWindow)
            m_ActiveWindow->OnMouseRelease(button, data);
    };
    // A button held at the last dispatch that went up and down again since (a quick double click
    // at a low frame rate) ends its old press before the new one starts.
    const bool down = data.buttons[button];
    if (released && m_Down[button] && pressed)
        release();
    m_Down[button] = down;
    // A press and its release within one frame are both delivered, the press first.
    if (pressed) {
        bool taken = false;
        for (std::size_t i = 0; i < targets.size() && !taken; ++i)
            if (guiWindow* window = targets[i])
                taken = window->OnMouseButton(button, data);
        // A press that no window takes clears the focus.
        if (!taken)
            SetActiveWindow(nullptr);
    }
    // A release goes to the active window, wherever the cursor is.
    if (!down)
        release();
}

void guiManager::CollectTargets(std::vector<guiWindow*>& out) const
{
    for (guiWindow* window : m_Windows)
        if (window->IsVisible())
            out.push_back(window);
    std::sort(out.begin(), out.end(), InFrontOf);
}

// Picks the same window that CollectTargets would sort first.
guiWindow* guiManager::FrontMostVisible() const
{
    guiWindow* best = nullptr;
    for (guiWindow* window : m_Windows)
        if (window->IsVisible() && (!best || InFrontOf(window, best)))
            best = window;
    return best;
}

// ---- Windows ----

guiGlyph* guiManager::LoadLayout(const std::string& path, bool* ok)
{
    // After a failure the root is the partial tree; either way the caller takes it, and ok tells
    // which case it is.
    gui::LayoutResult result = gui::LoadLayout(path);
    if (ok)
        *ok = result.ok;
    return result.root;
}

void guiManager::AddWindow(guiWindow* window)
{
    AddWindow(window, true);
}

void guiManager::AddWindow(guiWindow* window, bool listed)
{
    if (!window)
        return;
    window->SetLayer(++s_LayerCounter);
    // An unlisted window still gets a layer and a host, but no mouse input and no FindWindow
    // match.
    if (listed)
        m_Windows.push_back(window);
    // Without a graphics manager there is no host: the window's device pass is called directly.
    if (qwGraphicsManager* graphics = qwGraphicsManager::GetInstance())
        graphics->AddObject(new guiWindowHost(window));
    else
        window->CreateDeviceObjectsPass();
}

void guiManager::Unlist(guiWindow* window, bool dying)
{
    m_Windows.erase(std::remove(m_Windows.begin(), m_Windows.end(), window), m_Windows.end());
    // Entries are nulled rather than erased, so a dispatch loop that is running keeps its indices.
    for (std::vector<guiWindow*>& list : m_DispatchLists)
        std::replace(list.begin(), list.end(), window, static_cast<guiWindow*>(nullptr));
    if (m_ActiveWindow == window)
        m_ActiveWindow = nullptr;
    if (m_HoverWindow == window)
        m_HoverWindow = nullptr;
    if (m_TopmostWindow == window)
        m_TopmostWindow = nullptr;
    if (static_cast<guiWindow*>(m_MessageBox) == window)
        m_MessageBox = nullptr;
    m_ToldLayouts.erase(std::remove(m_ToldLayouts.begin(), m_ToldLayouts.end(), window), m_ToldLayouts.end());
    // Its modal runs end unanswered.
    bool modal = false;
    for (const std::shared_ptr<ModalRun>& run : m_ModalRuns) {
        if (run->window != window)
            continue;
        // Only ForgetWindow's call clears the pointer; a window that is only queued for
        // destruction stays named in its closed runs.
        if (dying)
            run->window = nullptr;
        if (run->open) {
            run->open = false;
            run->result = 0;
            modal = true;
        }
    }
    if (modal || m_ModalWindow == window)
        RefreshModalWindow();
}

bool guiManager::DestroyWindow(guiWindow* window)
{
    // Only a listed window is queued; any other gives false.
    if (!window || std::find(m_Windows.begin(), m_Windows.end(), window) == m_Windows.end())
        return false;
    Unlist(window, false);
    // The host is taken now, while the window is still alive to give it.
    m_DestroyQueue.push_back({window, window->GetHost()});
    return true;
}

void guiManager::RemoveQueued()
{
    // One entry at a time off the end: removing a host deletes its window, whose destructor takes
    // any other entry of it out of the queue.
    qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
    while (!m_DestroyQueue.empty()) {
        const Queued queued = m_DestroyQueue.back();
        m_DestroyQueue.pop_back();
        // An entry without a host, or with no graphics manager, is just dropped.
        if (queued.host && graphics)
            graphics->RemoveObject(queued.host);
    }
}

void guiManager::ForgetWindow(guiWindow* window)
{
    if (!window)
        return;
    Unlist(window, true);
    m_DestroyQueue.erase(std::remove_if(m_DestroyQueue.begin(), m_DestroyQueue.end(),
                                        [window](const Queued& q) { return q.window == window; }),
                         m_DestroyQueue.end());
    // Once the foreground window is gone, the fade, cursor and text calls see null and do nothing.
    if (m_ForegroundHost && m_ForegroundHost->GetWindow() == window) {
        m_ForegroundHost = nullptr;
        m_Cursor = nullptr;
        m_FadeImage = nullptr;
        m_ForegroundText = nullptr;
    }
}

void guiManager::ForgetGlyph(const guiGlyph* glyph)
{
    for (std::shared_ptr<guiActionBase>& action : m_Actions) {
        if (action && action->Targets(glyph)) {
            action->ForgetTargets();
            // Reset rather than erased, since UpdateActions may be walking the list by index.
            action.reset();
        }
    }
    if (m_ActionDepth == 0)
        m_Actions.erase(std::remove(m_Actions.begin(), m_Actions.end(), nullptr), m_Actions.end());
}

guiWindow* guiManager::GetForegroundWindow() const
{
    return m_ForegroundHost ? m_ForegroundHost->GetWindow() : nullptr;
}

guiWindow* guiManager::FindWindow(std::string_view name) const
{
    for (guiWindow* window : m_Windows)
        if (window->GetName() == name)
            return window;
    return nullptr;
}

void guiManager::ShowWindow(guiWindow* window)
{
    if (!window)
        return;
    window->SetVisible(true);
    window->OnShow();
    SetActiveWindow(window);
    // A window's layout failure is queued once only, and the next Update hands it to the handler.
    if (m_LayoutFailureHandler && !window->GetLayoutFailure().empty() &&
        std::find(m_ToldLayouts.begin(), m_ToldLayouts.end(), window) == m_ToldLayouts.end()) {
        m_ToldLayouts.push_back(window);
        m_FailedLayouts.emplace_back(window->GetName(), window->GetLayoutFailure());
    }
}

void guiManager::ShowWindowByName(std::string_view name)
{
    ShowWindow(FindWindow(name));
}

bool guiManager::CloseWindow(guiWindow* window, std::int32_t result)
{
    if (!window)
        return true;
    bool modal = false;
    // The newest open run of the window closes first; an older one keeps it shown.
    for (auto it = m_ModalRuns.rbegin(); it != m_ModalRuns.rend(); ++it)
        if ((*it)->window == window && (*it)->open) {
            (*it)->open = false;
            (*it)->result = result;
            modal = true;
            break;
        }
    if (modal || m_ModalWindow == window) {
        m_ModalResult = result;
        RefreshModalWindow();
    }
    // An outer run of the window goes on showing it.
    if (HasOpenRun(window))
        return true;
    window->SetVisible(false);
    if (m_HoverWindow == window)
        SetHoverWindow(nullptr);
    // The focus passes to the front-most visible window, or to none.
    if (m_ActiveWindow == window)
        SetActiveWindow(FrontMostVisible());
    return true;
}

bool guiManager::CloseWindowByName(std::string_view name)
{
    guiWindow* window = FindWindow(name);
    // A close by name always answers 1.
    return window ? CloseWindow(window, 1) : false;
}

void guiManager::BringToFront(guiWindow* window)
{
    guiWindowHost* host = window ? window->GetHost() : nullptr;
    if (!host)
        return;
    guiWindowHost* highest = nullptr;
    for (guiWindow* other : m_Windows) {
        guiWindowHost* h = other->GetHost();
        if (other == window || !h)
            continue;
        if (!highest || h->GetSortKey() > highest->GetSortKey())
            highest = h;
    }
    // With no other hosted window, the key is 1.
    if (!highest) {
        host->SetSortKey(1);
        return;
    }
    // For example, others at 3 and 7 give this window 8. When the highest is 99, it drops to 98
    // and this window takes 99; the other windows are not renumbered.
    const std::int32_t key = highest->GetSortKey() + 1;
    if (key > 98) {
        highest->SetSortKey(98);
        host->SetSortKey(99);
    } else {
        host->SetSortKey(key);
    }
    // The topmost window is raised again so it stays above. In that call window equals
    // m_TopmostWindow, so the recursion stops.
    if (m_TopmostWindow && m_TopmostWindow != window && m_TopmostWindow->IsVisible())
        BringToFront(m_TopmostWindow);
}

void guiManager::SetActiveWindow(guiWindow* window)
{
    if (window == m_ActiveWindow)
        return;
    guiWindow* old = m_ActiveWindow;
    // Set before the handlers run, so they already see the new active window.
    m_ActiveWindow = window;
    if (old)
        old->OnFocusLost();
    if (window)
        window->OnFocusGained();
}

void guiManager::SetHoverWindow(guiWindow* window)
{
    if (window == m_HoverWindow)
        return;
    guiWindow* old = m_HoverWindow;
    m_HoverWindow = window;
    if (old)
        old->OnMouseLeave();
    if (window)
        window->OnMouseEnter();
}

void guiManager::RefreshModalWindow()
{
    // A closed run that no RunModal waits on has nobody left to read it.
    m_ModalRuns.erase(std::remove_if(m_ModalRuns.begin(), m_ModalRuns.end(),
                                     [](const std::shared_ptr<ModalRun>& run) { return !run->open && !run->waited; }),
                      m_ModalRuns.end());
    m_ModalWindow = nullptr;
    // The newest open run whose window is still alive names the modal window.
    for (auto it = m_ModalRuns.rbegin(); it != m_ModalRuns.rend(); ++it)
        if ((*it)->open && (*it)->window) {
            m_ModalWindow = (*it)->window;
            break;
        }
}

bool guiManager::HasOpenRun(const guiWindow* window) const
{
    return window &&
           std::any_of(m_ModalRuns.begin(), m_ModalRuns.end(),
                       [window](const std::shared_ptr<ModalRun>& run) { return run->open && run->window == window; });
}

std::int32_t guiManager::RunModal(guiWindow* window, bool wait)
{
    // Without a frame callback no run starts, and 0 is returned.
    if (!window || !m_FrameCallback)
        return 0;
    BringToFront(window);
    window->SetVisible(true);
    window->OnShow();
    SetActiveWindow(window);
    // Clicks still pending cannot reach the new modal window.
    std::fill(std::begin(m_Pressed), std::end(m_Pressed), false);
    std::fill(std::begin(m_Released), std::end(m_Released), false);
    const auto run = std::make_shared<ModalRun>();
    run->window = window;
    run->waited = wait;
    m_ModalRuns.push_back(run);
    m_ModalWindow = window;
    m_Mouse.Reset();
    // A run that does not wait answers 0 at once; its result reaches m_ModalResult when
    // CloseWindow closes it.
    if (!wait)
        return 0;
    bool aborted = false;
    while (run->open) {
        // A copy: the frame may replace the callback.
        const FrameCallback frame = m_FrameCallback;
        if (!frame || !frame()) {
            // A frame that returns false aborts the run only if it is still open.
            aborted = run->open;
            break;
        }
    }
    // Erased by identity. The local shared pointer keeps the record alive, so its result can still
    // be read.
    m_ModalRuns.erase(std::find(m_ModalRuns.begin(), m_ModalRuns.end(), run));
    if (aborted) {
        run->result = 0;
        if (run->window)
            run->window->SetVisible(false);
    }
    RefreshModalWindow();
    return run->result;
}

// ---- Message box ----

void guiManager::CreateMessageBox(const std::string& layoutPath)
{
    // The old box is only queued; FindWindow no longer finds it, since it is unlisted.
    if (guiWindow* old = FindWindow("message box"))
        DestroyWindow(old);
    auto* box = new guiMessageBox(layoutPath);
    box->SetVisible(false);
    AddWindow(box);
    m_MessageBox = box;
}

guiMessageBox* guiManager::GetMessageBox() const
{
    guiWindow* found = FindWindow("message box");
    // Only a box the manager made can be filled: another window of that name is left alone.
    return found && found == m_MessageBox ? m_MessageBox : nullptr;
}

guiMessageBox* guiManager::MessageBoxWindow()
{
    guiMessageBox* box = GetMessageBox();
    // A window of that name that the manager did not make blocks a new box, and null is returned.
    if (!box && !FindWindow("message box")) {
        box = new guiMessageBox();
        box->SetVisible(false);
        AddWindow(box);
        m_MessageBox = box;
    }
    return box;
}

std::int32_t guiManager::MessageBox(const std::string& text, const std::string& caption, std::int32_t flags)
{
    guiMessageBox* box = MessageBoxWindow();
    // Filling the box that is up would change the question under its caller and let one click
    // answer both: this message waits its turn. The box may be replaced or destroyed meanwhile.
    while (box && HasOpenRun(box)) {
        const FrameCallback frame = m_FrameCallback;
        // When the frames stop, the message is dropped with 0.
        if (!frame || !frame())
            return 0;
        box = MessageBoxWindow();
    }
    if (!box) {
        qw::DebugOutput("[ guiManager::MessageBox ] : the window named \"message box\" is no message box\n");
        return 0;
    }
    box->SetCaption(caption);
    box->SetText(text);
    box->SetButtons(flags);
    box->FitText();
    if (!box->HasButton()) {
        qw::DebugOutput("[ guiManager::MessageBox ] : the message box has no button to close it\n");
        return 0;
    }
    // The call waits, so due messages open one after another.
    return RunModal(box, true);
}

void guiManager::OpenDueMessages()
{
    // While the box is up, due messages stay due: they open after it closes.
    if (m_OpeningMessages || HasOpenRun(m_MessageBox))
        return;
    // A screen that could not be read is told first: what follows may not matter any more.
    if (!m_FailedLayouts.empty() && m_LayoutFailureHandler) {
        // The flag keeps a handler's own frames from entering this again.
        m_OpeningMessages = true;
        // Moved out first, so failures a handler causes land in a fresh list for a later frame.
        const auto failed = std::move(m_FailedLayouts);
        m_FailedLayouts.clear();
        for (const auto& [window, failure] : failed)
            m_LayoutFailureHandler(window, failure);
        m_OpeningMessages = false;
    }
    std::vector<guiWindow*> due;
    for (guiWindow* window : m_Windows)
        if (window->IsMessageDue())
            due.push_back(window);
    if (due.empty())
        return;
    // Oldest posted first.
    std::sort(due.begin(), due.end(),
              [](const guiWindow* a, const guiWindow* b) { return a->GetPostedSerial() < b->GetPostedSerial(); });
    m_OpeningMessages = true;
    for (guiWindow* window : due) {
        // A message box run before may have destroyed it.
        if (std::find(m_Windows.begin(), m_Windows.end(), window) == m_Windows.end() || !window->IsMessageDue())
            continue;
        window->ClearMessageDue();
        const std::string text = window->GetPostedText();
        const std::string caption = window->GetPostedCaption();
        MessageBox(text, caption, 1);
    }
    m_OpeningMessages = false;
}

// ---- Fades ----

void guiManager::BlackOut(bool on)
{
    if (!m_FadeImage)
        return;
    m_FadeImage->SetColor(kBlack);
    m_FadeImage->SetVisible(on);
}

void guiManager::ShowFadeImage(const qwColor& color)
{
    // Callers check m_FadeImage before this is reached.
    m_FadeImage->SetColor(color);
    m_FadeImage->SetVisible(true);
}

void guiManager::QueueFade(const qwColor& from, const qwColor& to, float start, float duration)
{
    auto* fade = new guiColorFade(m_FadeImage);
    fade->SetFade(from, to, start, duration);
    AddAction(fade);
}

void guiManager::QueueFadeImageHide(float time)
{
    auto* hide = new guiAction(m_FadeImage);
    hide->SetVisibility(false, time);
    AddAction(hide);
}

void guiManager::FadeFromBlack(float duration, float delay)
{
    if (!m_FadeImage)
        return;
    ShowFadeImage(kBlack);
    QueueFade(kBlack, kClear, delay, duration);
    // For example, delay 1 and duration 2 show black until 1, fade until 3, and hide the image at
    // 3.
    QueueFadeImageHide(delay + duration);
}

void guiManager::FadeToBlack(float duration, float delay)
{
    if (!m_FadeImage)
        return;
    // The image is left visible and black when the fade ends; FadeFromBlack or BlackOut(false)
    // clears it.
    ShowFadeImage(kClear);
    QueueFade(kClear, kBlack, delay, duration);
}

bool guiManager::SwitchWindows(guiWindow* show, guiWindow* close, std::int32_t result, bool fade)
{
    // With no window given, with fade off, or with no fade image, the switch happens at once.
    if ((!show && !close) || !fade || !m_FadeImage) {
        if (show)
            ShowWindow(show);
        if (close)
            CloseWindow(close, result);
        return true;
    }
    ShowFadeImage(kClear);
    QueueFade(kClear, kBlack, 0.0f, kSwitchHalf);
    QueueFade(kBlack, kClear, kSwitchHalf, kSwitchHalf);
    QueueFadeImageHide(2.0f * kSwitchHalf);
    if (close) {
        auto* closing = new guiWindowAction(close);
        closing->SetClose(result, kSwitchHalf);
        AddAction(closing);
    }
    if (show) {
        // Hidden now and shown at the half point, while the screen is black.
        show->SetVisible(false);
        auto* showing = new guiWindowAction(show);
        showing->SetShow(kSwitchHalf);
        AddAction(showing);
    }
    return true;
}

bool guiManager::SwitchToWindow(std::string_view name, guiWindow* close, std::int32_t result, bool fade)
{
    guiWindow* show = FindWindow(name);
    if (!show)
        return false;
    return SwitchWindows(show, close, result, fade);
}

// ---- Sounds and actions ----

bool guiManager::PlaySound(const std::string& file)
{
    if (!m_SoundOn)
        return false;
    // When a sink is set, it replaces the sound system.
    if (m_SoundSink) {
        m_SoundSink(file);
        return true;
    }
    SoundWizard* sounds = SoundWizard::GetInstance();
    if (!sounds)
        return false;
    sounds->PlaySoundOnce(file, 0, false, qwVector3{0.0f, 0.0f, 0.0f}, true);
    return true;
}

void guiManager::AddAction(guiActionBase* action)
{
    // The shared pointer takes ownership of the action.
    AddAction(std::shared_ptr<guiActionBase>(action));
}

void guiManager::AddAction(std::shared_ptr<guiActionBase> action)
{
    if (action)
        m_Actions.push_back(std::move(action));
}

bool guiManager::HasAction(std::string_view name) const
{
    for (const std::shared_ptr<guiActionBase>& action : m_Actions)
        if (action && action->GetName() == name)
            return true;
    return false;
}

std::size_t guiManager::GetActionCount() const
{
    // Slots nulled by ForgetGlyph or by finishing are not counted.
    return static_cast<std::size_t>(
        std::count_if(m_Actions.begin(), m_Actions.end(), [](const std::shared_ptr<guiActionBase>& a) { return !!a; }));
}

void guiManager::UpdateActions(float elapsed)
{
    if (m_Actions.empty())
        return;
    ++m_ActionDepth;
    // By index against the growing size: an action added by a running one runs in this pass.
    for (std::size_t i = 0; i < m_Actions.size(); ++i) {
        // A copy keeps the action alive while it runs, even if its target's death drops it.
        const std::shared_ptr<guiActionBase> action = m_Actions[i];
        if (action)
            action->Update(elapsed);
    }
    --m_ActionDepth;
    // Finished actions are reset even in a nested pass; removing the empty slots waits until no
    // pass is running.
    for (std::shared_ptr<guiActionBase>& action : m_Actions)
        if (action && action->IsFinished())
            action.reset();
    if (m_ActionDepth == 0)
        m_Actions.erase(std::remove(m_Actions.begin(), m_Actions.end(), nullptr), m_Actions.end());
}
