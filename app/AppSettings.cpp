/*
 * Keeps the application's settings values and pushes them to the sound manager and the renderer as
 * they change. CurrentSettings gathers the fields, plus the sound manager's mute flags, into one
 * record. ReadConfig starts from that record and WriteConfig saves it. SaveSettings writes the
 * application, input and graphics sections to one file, then the control bindings to their own.
 */
#include "app/AppSettings.h"

#include "app/Services.h"
#include "services/base/BrickfallConfig.h"
#include "services/base/qwDiagnostics.h"

AppSettings::AppSettings() : controls_(std::make_unique<qw::ControlBindings>()) {}

AppSettings::~AppSettings() = default;

void AppSettings::SetSoundVolume(int volume)
{
    soundVolume_ = volume;
    // The value is also kept here, so ApplyVolumes can hand it to the sound manager again later.
    With<SoundWizard>([volume](SoundWizard& sound) { sound.SetVolume(volume); });
}

void AppSettings::SetMusicVolume(int volume)
{
    musicVolume_ = volume;
    With<SoundWizard>([volume](SoundWizard& sound) { sound.SetMusicVolume(volume); });
}

void AppSettings::ApplyVolumes() const
{
    With<SoundWizard>([this](SoundWizard& sound) {
        sound.SetVolume(soundVolume_);
        sound.SetMusicVolume(musicVolume_);
    });
}

void AppSettings::SetGraphicDetail(int detail, qwGraphicsManager* graphics)
{
    graphicDetail_ = detail;
    // Only detail 0 turns low detail on; 1, 2 or any other value turns it off.
    if (graphics)
        graphics->SetLowDetail(detail == 0);
}

void AppSettings::ListResolutions()
{
    resolutions_ = game::OfferedResolutions();
}

qw::BrickfallSettings AppSettings::CurrentSettings() const
{
    qw::BrickfallSettings settings;
    settings.graphicDetail = graphicDetail_;
    settings.soundVolume = soundVolume_;
    settings.musicVolume = musicVolume_;
    settings.interfaceMusicMuted = interfaceMusicMuted_;
    settings.defaultCam = defaultCam_;
    settings.console = console_;
    // The mute flags are held by the sound manager, not by this object, so they are read from it
    // on each call.
    With<SoundWizard>([&](SoundWizard& sound) {
        settings.musicMuted = sound.IsMusicMuted();
        settings.soundMuted = sound.IsSoundMuted();
    });
    return settings;
}

bool AppSettings::ReadConfig(const std::string& path)
{
    qw::BrickfallSettings settings = CurrentSettings();
    // On failure nothing below runs, so every field keeps its value.
    if (!qw::ReadBrickfallConfig(path, settings))
        return false;
    // The detail is stored as read; the renderer's flag follows only SetGraphicDetail.
    graphicDetail_ = settings.graphicDetail;
    soundVolume_ = settings.soundVolume;
    musicVolume_ = settings.musicVolume;
    With<SoundWizard>([&](SoundWizard& sound) { sound.SetMusicMuted(settings.musicMuted); });
    SetInterfaceMusicMuted(settings.interfaceMusicMuted);
    defaultCam_ = settings.defaultCam;
    With<SoundWizard>([&](SoundWizard& sound) { sound.SetSoundMuted(settings.soundMuted); });
    console_ = settings.console;
    return true;
}

bool AppSettings::WriteConfig(const std::string& path) const
{
    return qw::WriteBrickfallConfig(path, CurrentSettings());
}

void AppSettings::SaveSettings(qwInputManager* input, qwGraphicsManager* graphics) const
{
    // A writer that fails leaves its file as it was; the player hears of it once per file.
    bool settingsSaved = WriteConfig(kConfigFile);
    if (input)
        settingsSaved = input->WriteConfig(kConfigFile) && settingsSaved;
    if (graphics)
        settingsSaved = graphics->WriteConfig(kConfigFile) && settingsSaved;
    if (!settingsSaved)
        qw::DebugPrintf("Settings not saved to %s; the file there is unchanged\n", kConfigFile);
    // why receives the reason SaveControls gives when it fails.
    std::string why;
    if (!controls_->SaveControls(kControlsFile, &why))
        qw::DebugPrintf("Controls not saved to %s (%s); the file there is unchanged\n", kControlsFile, why.c_str());
}
