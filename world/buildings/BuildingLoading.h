#pragma once
// The loading line a building step writes: "RotateLoading() " + step + ": " + the loading timer's
// seconds, as every level-building step does.

namespace buildings {

void LoadingLine(const char* step);

} // namespace buildings
