#pragma once
// The loading lines of a level build. Each step of building a level starts the loading timer and
// spins the loading tire before its work, and after it writes "RotateLoading() " + the step + ": "
// + the timer's seconds to the debugger output.

#include <string_view>

void StartLoadingStep();
void WriteLoadingLine(std::string_view step);
