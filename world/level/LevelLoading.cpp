/*
 * Times each build step and logs its elapsed seconds to the debugger output.
 */
#include "world/level/LevelLoading.h"

#include "services/base/qwDiagnostics.h"
#include "services/base/qwTimer.h"
#include "world/base/WorldEnvironment.h"

#include <sstream>

void StartLoadingStep()
{
    // Starts the step's timing before the tire spins.
    Timer(6);
    WorldEnvironment::Get().App().SpinLoadingTire();
}

void WriteLoadingLine(std::string_view step)
{
    std::ostringstream line;
    line << "RotateLoading() " << step << ": " << Timer(6) << "\n";
    qw::DebugOutput(line.str());
}
