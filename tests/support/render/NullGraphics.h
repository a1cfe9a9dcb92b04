#pragma once
// A process-wide graphics manager on the null device, for fuzz targets and benchmarks that need
// meshes and textures but no window: made on first use and kept for the life of the process.

#include "render/manager/qwGraphicsManager.h"

namespace bftest {

qwGraphicsManager* NullGraphicsManager();

} // namespace bftest
