/*
 * Forwards each menu sound call to the SoundWizard instance, fetched anew on every call. Without
 * an instance a call does nothing, and the mute queries answer false. One-shot sounds and
 * sequences are given a zero position vector.
 */
#include "game/base/MenuSound.h"

#include "services/sound/SoundWizard.h"

namespace game {

void MenuSound::PlayOnce(const std::string& file)
{
    if (SoundWizard* sound = SoundWizard::GetInstance())
        sound->PlaySoundOnce(file, 0, false, qwVector3(0.0f, 0.0f, 0.0f), true);
}

void MenuSound::PlayMusic(const std::string& folder)
{
    if (SoundWizard* sound = SoundWizard::GetInstance()) {
        // The folder is set before playback starts, so the playlist comes from it; ResumeMusic
        // skips this step and plays from the folder set last.
        sound->SetMusicDirectory(folder);
        sound->PlayMusic();
    }
}

void MenuSound::StopMusic()
{
    if (SoundWizard* sound = SoundWizard::GetInstance())
        sound->StopMusic();
}

void MenuSound::ResumeMusic()
{
    if (SoundWizard* sound = SoundWizard::GetInstance())
        sound->PlayMusic();
}

void MenuSound::PlaySequenceOnce(const std::string& start, const std::string& loop, const std::string& stop)
{
    if (SoundWizard* sound = SoundWizard::GetInstance())
        sound->PlaySequenceOnce(start, loop, stop, 0, false, qwVector3(0.0f, 0.0f, 0.0f));
}

void MenuSound::SetSoundMuted(bool muted)
{
    if (SoundWizard* sound = SoundWizard::GetInstance())
        sound->SetSoundMuted(muted);
}

bool MenuSound::IsSoundMuted() const
{
    const SoundWizard* sound = SoundWizard::GetInstance();
    // No sound manager counts as not muted.
    return sound && sound->IsSoundMuted();
}

void MenuSound::SetMusicMuted(bool muted)
{
    if (SoundWizard* sound = SoundWizard::GetInstance())
        sound->SetMusicMuted(muted);
}

bool MenuSound::IsMusicMuted() const
{
    const SoundWizard* sound = SoundWizard::GetInstance();
    return sound && sound->IsMusicMuted();
}

} // namespace game
