// The simple GUI of "plus": the script classes guiWindow and guiTextBox, the windows scripts make
// with addWindow, and the functions that close windows by name, fade the screen and switch the
// display's intro state.
//
// A window a script makes belongs to its handle: when the script lets go of the handle, the window
// leaves the GUI. Handles never reach a window that is gone: each one knows whether its window still
// exists (it may have been removed by its handle already, or destroyed by the GUI), and a window is
// removed once only. The text boxes addText returns know the same through their window. Handles
// still held when the scripting engine shuts down have their windows removed then, while the GUI
// still runs.

#include "game/base/IGameWindow.h"
#include "game/missions/MissionManager.h"
#include "game/scripting/ScriptModule.h"
#include "game/scripting/bindings/Definitions.h"
#include "gui/core/guiCreateParams.h"
#include "gui/drawing/guiImage.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiTextBox.h"
#include "gui/windows/guiWindow.h"
#include "render/scene/qw3DObject.h"

#include <memory>
#include <vector>

namespace py = pybind11;

namespace qwPython {
namespace {

constexpr const char* kNewText = "Hello World!";
constexpr const char* kTextFont = "System";
constexpr int kTopLeft = 9;
constexpr int kScriptWindowSortKey = 75;
const qwColor kWindowBackground(0.5f, 0.5f, 0.5f, 0.5f);

// What the handles of one script window share: the window while it is in the game, null once its
// handle removed it or the GUI destroyed it.
struct WindowRecord
{
    guiWindow* window = nullptr;
};

// A script's window: its death, by whatever way, is seen by every handle.
class ScriptWindow : public guiWindow
{
public:
    ScriptWindow(const std::string& name, int x, int y, int width, int height, std::shared_ptr<WindowRecord> record)
        : guiWindow(name, guiCoord(static_cast<float>(x), static_cast<float>(y)),
                    guiCoord(static_cast<float>(width), static_cast<float>(height)), kTopLeft),
          m_Record(std::move(record))
    {
        m_Record->window = this;
    }
    ~ScriptWindow() override
    {
        if (m_Record->window == this)
            m_Record->window = nullptr;
    }

private:
    std::shared_ptr<WindowRecord> m_Record;
};

// The records of the windows scripts made, for the shut-down.
std::vector<std::weak_ptr<WindowRecord>> g_records;

void Remove(WindowRecord& record)
{
    guiWindow* window = record.window;
    if (!window)
        return;
    record.window = nullptr;
    if (guiManager* gui = guiManager::GetInstance())
        gui->DestroyWindow(window); // the host deletes it at the end of the next GUI update
    // Without a renderer no host took the window: it is still its maker's.
    if (!window->GetHost())
        delete window;
}

struct TextBoxHandle
{
    std::shared_ptr<WindowRecord> record;
    guiTextBox* box = nullptr; // a child of the record's window, alive while that is

    void SetText(const Text& text) const
    {
        if (record && record->window && box)
            box->SetText(text);
    }
};

struct WindowHandle
{
    std::shared_ptr<WindowRecord> record;

    WindowHandle() = default;
    WindowHandle(const WindowHandle&) = delete;
    WindowHandle& operator=(const WindowHandle&) = delete;
    ~WindowHandle() { Remove(*record); }

    guiWindow* Window() const { return record->window; }

    void SetPosition(int x, int y) const
    {
        if (guiWindow* window = Window())
            window->SetPosition(guiCoord(static_cast<float>(x), static_cast<float>(y)));
    }
    void Show() const
    {
        guiManager* gui = guiManager::GetInstance();
        if (guiWindow* window = Window(); window && gui)
            gui->ShowWindow(window);
    }
    void Hide() const
    {
        guiManager* gui = guiManager::GetInstance();
        if (guiWindow* window = Window(); window && gui)
            gui->CloseWindow(window, 1);
    }
    TextBoxHandle AddText(int x, int y, int width, int height) const
    {
        TextBoxHandle handle{record, nullptr};
        guiWindow* window = Window();
        if (!window)
            return handle;
        guiTextBoxParams params;
        params._Text = kNewText;
        params._Font = kTextFont;
        params._Align = kTopLeft;
        params._Position = guiCoord(static_cast<float>(x), static_cast<float>(y));
        params._Size = guiCoord(static_cast<float>(width), static_cast<float>(height));
        auto* box = static_cast<guiTextBox*>(params.CreateGlyph());
        window->AddChild(box);
        handle.box = box;
        return handle;
    }
};

std::shared_ptr<WindowHandle> AddWindow(const Text& name, int x, int y, int width, int height)
{
    auto handle = std::make_shared<WindowHandle>();
    handle->record = std::make_shared<WindowRecord>();
    guiManager* gui = guiManager::GetInstance();
    if (!gui)
        return handle;
    auto* window = new ScriptWindow(name, x, y, width, height, handle->record);
    guiImageParams background;
    background._Size = guiCoord(1.0f, 1.0f, 1);
    background._ForeColor = kWindowBackground;
    window->AddChild(new guiImage(background));
    gui->AddWindow(window);
    if (qw3DObject* host = window->GetRenderObject())
        host->SetSortKey(kScriptWindowSortKey);
    std::erase_if(g_records, [](const std::weak_ptr<WindowRecord>& r) { return r.expired(); });
    g_records.push_back(handle->record);
    return handle;
}

template <class F> void WithGui(F&& f)
{
    if (guiManager* gui = guiManager::GetInstance())
        f(*gui);
}

} // namespace

void DefineGuiClasses(game::ScriptModule& module)
{
    // A text box comes first, so addText names what it returns.
    py::class_<TextBoxHandle>(module.Module(), "guiTextBox", "A text box on a script window, made by addText.")
        .def(
            "setText", [](const TextBoxHandle& self, const Text& text) { self.SetText(text); }, py::arg("text"),
            "Shows the text in the box.");
    // The methods take their object by reference: None in its place is refused with TypeError.
    py::class_<WindowHandle, std::shared_ptr<WindowHandle>>(
        module.Module(), "guiWindow", "A window addWindow made; it leaves the screen with its last handle.")
        .def(
            "setPosition", [](const WindowHandle& self, int x, int y) { self.SetPosition(x, y); }, py::arg("x"),
            py::arg("y"), "Moves the window's top left corner to the point, in pixels.")
        .def(
            "show", [](const WindowHandle& self) { self.Show(); }, "Shows the window.")
        .def(
            "hide", [](const WindowHandle& self) { self.Hide(); }, "Hides the window.")
        .def(
            "addText",
            [](const WindowHandle& self, int x, int y, int width, int height) {
                return self.AddText(x, y, width, height);
            },
            py::arg("x"), py::arg("y"), py::arg("width"), py::arg("height"),
            "Adds a text box at the point of that size, in pixels, and returns it (guiTextBox).");
}

void DefineWindowFunctions(game::ScriptModule& module)
{
    module.Def("addWindow", &AddWindow, py::arg("name"), py::arg("x"), py::arg("y"), py::arg("width"),
               py::arg("height"), "Opens a grey window of that name, place and size, in pixels, and returns it.");
    module.Def(
        "closeWindow", [](const Text& name) { WithGui([&](guiManager& gui) { gui.CloseWindowByName(name.value); }); },
        py::arg("name"), "Closes the window of that name.");
    module.Def(
        "fadeFromBlack",
        [](float duration, float delay) {
            RequireFinite("fadeFromBlack", {duration, delay});
            WithGui([&](guiManager& gui) { gui.FadeFromBlack(duration, delay); });
        },
        py::arg("duration"), py::arg("delay"), "After the delay, fades the screen in from black, in seconds.");
    module.Def(
        "fadeToBlack",
        [](float duration, float delay) {
            RequireFinite("fadeToBlack", {duration, delay});
            WithGui([&](guiManager& gui) { gui.FadeToBlack(duration, delay); });
        },
        py::arg("duration"), py::arg("delay"), "After the delay, fades the screen out to black, in seconds.");
    module.Def(
        "blackOut", [](Flag on) { WithGui([&](guiManager& gui) { gui.BlackOut(on); }); }, py::arg("on"),
        "Blacks the screen out at once, or brings it back.");
}

void DefineIntroFunction(game::ScriptModule& module)
{
    module.Def(
        "setIntroPlaying",
        [](Flag playing) {
            if (game::IGameWindow* display = game::MissionPages::Display())
                display->SetIntroPlaying(playing);
        },
        py::arg("playing"), "Tells the in-game display whether the job's intro plays (its panels stay hidden).");
}

void RemoveScriptWindows()
{
    std::vector<std::weak_ptr<WindowRecord>> records;
    records.swap(g_records);
    for (const std::weak_ptr<WindowRecord>& weak : records)
        if (std::shared_ptr<WindowRecord> record = weak.lock())
            Remove(*record);
}

} // namespace qwPython
