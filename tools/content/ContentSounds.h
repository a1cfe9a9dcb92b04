#pragma once
// The sounds of the demo data tree, synthesised: short tones and tracks.

#include <string>

namespace content {

// The menus' music folder, as the menus name it.
inline constexpr const char* kInterfaceMusicFolder = "Sounds\\Music\\Interface";

// "Data/Stations.xml" with five stations (music folder, frequency text and preset 1 to 5), and one
// or two short OGG Vorbis tracks in each station's music folder.
bool WriteStations(const std::string& folder);

// Two short OGG Vorbis tracks in the menus' music folder.
bool WriteInterfaceMusic(const std::string& folder);

// The effects the program plays so far: the GUI's "Sounds/button_click.wav".
bool WriteSounds(const std::string& folder);

} // namespace content
