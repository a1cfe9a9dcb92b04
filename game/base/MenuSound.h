#pragma once
// The sounds and music of the menu screens and the in-game display. This base sends them to the
// sound manager (game/menu/MenuSound.cpp); a test puts a recorder in the game's environment
// (game/base/GameEnvironment.h) to hear what the screens play.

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

// The menus' own music folder.
inline constexpr const char* kInterfaceMusic = "Sounds\\Music\\Interface";

} // namespace game
