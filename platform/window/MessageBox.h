#pragma once
// Native message boxes over SDL, drawn for the diagnostics sink (qw::ShowMessageBox, qw::AskYesNo).

#include "services/base/qwDiagnostics.h"

#include <string_view>

namespace window {

// Shows a box and waits for the answer. False when no box could be shown (no display); answer is
// set for a Yes/No box.
bool ShowNativeMessageBox(std::string_view text, std::string_view caption, bool yesNo, qw::BoxIcon icon, bool& answer);

// Makes the diagnostics sink draw its boxes here (the application calls it at start-up).
void InstallMessageBoxPresenter();

} // namespace window
