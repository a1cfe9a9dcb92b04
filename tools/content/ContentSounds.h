#pragma once
// The sounds of the demo data tree, synthesised: short tones and tracks.

#include <string>

namespace content {

// "Data/Stations.xml" with two stations, and a few short OGG Vorbis tracks in each station's
// music folder.
bool WriteStations(const std::string& folder);

// The effects the program plays so far: the GUI's "Sounds/button_click.wav".
bool WriteSounds(const std::string& folder);

} // namespace content
