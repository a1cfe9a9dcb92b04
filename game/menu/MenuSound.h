#pragma once
// The sounds and music of the menu screens. By default they go to the sound manager; a test puts a
// recorder in its place to hear what the screens play.

#include <string>

namespace game {

class MenuSound
{
public:
    virtual ~MenuSound() = default;

    // A sound file played once, unpositioned.
    virtual void PlayOnce(const std::string& file);
    // The folder's tracks as the playlist, playing (again from its current track).
    virtual void PlayMusic(const std::string& folder);
    virtual void StopMusic();
    virtual void SetSoundMuted(bool muted);
    virtual bool IsSoundMuted() const;
    virtual void SetMusicMuted(bool muted);
    virtual bool IsMusicMuted() const;
};

// The installed sounds (not owned), or null for the sound manager.
void SetMenuSound(MenuSound* sound);
MenuSound& GetMenuSound();

// The menus' own music folder.
inline constexpr const char* kInterfaceMusic = "Sounds\\Music\\Interface";

} // namespace game
