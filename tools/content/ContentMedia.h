#pragma once
// The game's pictures and sounds beyond the demo set: a preview picture per jobsite and per
// mission, the result page's thumbs, the garage door and special sounds, the supervisor's and the
// radio's voice-overs. Every file is made from fixed numbers, so two runs write the same bytes.

#include <string>
#include <vector>

namespace content {

// The shipped jobsites' and missions' ids whose previews exist.
inline constexpr int kJobsiteCount = 4;
inline constexpr int kMissionCount = 15;

// Preview pictures: a jobsite's fills the free-play page's 4:3 picture, a mission's the contract's
// 2:1 one.
inline constexpr int kJobsitePreviewWidth = 320, kJobsitePreviewHeight = 240;
inline constexpr int kMissionPreviewWidth = 256, kMissionPreviewHeight = 128;

// "Resources/Previews/jobsite_<id>.bmp" (ids 1 to 4) and "Resources/Previews/mission_<id>.bmp"
// (ids 1 to 15), 24-bit BMPs, each naming its place or job in a system face.
bool WritePreviews(const std::string& folder);

// "UI/career/thumbs_up.bmp" and "UI/career/thumbs_down.bmp" (128 x 128), and the result page's
// background its layout names (256 x 256, grey for the page to tint).
bool WriteResultPictures(const std::string& folder);

// The voice-over files of the supervisor's comments on a job (praise, then the first, fourth,
// seventh and tenth mistake), as the mission manager names them.
std::vector<std::string> SupervisorVoiceFiles();
// The radio-in files of the player's and the supervisor's side, as the display names them.
std::vector<std::string> RadioInFiles();

// "Sounds/garage.wav", "Sounds/Special/special_start.wav", the supervisor's and the radio-in
// voice-overs: short 16-bit PCM WAVs, no two alike.
bool WriteGameSounds(const std::string& folder);

} // namespace content
