#pragma once
// For platform layers only (input, audio): a look at every SDL event the pump takes.

#include <functional>

union SDL_Event;

namespace window {

using SdlEventHook = std::function<void(const SDL_Event&)>;

// Returns a handle for RemoveSdlEventHook.
int AddSdlEventHook(SdlEventHook hook);
void RemoveSdlEventHook(int handle);

// Translates one SDL event into the program's event (exposed for the platform layers' tests).
struct Event;
void TranslateSdlEvent(const SDL_Event& e, Event& out);

} // namespace window
