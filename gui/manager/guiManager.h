#pragma once
// The GUI's one manager. The application builds it first of its static managers, long before the
// renderer exists, so its constructor touches nothing. It owns the loading of layout files, lists
// the top-level windows and puts each into the renderer through a window host, feeds each frame's
// mouse input to the windows front to back and keys to the active window, keeps the active
// (keyboard), hover and modal windows, runs modal windows in nested application frames, runs timed
// actions and fades the screen through a foreground window that also carries the cursor.

#include "gui/core/guiCoord.h"
#include "gui/core/guiMessages.h"
#include "services/base/qwSingleton.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class guiActionBase;
class guiCursor;
class guiGlyph;
class guiImage;
class guiMessageBox;
class guiTextBox;
class guiWindow;
class guiWindowHost;
class qwColor;

class guiManager : public qwSingleton<guiManager>
{
public:
    // Runs one reduced application frame; false ends a modal run.
    using FrameCallback = std::function<bool()>;
    // Plays a sound file once; the default plays it through the sound manager.
    using SoundSink = std::function<void(const std::string& file)>;

    guiManager();
    ~guiManager();
    guiManager(const guiManager&) = delete;
    guiManager& operator=(const guiManager&) = delete;

    // ---- Set-up and frame entry ----
    // Builds the foreground window (sort key 100, above every GUI window) with the hidden fade
    // image and the cursor, hands it to the renderer unlisted and takes the cursor bounds from the
    // screen. Runs once, after the renderer exists.
    void Initialize();
    void SetFrameCallback(FrameCallback callback) { m_FrameCallback = std::move(callback); }
    const FrameCallback& GetFrameCallback() const { return m_FrameCallback; }
    void SetModalFrame(FrameCallback callback) { SetFrameCallback(std::move(callback)); }
    // Told of a shown window whose layout could not be read (its name and guiWindow's
    // GetLayoutFailure), once per window, at the start of the next Update, outside every window's
    // pass, where it may run a message box. Unset, such a window is shown as it is.
    using LayoutFailureHandler = std::function<void(const std::string& window, const std::string& failure)>;
    void SetLayoutFailureHandler(LayoutFailureHandler handler) { m_LayoutFailureHandler = std::move(handler); }
    void ShowCursor(bool show);
    void SetCursorVisible(bool visible) { ShowCursor(visible); }
    // The cursor is clamped to (0, 0) .. (screen width, screen height), both ends included.
    void UpdateScreenBounds();
    void OnScreenResize() { UpdateScreenBounds(); }
    // Drops the accumulated mouse input; the active and hover windows become none without a call.
    void ResetInput();
    // Only resets input: the windows die with their hosts in the renderer.
    void Shutdown() { ResetInput(); }
    // Accumulates motion and button changes until the next Update; true, so the input poll goes on.
    bool OnMouse(const guiMsgMouse& message);
    // The active window's answer; false without one.
    bool OnKey(const guiMsgKey& key);
    // The GUI clock, the mouse dispatch, the actions and the removal of destroyed windows. Windows
    // are removed only by an update that no input dispatch encloses: a handler that destroys its
    // window and then runs a modal frame must come back to a window that still exists.
    void Update(float elapsed);
    void SetCursorPos(std::int32_t x, std::int32_t y);
    void MoveCursorBy(std::int32_t dx, std::int32_t dy);
    // The cursor widget's position in pixels (the accumulated position before Initialize).
    gui::Point GetCursorPos() const;

    // ---- Windows ----
    // The root of the file's tree with a reference count of 0, or null when the file cannot be
    // read at all. After a failure inside the file it is the partial tree and ok (when given) is
    // false.
    guiGlyph* LoadLayout(const std::string& path, bool* ok = nullptr);
    // Gives the window the next Layer, lists it and hands it to the renderer in a new host, which
    // creates its device objects. The host owns the window from then on; without a renderer the
    // window is listed only and stays its caller's.
    void AddWindow(guiWindow* window);
    // Listed false: into the renderer with the next Layer, but never offered input nor found.
    void AddWindow(guiWindow* window, bool listed);
    // False when the window is not listed. Otherwise it leaves the list, the active and hover
    // slots and any modal run (which ends with 0) at once; its host leaves the renderer, deleting
    // it, at the end of the next Update to finish.
    bool DestroyWindow(guiWindow* window);
    // The first listed window of that exact Name.
    guiWindow* FindWindow(std::string_view name) const;
    // Visible, OnShow, active; nothing for none.
    void ShowWindow(guiWindow* window);
    void ShowWindowByName(std::string_view name);
    // Ends the window's innermost open modal run with result, hides it unless an outer run of it is
    // still open and hands activity to the front-most visible listed window when it was active.
    // True.
    bool CloseWindow(guiWindow* window, std::int32_t result);
    // CloseWindow(found, 1), or false when no window has that name.
    bool CloseWindowByName(std::string_view name);
    // Sort key one above every other listed window's, kept within 1..99; a shown topmost window
    // then goes above it again.
    void BringToFront(guiWindow* window);
    // The window kept in front of every other while it is shown (the debug console); null for none.
    void SetTopmostWindow(guiWindow* window) { m_TopmostWindow = window; }
    guiWindow* GetTopmostWindow() const { return m_TopmostWindow; }
    // Shows the window, makes it the one that alone gets mouse input and runs frames through the
    // frame callback until it is closed; its result, or 0 when it was never answered (no frame
    // callback, the callback ended the run, the window was destroyed).
    std::int32_t RunModal(guiWindow* window, bool wait = true);
    // A dying window leaves the list, the active, hover and modal slots and the destroy queue; the
    // foreground window takes the cursor and fade image with it.
    void ForgetWindow(guiWindow* window);
    // A dying glyph takes every action that targets it with it.
    void ForgetGlyph(const guiGlyph* glyph);

    const std::vector<guiWindow*>& GetWindows() const { return m_Windows; }
    guiWindow* GetActiveWindow() const { return m_ActiveWindow; }
    guiWindow* GetHoverWindow() const { return m_HoverWindow; }
    guiWindow* GetModalWindow() const { return m_ModalWindow; }
    std::int32_t GetModalResult() const { return m_ModalResult; }
    // The old window loses the focus, then the new one gains it; nothing when unchanged.
    void SetActiveWindow(guiWindow* window);
    // The old window's leave, then the new one's enter; nothing when unchanged.
    void SetHoverWindow(guiWindow* window);

    // ---- Message box ----
    // Builds the message box from a layout file, hidden; the window named "message box" that
    // exists is destroyed (it goes at the end of the next Update).
    void CreateMessageBox(const std::string& layoutPath);
    // Fills the window named "message box" (or a built-in box, made and added hidden when there is
    // none), shows the buttons of the flags (1 Ok, 2 Cancel, 4 Yes, 8 No) and runs it modally: the
    // value of the button that closed it. A box without any button would never close: then 0 at
    // once, with one diagnostic line. A message asked while the box is up (from a handler that runs
    // inside its modal frame) waits, running frames, until the box closes, and then shows: each
    // caller gets the answer to its own message (0 when the frame callback ends the wait).
    std::int32_t MessageBox(const std::string& text, const std::string& caption, std::int32_t flags);
    guiMessageBox* GetMessageBox() const;

    // ---- Fades (the foreground window) ----
    // Opaque black, shown or hidden.
    void BlackOut(bool on);
    void FadeFromBlack(float duration, float delay);
    // The screen stays black afterwards until BlackOut(false) or FadeFromBlack.
    void FadeToBlack(float duration, float delay);
    // Shows one window and closes the other; with fade, while the screen is black (0.2 s of 0.4 s).
    bool SwitchWindows(guiWindow* show, guiWindow* close, std::int32_t result, bool fade);
    // As SwitchWindows with the window to show found by name; nothing when none has it.
    bool SwitchToWindow(std::string_view name, guiWindow* close, std::int32_t result, bool fade);

    // ---- Sounds and actions ----
    // Plays the file once, unpositioned, through the sound sink when sounds are on.
    bool PlaySound(const std::string& file);
    void SetSoundOn(bool on) { m_SoundOn = on; }
    bool IsSoundOn() const { return m_SoundOn; }
    // An empty sink restores the sound manager.
    void SetSoundSink(SoundSink sink) { m_SoundSink = std::move(sink); }
    // Takes ownership of a new action and runs it from the next UpdateActions on.
    void AddAction(guiActionBase* action);
    void AddAction(std::shared_ptr<guiActionBase> action);
    bool HasAction(std::string_view name) const;
    std::size_t GetActionCount() const;
    // Every action's update in list order (an action added meanwhile runs in the same pass), then
    // the finished ones are dropped.
    void UpdateActions(float elapsed);

    // ---- The foreground window ----
    guiWindowHost* GetForegroundHost() const { return m_ForegroundHost; }
    guiWindow* GetForegroundWindow() const;
    guiCursor* GetCursor() const { return m_Cursor; }
    guiImage* GetFadeImage() const { return m_FadeImage; }
    guiTextBox* GetForegroundText() const { return m_ForegroundText; }
    const gui::Rect& GetCursorBounds() const { return m_CursorBounds; }
    const gui::MouseData& GetMouseData() const { return m_Mouse; }

    // ---- Module state ----
    // Seconds of every frame time given to Update, summed in single precision.
    static float GetGuiTime() { return s_GuiTime; }
    // Clock, layer counter and last cursor position start again.
    static void ResetModuleState();

private:
    struct ModalRun;
    struct Queued
    {
        guiWindow* window;   // not counted; gone from the list
        guiWindowHost* host; // removed from the renderer in the removal step
    };

    // Out of the list, the dispatch, the active and hover slots and its modal runs; a dying
    // window's runs also forget it.
    void Unlist(guiWindow* window, bool dying);
    // The fade image's steps; the image exists.
    void ShowFadeImage(const qwColor& color);
    void QueueFade(const qwColor& from, const qwColor& to, float start, float duration);
    void QueueFadeImageHide(float time);
    // The foreground's text box; built by the text box kind's code.
    void CreateForegroundText(guiWindow& foreground);
    // Visible listed windows, front-most first: higher sort key, then higher Layer.
    void CollectTargets(std::vector<guiWindow*>& out) const;
    guiWindow* FrontMostVisible() const;
    void DispatchMouse();
    // Opens, one after the other in posting order, the messages that windows' update passes
    // marked due; never from inside the message box's own modal run.
    void OpenDueMessages();
    void RemoveQueued();
    // The innermost open modal run's window, or none.
    void RefreshModalWindow();
    bool HasOpenRun(const guiWindow* window) const;
    // The manager's message box, made and added hidden when there is no window of its name; null
    // when another kind of window has the name.
    guiMessageBox* MessageBoxWindow();
    // The dispatch of one button's changes since the last update.
    void DispatchButton(int button, const gui::MouseData& data, bool pressed, bool released,
                        const std::vector<guiWindow*>& targets);
    std::vector<guiWindow*>& DispatchList(std::size_t depth);

    std::vector<guiWindow*> m_Windows; // not counted: their hosts own them
    gui::MouseData m_Mouse;
    bool m_Pressed[3] = {false, false, false};  // went down since the last Update, even if up again
    bool m_Released[3] = {false, false, false}; // went up since the last Update, even if down again
    bool m_Down[3] = {false, false, false};     // as the last dispatch left each button
    gui::Rect m_CursorBounds;
    guiWindowHost* m_ForegroundHost = nullptr; // owned by the renderer's list
    guiWindow* m_TopmostWindow = nullptr;      // a listed window, forgotten when it is unlisted
    guiCursor* m_Cursor = nullptr;             // a child of the foreground window
    guiImage* m_FadeImage = nullptr;           // a child of the foreground window
    guiTextBox* m_ForegroundText = nullptr;    // a child of the foreground window
    guiWindow* m_ActiveWindow = nullptr;
    guiWindow* m_HoverWindow = nullptr;
    std::vector<Queued> m_DestroyQueue;
    guiWindow* m_ModalWindow = nullptr;
    std::int32_t m_ModalResult = 0;
    FrameCallback m_FrameCallback;
    std::vector<std::shared_ptr<guiActionBase>> m_Actions; // null: dropped while the list was run
    guiMessageBox* m_MessageBox = nullptr; // the last one made (from a layout or built in); its host owns it
    bool m_OpeningMessages = false;
    LayoutFailureHandler m_LayoutFailureHandler;
    // Shown windows whose layout failed, by name and failure, not yet told; and the windows told.
    std::vector<std::pair<std::string, std::string>> m_FailedLayouts;
    std::vector<const guiWindow*> m_ToldLayouts; // not counted; only compared
    bool m_SoundOn = true;
    SoundSink m_SoundSink;

    std::vector<std::shared_ptr<ModalRun>> m_ModalRuns; // innermost last
    // One target list per nesting depth of the dispatch, kept so a frame with input allocates
    // nothing once warm; a dying window is blanked in every list in use.
    std::vector<std::vector<guiWindow*>> m_DispatchLists;
    std::size_t m_DispatchDepth = 0;
    // Mouse and key dispatches running now; queued windows are removed only at 0.
    std::size_t m_InputDepth = 0;
    std::size_t m_ActionDepth = 0;

    static inline float s_GuiTime = 0.0f;
    static inline std::int32_t s_LayerCounter = 0;
    static inline gui::Point s_LastCursorPos;
};
