// Start-up with and without a sound output. OpenAL picks its backend once per process, so CTest
// runs this program twice: with the null backend, and with ALSOFT_DRIVERS naming no backend.

#include "tests/app/AppHarness.h"

#include "app/Services.h"
#include "services/base/qwDiagnostics.h"
#include "tests/support/audio/AudioWriter.h"

#include <cstdlib>
#include <string>

namespace bftest {
namespace {

using AppSoundStart = AppHarness;

bool NullBackend()
{
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    return drivers && std::string(drivers) == "null";
}

TEST_F(AppSoundStart, SoundEngineStartsOrStartUpGoesOnWithout)
{
    ASSERT_TRUE(WriteTone(dir.Path() / "click.wav", {}));
    qw::DiagnosticsCapture capture;
    InitApp();

    const bool sound = NullBackend();
    const std::string complaint = "Unable to Initialize Sound Engine - Continuing Application";
    int complaints = 0;
    for (const auto& box : capture.boxes)
        complaints += box.text == complaint ? 1 : 0;
    EXPECT_EQ(complaints, sound ? 0 : 1) << capture.output;
    EXPECT_EQ(qwAudioDevice::GetInstance()->IsInitialized(), sound);

    // The sound manager plays through a working device and stays silent without one.
    SoundWizard::SWHandle click = managers->sound.PlaySoundOnce("click.wav", 0, false, {}, true);
    EXPECT_EQ(click.IsValid(), sound);

    // The rest of the start-up and the frame loop run either way.
    EXPECT_EQ(app->Splash().GetStage(), 1);
    EXPECT_EQ(app->GetControls().size(), 58u);
    FinishSplash();
    FrameAfter(0.1);
    EXPECT_TRUE(app->Shutdown());
}

} // namespace
} // namespace bftest
