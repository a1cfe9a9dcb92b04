// The manager's click sounds without a sink of the test's: played once, unpositioned, by the real
// sound manager on OpenAL's null device.

#include "gui/manager/guiManager.h"
#include "tests/services/sound/SoundTestSupport.h"

namespace {

using GuiSound = soundtest::SoundFixture;

TEST_F(GuiSound, ThePlayedFileGoesToTheSoundManagerOnceWhileSoundsAreOn)
{
    guiManager gui;
    const std::string click = Tone("click.wav", 1.0);
    EXPECT_TRUE(gui.PlaySound(click));
    ASSERT_EQ(wizard.GetSoundCount(), 1u);
    gui.SetSoundOn(false);
    EXPECT_FALSE(gui.PlaySound(click));
    EXPECT_EQ(wizard.GetSoundCount(), 1u);
}

} // namespace
