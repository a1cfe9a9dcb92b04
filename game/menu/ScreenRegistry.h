#pragma once
// How one screen reaches another: by lookup name. A screen that is not there yet is built by the
// factory registered under its name, listed and closed at once, so that it exists hidden. The
// screens of each part of the game register their own factories at start-up.

#include <functional>
#include <string>
#include <string_view>

class guiWindow;

namespace game {

// A new screen from its layout file, or null.
using ScreenFactory = std::function<guiWindow*()>;

// Replaces any factory of that name; an empty factory removes it.
void RegisterScreen(const std::string& name, ScreenFactory factory);
bool IsScreenRegistered(std::string_view name);
// Forgets every factory (tests that build several games).
void ClearScreens();

// The listed window of that name; else the registered screen built, named, listed and closed;
// null when neither exists or the factory gave nothing.
guiWindow* FindOrCreateScreen(std::string_view name);
// The same with the factory given by the caller.
guiWindow* FindOrCreateScreen(std::string_view name, const ScreenFactory& factory);

// The screens the start-up builds before the player needs them, in this order.
inline constexpr const char* kPreloadedScreens[] = {"Options Window",  "Select Vehicle Window", "Choose Player Window",
                                                    "Contract Window", "Select Jobsite Window", "Credits Window"};
// Builds each preloaded screen that is registered and not there yet.
void PreloadScreens();

} // namespace game
