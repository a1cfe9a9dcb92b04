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
    // The music again where it stopped, in the folder set last.
    virtual void ResumeMusic();
    // Up to three files played one after the other, unpositioned; an empty name is left out.
    virtual void PlaySequenceOnce(const std::string& start, const std::string& loop, const std::string& stop);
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
