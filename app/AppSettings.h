#pragma once
// The application's share of "Brickfall.cfg" and the player's control bindings: volumes, graphic
// detail, the menus' music, the camera the in-game display starts with, the console switch, and the
// display modes the options offer. Brickfall holds one and forwards the named operations to it;
// the settings take effect on the sound manager and the renderer as they are set.

#include "game/base/AppHooks.h"
#include "services/base/BrickfallConfig.h"
#include "services/control/ControlBindings.h"

#include <memory>
#include <string>
#include <vector>

class qwGraphicsManager;
class qwInputManager;

// The files the application saves, each through a safe replacement.
inline constexpr const char* kConfigFile = "Brickfall.cfg";
inline constexpr const char* kControlsFile = "Data/controls.xml";

class AppSettings
{
public:
    AppSettings();
    ~AppSettings();

    qw::ControlBindings& Controls() const { return *controls_; }

    void SetSoundVolume(int volume);
    int GetSoundVolume() const { return soundVolume_; }
    void SetMusicVolume(int volume);
    int GetMusicVolume() const { return musicVolume_; }
    // Hands both stored volumes to the sound manager.
    void ApplyVolumes() const;
    // Stores the detail and switches the renderer's low-detail flag (detail 0), when there is one.
    void SetGraphicDetail(int detail, qwGraphicsManager* graphics);
    int GetGraphicDetail() const { return graphicDetail_; }
    void SetInterfaceMusicMuted(bool muted) { interfaceMusicMuted_ = muted; }
    bool IsInterfaceMusicMuted() const { return interfaceMusicMuted_; }
    char GetDefaultCamera() const { return defaultCam_; }
    void SetDefaultCamera(char camera) { defaultCam_ = camera; }
    bool GetConsole() const { return console_; }
    void SetConsole(bool console) { console_ = console; }

    // The fifteen offered modes: each size from 800 x 600 to 1600 x 1200 at 16, 24 and 32 bits.
    void ListResolutions();
    const std::vector<game::Resolution>& GetAllowedModes() const { return resolutions_; }

    // The application's section of the settings file; a missing file or key leaves what is set.
    bool ReadConfig(const std::string& path);
    bool WriteConfig(const std::string& path) const;
    // Writes the settings (with the input and renderer sections, when they exist) and the bindings.
    void SaveSettings(qwInputManager* input, qwGraphicsManager* graphics) const;
    // Whether start-up got as far as reading the settings: shut-down saves only then, so a failed
    // start-up never overwrites the player's files with defaults.
    bool WereRead() const { return read_; }
    void MarkRead() { read_ = true; }

private:
    qw::BrickfallSettings CurrentSettings() const;

    // Until the file says otherwise the settings are the record's own defaults, so the application
    // has one set of them.
    static constexpr qw::BrickfallSettings kDefaults{};
    char defaultCam_ = kDefaults.defaultCam;
    int soundVolume_ = kDefaults.soundVolume;
    int musicVolume_ = kDefaults.musicVolume;
    bool interfaceMusicMuted_ = kDefaults.interfaceMusicMuted;
    int graphicDetail_ = kDefaults.graphicDetail;
    bool console_ = kDefaults.console;
    bool read_ = false;
    std::vector<game::Resolution> resolutions_;
    std::unique_ptr<qw::ControlBindings> controls_;
};
