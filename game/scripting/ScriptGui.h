#pragma once
// The simple GUI of the script module "plus": the script classes guiWindow and guiTextBox, the
// windows scripts make with addWindow, and the functions that close windows by name, fade the
// screen and switch the display's intro state.
//
// A window a script makes belongs to its handle: when the script lets go of the handle, the window
// leaves the GUI. Handles never reach a window that is gone: each one knows whether its window still
// exists (it may have been removed by its handle already, or destroyed by the GUI), and a window is
// removed once only. The text boxes addText returns know the same through their window. Handles
// still held when the scripting engine shuts down have their windows removed then, while the GUI
// still runs.

class ScriptModule;

namespace qwPython {

// The classes guiWindow and guiTextBox.
void DefineGuiClasses(ScriptModule& module);
// addWindow, closeWindow, fadeFromBlack, fadeToBlack and blackOut.
void DefineWindowFunctions(ScriptModule& module);
// setIntroPlaying.
void DefineIntroFunction(ScriptModule& module);

// Removes the window of every handle still held (shut-down).
void RemoveScriptWindows();

} // namespace qwPython
